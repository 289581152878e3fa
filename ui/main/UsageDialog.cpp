#include "ui/main/UsageDialog.h"

#include "support/widgets/DialogUnits.h"

#include <QGuiApplication>
#include <QPlainTextEdit>
#include <QPushButton>

#include <cstdio>

UsageDialog::UsageDialog(QWidget *parent)
    : QDialog(parent), m_edit(new QPlainTextEdit(this))
{
    setWindowTitle(QStringLiteral("Command line usage"));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    const DialogUnits du(font());
    setFixedSize(du.size(311, 188));

    m_edit->setObjectName(QStringLiteral("usageText"));
    m_edit->setReadOnly(true);
    m_edit->setLineWrapMode(QPlainTextEdit::NoWrap);
    m_edit->setGeometry(du.rect(7, 7, 297, 153));

    auto *ok = new QPushButton(QStringLiteral("OK"), this);
    ok->setDefault(true);
    ok->setGeometry(du.rect(136, 168, 39, 13));
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
}

void UsageDialog::showEvent(QShowEvent *event)
{
    // The edit shows CR LF pairs as one line end.
    QString shown = text;
    shown.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    m_edit->setPlainText(shown);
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
