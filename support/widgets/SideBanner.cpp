#include "support/widgets/SideBanner.h"

#include <QEvent>
#include <QFontInfo>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QImage>
#include <QLayout>
#include <QLinearGradient>
#include <QPainter>
#include <QScreen>
#include <QSet>

#include <algorithm>

namespace {

QSet<QString> &registeredClasses()
{
    static QSet<QString> classes;
    return classes;
}

QFont bannerFont(qreal points, bool bold)
{
    // Tahoma is rarely installed outside Windows; fontconfig picks the
    // closest sans-serif face, and the sizes stay those of the design.
    QFont font(QStringLiteral("Tahoma"));
    font.setPointSizeF(points);
    font.setBold(bold);
    return font;
}

} // namespace

SideBannerClass::SideBannerClass() = default;
SideBannerClass::~SideBannerClass() = default;

bool SideBannerClass::RegisterWindowClass()
{
    if (registeredClasses().contains(m_windowClassName))
        return false;
    registeredClasses().insert(m_windowClassName);
    return true;
}

bool SideBannerClass::IsWindowClassRegistered(const QString &name)
{
    return registeredClasses().contains(name);
}

void SideBannerClass::ApplyWindowClass(QWidget &window)
{
    window.setCursor(Qt::ArrowCursor);
    // No background of its own: the paint covers every pixel, so erasing
    // first would only flicker.
    window.setAttribute(Qt::WA_OpaquePaintEvent);
    window.setAttribute(Qt::WA_NoSystemBackground);
    window.setAutoFillBackground(false);
}

SideBanner::SideBanner()
    : m_titleFont(bannerFont(11.0, true)), m_captionFont(bannerFont(8.5, false))
{
    RegisterWindowClass();
    if (const QScreen *screen = QGuiApplication::primaryScreen())
        m_displayDepth = screen->depth();
    m_gradientPath = m_displayDepth > 8 ? GradientPath::Toolkit : GradientPath::Columns;
}

SideBanner::~SideBanner() = default;

bool SideBanner::AttachToDialog(QWidget *dialog)
{
    if (!dialog)
        return false;
    m_owner = dialog;

    const int newHeight = dialog->height() + m_bannerSize;
    if (dialog->minimumHeight() == dialog->maximumHeight())
        dialog->setFixedHeight(newHeight);
    else {
        dialog->setMaximumHeight(std::max(dialog->maximumHeight(), newHeight));
        dialog->resize(dialog->width(), newHeight);
    }

    if (dialog->layout()) {
        // A layout would put moved controls back; give it the room instead.
        QMargins margins = dialog->layout()->contentsMargins();
        margins.setTop(margins.top() + m_bannerSize);
        dialog->layout()->setContentsMargins(margins);
    } else {
        const QList<QWidget *> children = dialog->findChildren<QWidget *>(Qt::FindDirectChildrenOnly);
        for (QWidget *child : children) {
            if (!child->isWindow())
                child->move(child->x(), child->y() + m_bannerSize);
        }
    }

    // A dialog laid out later, or resized, takes the banner's width along.
    dialog->installEventFilter(this);
    return CreateBanner(QRect(0, 0, dialog->width(), m_bannerSize), dialog, kControlId);
}

bool SideBanner::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_owner && event->type() == QEvent::Resize)
        setGeometry(0, 0, m_owner->width(), m_bannerSize);
    return QWidget::eventFilter(watched, event);
}

QSize SideBanner::sizeHint() const
{
    // Room for the icon, the title and the indented caption beside it.
    const QRect probe(0, 0, 0, m_bannerSize);
    const QPoint title = TitlePosition(probe);
    const QPoint caption = CaptionPosition(probe);
    const int right = qMax(title.x() + QFontMetrics(m_titleFont).horizontalAdvance(m_title),
                           caption.x() + QFontMetrics(m_captionFont).horizontalAdvance(m_caption));
    return {right + m_marginX, m_bannerSize};
}

bool SideBanner::SetBannerIcon(const QIcon &icon)
{
    m_icon = icon;
    bool ok = true;
    m_iconWidth = m_iconHeight = 0;
    if (!icon.isNull()) {
        const QList<QSize> sizes = icon.availableSizes();
        if (sizes.isEmpty()) {
            ok = false;
        } else {
            m_iconWidth = sizes.first().width();
            m_iconHeight = sizes.first().height();
        }
    }
    if (!icon.isNull())
        update();
    return ok;
}

bool SideBanner::CreateBanner(const QRect &rect, QWidget *parent, int id)
{
    setParent(parent);
    ApplyWindowClass(*this);
    m_controlId = id;
    setObjectName(m_windowClassName);
    setGeometry(rect);
    raise();
    show();
    return true;
}

