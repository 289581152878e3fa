#include "support/widgets/HyperLink.h"

#include "support/widgets/LinkClickedEvent.h"

#include <QApplication>
#include <QCoreApplication>
#include <QEnterEvent>
#include <QFontMetrics>
#include <QMouseEvent>

HyperLink::HyperLink(QWidget *parent) : HyperLink(QString(), parent)
{
}

HyperLink::HyperLink(const QString &text, QWidget *parent) : QLabel(text, parent)
{
    // A dialog's static text starts at its top-left corner; the fit rules
    // below depend on knowing which edges the alignment anchors.
    setAlignment(Qt::AlignLeft | Qt::AlignTop);
    setTextFormat(Qt::PlainText);
    // Movement after a click (which clears the hover state) hovers again
    // without the pointer having to leave first.
    setMouseTracking(true);
}

void HyperLink::Attach()
{
    if (m_target.isEmpty())
        m_target = text();
    if (text().isEmpty())
        SetLinkText(m_target);

    // QLabel always has a font (the application's when none was given), so
    // the system-font fallbacks come for free.
    m_normalFont = font();
    m_normalFont.setUnderline(false);
    m_underlinedFont = m_normalFont;
    m_underlinedFont.setUnderline(true);
    m_attached = true;

    FitToText();
    ChooseLinkCursor();
    SetUnderlineMode(UnderlineMode::OnHover);
    setToolTip(m_showTip ? m_target : QString());
}

void HyperLink::SetTarget(const QString &target)
{
    m_target = target;
    if (m_attached) {
        FitToText();
        if (m_showTip)
            setToolTip(m_target);
    }
    update();
}

void HyperLink::SetLinkColors(const QColor &link, const QColor &visited, const QColor &hover)
{
    m_linkColor = link;
    m_visitedColor = visited;
    m_hoverColor = hover;
    ApplyLook();
}

void HyperLink::SetVisitedState(bool visited)
{
    m_visited = visited;
    ApplyLook();
}

void HyperLink::SetUnderlineMode(UnderlineMode mode)
{
    m_underlineMode = mode;
    ApplyLook();
}

void HyperLink::SetFitToText(bool fit)
{
    m_fitToText = fit;
    if (fit)
        FitToText();
}

void HyperLink::SetOpenOnClick(bool open)
{
    m_openOnClick = open;
}

void HyperLink::SetNotifyOnClick(bool notify)
{
    m_notifyOnClick = notify;
}

void HyperLink::ShowTip(bool show)
{
    m_showTip = show;
    setToolTip(show && m_attached ? m_target : QString());
}

void HyperLink::SetLinkText(const QString &text)
{
    setText(text);
    FitToText();
}

void HyperLink::FitToText()
{
    if (!m_attached || !m_fitToText)
        return;
    const QSize textSize = QFontMetrics(m_underlinedFont).size(Qt::TextSingleLine, text());
    const QRect content = contentsRect();
    const int wantedWidth = textSize.width() + (width() - content.width());
    const int wantedHeight = textSize.height() + (height() - content.height());

    QRect r = geometry();
    const Qt::Alignment align = alignment();
    if (align & Qt::AlignVCenter) {
        const int half = (wantedHeight - r.height()) / 2;
        r.setTop(r.top() - half);
        r.setBottom(r.bottom() + half);
    } else {
        r.setHeight(wantedHeight);
    }
    if (align & Qt::AlignHCenter) {
        const int half = (wantedWidth - r.width()) / 2;
        r.setLeft(r.left() - half);
        r.setRight(r.right() + half);
    } else if (align & Qt::AlignRight) {
        r.setLeft(r.right() + 1 - wantedWidth);
    } else {
        r.setWidth(wantedWidth);
    }
    setGeometry(r);
}

void HyperLink::ChooseLinkCursor()
{
    setCursor(Qt::PointingHandCursor);
}

bool HyperLink::OpenTarget(const QString &text)
{
    return OpenLinkTarget(text, m_opener);
}

QColor HyperLink::CurrentColor() const
{
    if (m_hovering)
        return m_hoverColor;
    return m_visited ? m_visitedColor : m_linkColor;
}

void HyperLink::ApplyLook()
{
    if (m_attached) {
        const bool underline = m_underlineMode == UnderlineMode::Always || m_hovering;
        setFont(underline ? m_underlinedFont : m_normalFont);
    }
    QPalette pal = palette();
    pal.setColor(QPalette::WindowText, CurrentColor());
    setPalette(pal);
    update();
}

void HyperLink::enterEvent(QEnterEvent *event)
{
    if (!m_hovering) {
        m_hovering = true;
        ApplyLook();
    }
    QLabel::enterEvent(event);
}

void HyperLink::leaveEvent(QEvent *event)
{
    if (m_hovering) {
        m_hovering = false;
        ApplyLook();
    }
    QLabel::leaveEvent(event);
}

void HyperLink::mouseMoveEvent(QMouseEvent *event)
{
    if (!m_hovering && rect().contains(event->position().toPoint())) {
        m_hovering = true;
        ApplyLook();
    }
    QLabel::mouseMoveEvent(event);
}

void HyperLink::mousePressEvent(QMouseEvent *event)
{
    m_pressed = event->button() == Qt::LeftButton;
    QLabel::mousePressEvent(event);
}

void HyperLink::mouseReleaseEvent(QMouseEvent *event)
{
    // A click is a press and a release of the left button over the link.
    const bool click = m_pressed && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint());
    m_pressed = false;
    QLabel::mouseReleaseEvent(event);
    if (click)
        Click();
}

void HyperLink::Click()
{
    m_hovering = false;
    const bool opened = m_openOnClick ? OpenTarget(m_target) : true;
    if (opened) {
        m_visited = true;
    } else if (m_opener.beep) {
        m_opener.beep();
    }
    ApplyLook();
    if (!opened)
        emit openFailed(m_target);

    if (m_notifyOnClick && parentWidget()) {
        // Sent, not posted: the parent acts before the click handling ends.
        LinkClickedEvent notice(m_controlId);
        QCoreApplication::sendEvent(parentWidget(), &notice);
    }
}
