#pragma once

#include "support/widgets/LinkOpener.h"

#include <QColor>
#include <QFont>
#include <QLabel>

// A text label that behaves as a link: coloured text, underlined on hover or
// always, a hand cursor, a tooltip with its target and a visited state. A
// click opens the target (desktop first, then the registered browser), tells
// the parent through LinkClickedEvent, or both.
//
// A dialog places the label like any static text (text, geometry, alignment,
// font), sets the control id and calls Attach(); the setters follow.
class HyperLink : public QLabel {
    Q_OBJECT
public:
    enum class UnderlineMode { OnHover, Always };

    explicit HyperLink(QWidget *parent = nullptr);
    // Places the link with `text`, as a static text of a dialog would be.
    HyperLink(const QString &text, QWidget *parent = nullptr);

    // Makes the placed label a link: takes its text as the target when none
    // was set, shows the target when the text is empty, copies the font into
    // a plain and an underlined form, fits the size, picks the cursor and
    // sets the tooltip.
    void Attach();

    // Sets what a click opens; refits and updates the tooltip once attached.
    void SetTarget(const QString &target);
    // Sets the text colours for the plain, visited and hovered states.
    void SetLinkColors(const QColor &link, const QColor &visited, const QColor &hover);
    // Marks the link visited or not.
    void SetVisitedState(bool visited);
    // Underline on hover only, or always.
    void SetUnderlineMode(UnderlineMode mode);
    // Whether the link resizes itself to its text; fits at once when turned on.
    void SetFitToText(bool fit);
    // Whether a click opens the target.
    void SetOpenOnClick(bool open);
    // Whether a click sends LinkClickedEvent to the parent.
    void SetNotifyOnClick(bool notify);
    // Shows or hides the tooltip with the target.
    void ShowTip(bool show);
    // The id the click notification carries (the dialog's control id).
    void SetControlId(int id) { m_controlId = id; }
    // Replaces the services that open targets and beep.
    void SetOpener(LinkOpener opener) { m_opener = std::move(opener); }

    // Changes the shown text and refits.
    void SetLinkText(const QString &text);
    // Resizes the label to its text in the underlined font, keeping the
    // edge its alignment anchors.
    void FitToText();
    // Picks the hand cursor.
    void ChooseLinkCursor();
    // Opens `text` through the opener; true on success (an empty text too).
    bool OpenTarget(const QString &text);

    QString Target() const { return m_target; }
    int ControlId() const { return m_controlId; }
    bool IsVisited() const { return m_visited; }
    bool IsHovering() const { return m_hovering; }
    UnderlineMode Underline() const { return m_underlineMode; }
    // The colour the text is drawn in now.
    QColor CurrentColor() const;
    QColor LinkColor() const { return m_linkColor; }
    QColor VisitedColor() const { return m_visitedColor; }
    QColor HoverColor() const { return m_hoverColor; }

signals:
    // A click found nothing that opens the target (after the beep).
    void openFailed(const QString &target);

protected:
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    void Click();
    void ApplyLook();

    QString m_target;
    QColor m_linkColor{0, 0, 238};
    QColor m_visitedColor{85, 26, 139};
    QColor m_hoverColor{255, 0, 0};
    bool m_hovering = false;
    bool m_visited = false;
    UnderlineMode m_underlineMode = UnderlineMode::OnHover;
    bool m_fitToText = true;
    bool m_openOnClick = true;
    bool m_notifyOnClick = false;
    bool m_showTip = true;
    bool m_attached = false;
    bool m_pressed = false;
    int m_controlId = 0;
    QFont m_normalFont;
    QFont m_underlinedFont;
    LinkOpener m_opener = LinkOpener::system();
};