void SideBanner::DrawBackground(QPainter &painter, const QRect &rect)
{
    if (m_startColor == m_endColor) {
        painter.fillRect(rect, m_startColor);
    } else if (m_gradientPath == GradientPath::Toolkit) {
        // Pixel centres lie at +0.5: the first column gets the start colour
        // and the last column the end colour exactly.
        QLinearGradient gradient(QPointF(rect.left() + 0.5, 0), QPointF(rect.right() + 0.5, 0));
        gradient.setColorAt(0, m_startColor);
        gradient.setColorAt(1, m_endColor);
        painter.fillRect(rect, gradient);
    } else if (m_displayDepth <= 8) {
        painter.fillRect(rect, m_endColor);
    } else {
        const int n = rect.width() - 1;
        for (int i = 0; i <= n; ++i) {
            const double t = n == 0 ? 0.0 : double(i) / n;
            auto mix = [t](int a, int b) { return int(a * (1.0 - t) + b * t); };
            const QColor color(mix(m_startColor.red(), m_endColor.red()),
                               mix(m_startColor.green(), m_endColor.green()),
                               mix(m_startColor.blue(), m_endColor.blue()));
            painter.fillRect(QRect(rect.left() + i, rect.top(), 1, rect.height()), color);
        }
    }
    DrawEdgeLine(painter, rect);
}

void SideBanner::DrawEdgeLine(QPainter &painter, const QRect &rect)
{
    painter.fillRect(QRect(rect.left(), rect.bottom(), rect.width(), 1), m_edgeColor);
}

QRect SideBanner::IconRect(const QRect &rect) const
{
    // Both divisions round toward zero; the bottom is taken exclusive.
    const int y = (rect.top() + rect.top() + rect.height()) / 2 - m_iconHeight / 2;
    return QRect(rect.left() + m_marginX, y, m_iconWidth, m_iconHeight);
}

QRect SideBanner::ContentRect(const QRect &rect) const
{
    if (m_icon.isNull())
        return rect;
    QRect content = rect;
    content.setLeft(IconRect(rect).left() + m_iconWidth);
    return content;
}

void SideBanner::DrawBannerIcon(QPainter &painter, QRect &rect)
{
    const QRect iconRect = IconRect(rect);
    m_icon.paint(&painter, iconRect);
    rect.setLeft(iconRect.left() + m_iconWidth);
}

QPoint SideBanner::TitlePosition(QRect rect) const
{
    const QRect content = ContentRect(rect);
    return {content.left() + m_marginX, content.top() + m_marginY};
}

QPoint SideBanner::CaptionPosition(QRect rect) const
{
    // The caption sits one title character height plus the gap below the title.
    const QPoint title = TitlePosition(rect);
    return {title.x() + m_captionIndent, title.y() + m_captionGap + QFontInfo(m_titleFont).pixelSize()};
}

void SideBanner::DrawContent(QPainter &painter, QRect rect)
{
    const QRect whole = rect;
    if (!m_icon.isNull())
        DrawBannerIcon(painter, rect);

    painter.save();
    painter.setBackgroundMode(Qt::TransparentMode);
    constexpr int flags = Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine | Qt::TextDontClip;
    const QPoint title = TitlePosition(whole);
    painter.setFont(m_titleFont);
    painter.setPen(m_titleColor);
    painter.drawText(QRect(title, QSize(1, 1)), flags, m_title);
    const QPoint caption = CaptionPosition(whole);
    painter.setFont(m_captionFont);
    painter.setPen(m_captionColor);
    painter.drawText(QRect(caption, QSize(1, 1)), flags, m_caption);
    painter.restore();
}

void SideBanner::paintEvent(QPaintEvent *)
{
    const QRect client = rect();
    if (client.isEmpty())
        return;
    const qreal ratio = devicePixelRatioF();
    QImage buffer(client.size() * ratio, QImage::Format_RGB32);
    buffer.setDevicePixelRatio(ratio);
    {
        QPainter offscreen(&buffer);
        DrawBackground(offscreen, client);
        DrawContent(offscreen, client);
    }
    QPainter(this).drawImage(0, 0, buffer);
}

void SideBanner::SetTitle(const QString &title) { m_title = title; update(); }
void SideBanner::SetCaption(const QString &caption) { m_caption = caption; update(); }
void SideBanner::SetStartColor(const QColor &color) { m_startColor = color; update(); }
void SideBanner::SetEndColor(const QColor &color) { m_endColor = color; update(); }
void SideBanner::SetEdgeColor(const QColor &color) { m_edgeColor = color; update(); }
void SideBanner::SetTitleColor(const QColor &color) { m_titleColor = color; update(); }
void SideBanner::SetCaptionColor(const QColor &color) { m_captionColor = color; update(); }
void SideBanner::SetGradientPath(GradientPath path) { m_gradientPath = path; update(); }
void SideBanner::SetDisplayDepth(int bits) { m_displayDepth = bits; update(); }
