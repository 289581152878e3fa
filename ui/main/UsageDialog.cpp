#include "ui/main/UsageDialog.h"

#include "support/widgets/DialogUnits.h"
#include "support/widgets/LeastSize.h"

#include <QBoxLayout>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QScreen>
#include <QScrollBar>
#include <QTextDocument>
#include <QtMath>
#include <QPlainTextEdit>
#include <QPushButton>

#include <cmath>
#include <cstdio>

namespace {

// The width of `line` as the edit shows it, tabs going to the next stop.
qreal lineWidth(const QString &line, const QFontMetricsF &metrics, qreal tabStop)
{
    qreal x = 0;
    const QStringList parts = line.split(u'\t');
    for (qsizetype i = 0; i < parts.size(); ++i) {
        if (i > 0)
            x = (std::floor(x / tabStop) + 1) * tabStop;
        x += metrics.horizontalAdvance(parts[i]);
    }
    return x;
}

} // namespace

UsageDialog::UsageDialog(QWidget *parent)
    : QDialog(parent), m_edit(new QPlainTextEdit(this))
{
    setWindowTitle(tr("Command line usage"));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    const DialogUnits du(font());

    m_edit->setObjectName(QStringLiteral("usageText"));
    m_edit->setReadOnly(true);
    m_edit->setLineWrapMode(QPlainTextEdit::NoWrap);
    m_edit->setMinimumSize(du.size(297, 153));

    auto *ok = new QPushButton(tr("OK"), this);
    ok->setDefault(true);
    ok->setMinimumWidth(qMax(du.x(39), ok->sizeHint().width()));
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);

    auto *layout = new QVBoxLayout;
    layout->setContentsMargins(du.x(7), du.y(7), du.x(7), du.y(7));
    layout->setSpacing(du.y(8));
    layout->addWidget(m_edit, 1);
    layout->addWidget(ok, 0, Qt::AlignHCenter);
    setLayoutWithLeastSize(this, layout, du.size(311, 188));
}

void UsageDialog::showEvent(QShowEvent *event)
{
    // The edit shows CR LF pairs as one line end.
    QString shown = text;
    shown.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    m_edit->setPlainText(shown);
    // Wide enough for the longest line, so that no line needs scrolling.
    const QFontMetricsF metrics(m_edit->font());
    qreal widest = 0;
    for (const QString &line : shown.split(u'\n'))
        widest = qMax(widest, lineWidth(line, metrics, m_edit->tabStopDistance()));
    const int chrome = 2 * m_edit->frameWidth() + 2 * qCeil(m_edit->document()->documentMargin()) +
                       m_edit->verticalScrollBar()->sizeHint().width() + 4;
    int wanted = qMax(m_edit->minimumWidth(), qCeil(widest) + chrome);
    // Never wider than the screen: there the lines scroll instead.
    if (const QScreen *screen = this->screen()) {
        const int room = screen->availableGeometry().width() * 9 / 10 - (width() - m_edit->width());
        wanted = qMin(wanted, room);
    }
    m_edit->setMinimumWidth(wanted);
    QDialog::showEvent(event);
}

void ShowUsage(QWidget *parent, const QString &text)
{
    QString console = text;
    console.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    std::fputs(console.toLocal8Bit().constData(), stderr);
    std::fflush(stderr);
    // Without a display nobody could close the box: stderr is the whole answer.
    if (QGuiApplication::platformName() == QLatin1String("offscreen"))
        return;
    UsageDialog box(parent);
    box.text = text;
    box.exec();
}
