#pragma once

#include <QColor>
#include <QFont>
#include <QIcon>
#include <QPointer>
#include <QString>
#include <QWidget>

class QPainter;

// Holds the name of the banner's window class and registers that class once
// per process. In Qt a "class" is the set of window attributes every banner
// gets (arrow cursor, no background of its own, repaint on resize).
class SideBannerClass {
public:
    SideBannerClass();
    virtual ~SideBannerClass();
    // Registers the class under WindowClassName() unless it already is;
    // true when this call registered it.
    virtual bool RegisterWindowClass();

    // The class name, "SideBanner".
    QString WindowClassName() const { return m_windowClassName; }
    // Whether a class of this name is registered in the process.
    static bool IsWindowClassRegistered(const QString &name);

protected:
    // Gives `window` the attributes of the registered class.
    static void ApplyWindowClass(QWidget &window);

    QString m_windowClassName = QStringLiteral("SideBanner");
};

// A strip along the top of a dialog with a horizontal colour gradient, an
// icon, a bold title, a smaller caption and a one-pixel edge line below.
// Attaching it makes the dialog taller by the strip's height and moves the
// dialog's controls down by as much, so the dialog needs no room for it.
// Every paint is built off screen and copied in one step.
class SideBanner : public QWidget, public SideBannerClass {
    Q_OBJECT
public:
    // The banner's control id inside its dialog.
    static constexpr int kControlId = 0xFFF0;

    // How the gradient is drawn: the toolkit's gradient, or column by column
    // (the path for displays whose depth rules out a smooth gradient).
    enum class GradientPath { Toolkit, Columns };

    SideBanner();
    ~SideBanner() override;

    // Puts the banner on top of `dialog`; false when there is no dialog.
    bool AttachToDialog(QWidget *dialog);
    // Takes `icon` (not owned) and its size; false when the icon has no
    // size to take. Repaints.
    bool SetBannerIcon(const QIcon &icon);

    // Creates the banner window as a child of `parent` at `rect`.
    virtual bool CreateBanner(const QRect &rect, QWidget *parent, int id);
    // The gradient (or plain fill) and the edge line.
    virtual void DrawBackground(QPainter &painter, const QRect &rect);
    // The icon, the title and the caption.
    virtual void DrawContent(QPainter &painter, QRect rect);
    // The one-pixel line along the bottom row.
    virtual void DrawEdgeLine(QPainter &painter, const QRect &rect);
    // Draws the icon at the left and narrows `rect` to the part right of it.
    virtual void DrawBannerIcon(QPainter &painter, QRect &rect);

    // Text and colour setters; each repaints.
    void SetTitle(const QString &title);
    void SetCaption(const QString &caption);
    void SetStartColor(const QColor &color);
    void SetEndColor(const QColor &color);
    void SetEdgeColor(const QColor &color);
    void SetTitleColor(const QColor &color);
    void SetCaptionColor(const QColor &color);
    // Chooses the gradient path; the toolkit's unless the display is shallow.
    void SetGradientPath(GradientPath path);
    // The display depth in bits per pixel that the column path consults.
    void SetDisplayDepth(int bits);

    QString Title() const { return m_title; }
    QString Caption() const { return m_caption; }
    QWidget *Owner() const { return m_owner; }
    int BannerSize() const { return m_bannerSize; }
    int ControlId() const { return m_controlId; }
    QSize IconSize() const { return {m_iconWidth, m_iconHeight}; }
    // Top-left corners of the title and caption for a banner of `rect`.
    QPoint TitlePosition(QRect rect) const;
    QPoint CaptionPosition(QRect rect) const;
    // As wide as the icon, title and caption need, as tall as the strip.
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    // Follows the width of the dialog it is attached to.
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // The icon's rectangle and the content rectangle right of it.
    QRect IconRect(const QRect &rect) const;
    QRect ContentRect(const QRect &rect) const;

    QPointer<QWidget> m_owner;
    int m_bannerSize = 50;
    int m_controlId = 0;
    QString m_title = QStringLiteral("This is the sample title");
    QString m_caption = QStringLiteral("This is the sample caption...");
    QIcon m_icon;
    int m_iconWidth = 0;
    int m_iconHeight = 0;
    int m_marginX = 5;
    int m_marginY = 3;
    int m_captionIndent = 4;
    int m_captionGap = 10;
    QFont m_titleFont;
    QFont m_captionFont;
    QColor m_startColor{255, 255, 255};
    QColor m_endColor{128, 128, 192};
    QColor m_edgeColor{Qt::black};
    QColor m_titleColor{Qt::black};
    QColor m_captionColor{Qt::black};
    GradientPath m_gradientPath = GradientPath::Toolkit;
    int m_displayDepth = 32;
};
