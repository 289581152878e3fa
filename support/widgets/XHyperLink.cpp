#include "support/widgets/XHyperLink.h"

#include "support/widgets/XHyperLinkEvent.h"

#include <QApplication>
#include <QCoreApplication>
#include <QEnterEvent>
#include <QFontMetrics>
#include <QMouseEvent>

CXHyperLink::CXHyperLink(QWidget *parent) : CXHyperLink(QString(), parent)
{
}

CXHyperLink::CXHyperLink(const QString &text, QWidget *parent) : QLabel(text, parent)
{
    // A dialog's static text starts at its top-left corner; the fit rules
    // below depend on knowing which edges the alignment anchors.
    setAlignment(Qt::AlignLeft | Qt::AlignTop);
    setTextFormat(Qt::PlainText);
    // Movement after a click (which clears the hover state) hovers again
    // without the pointer having to leave first.
    setMouseTracking(true);
}

void CXHyperLink::Attach()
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

void CXHyperLink::SetTarget(const QString &target)
{
    m_target = target;
    if (m_attached) {
        FitToText();
        if (m_showTip)
            setToolTip(m_target);
    }
    update();
}

void CXHyperLink::SetLinkColors(const QColor &link, const QColor &visited, const QColor &hover)
{
    m_linkColor = link;
    m_visitedColor = visited;
    m_hoverColor = hover;
    ApplyLook();
}

void CXHyperLink::SetVisitedState(bool visited)
{
    m_visited = visited;
    ApplyLook();
}

void CXHyperLink::SetUnderlineMode(UnderlineMode mode)
{
    m_underlineMode = mode;
    ApplyLook();
}

void CXHyperLink::SetFitToText(bool fit)
{
    m_fitToText = fit;
    if (fit)
        FitToText();
}

void CXHyperLink::SetOpenOnClick(bool open)
{
    m_openOnClick = open;
}

void CXHyperLink::SetNotifyOnClick(bool notify)
{
    m_notifyOnClick = notify;
}

void CXHyperLink::ShowTip(bool show)
{
    m_showTip = show;
    setToolTip(show && m_attached ? m_target : QString());
}

void CXHyperLink::SetLinkText(const QString &text)
{
    setText(text);
    FitToText();
}

void CXHyperLink::FitToText()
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

void CXHyperLink::ChooseLinkCursor()
{
    setCursor(Qt::PointingHandCursor);
}

bool CXHyperLink::OpenTarget(const QString &text)
{
    return OpenLinkTarget(text, m_opener);
}

QColor CXHyperLink::CurrentColor() const
{
    if (m_hovering)
        return m_hoverColor;
    return m_visited ? m_visitedColor : m_linkColor;
}

void CXHyperLink::ApplyLook()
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

void CXHyperLink::enterEvent(QEnterEvent *event)
{
    if (!m_hovering) {
        m_hovering = true;
        ApplyLook();
    }
    QLabel::enterEvent(event);
}

void CXHyperLink::leaveEvent(QEvent *event)
{
    if (m_hovering) {
        m_hovering = false;
        ApplyLook();
    }
    QLabel::leaveEvent(event);
}

void CXHyperLink::mouseMoveEvent(QMouseEvent *event)
{
    if (!m_hovering && rect().contains(event->position().toPoint())) {
        m_hovering = true;
        ApplyLook();
    }
    QLabel::mouseMoveEvent(event);
}

void CXHyperLink::mousePressEvent(QMouseEvent *event)
{
    m_pressed = event->button() == Qt::LeftButton;
    QLabel::mousePressEvent(event);
}

void CXHyperLink::mouseReleaseEvent(QMouseEvent *event)
{
    // A click is a press and a release of the left button over the link.
    const bool click = m_pressed && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint());
    m_pressed = false;
    QLabel::mouseReleaseEvent(event);
    if (click)
        Click();
}

void CXHyperLink::Click()
{
    m_hovering = false;
    const bool opened = m_openOnClick ? OpenTarget(m_target) : true;
    if (opened) {
        m_visited = true;
    } else if (m_opener.beep) {
        m_opener.beep();
    }
    ApplyLook();

    if (m_notifyOnClick && parentWidget()) {
        // Sent, not posted: the parent acts before the click handling ends.
        XHyperLinkClickedEvent notice(m_controlId);
        QCoreApplication::sendEvent(parentWidget(), &notice);
    }
}
