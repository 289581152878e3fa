#include "ui/main/CommandUsage.h"

#include "support/widgets/DialogUnits.h"

#include <QGuiApplication>
#include <QPlainTextEdit>
#include <QPushButton>

#include <cstdio>

namespace {
constexpr int kEditId = 1004;
}

CCommandUsage::CCommandUsage(QWidget *parent)
    : QDialog(parent), m_edit(new QPlainTextEdit(this))
{
    setWindowTitle(QStringLiteral("Command line usage"));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    const DialogUnits du(font());
    setFixedSize(du.size(311, 188));

    m_edit->setObjectName(QString::number(kEditId));
    m_edit->setReadOnly(true);
    m_edit->setLineWrapMode(QPlainTextEdit::NoWrap);
    m_edit->setGeometry(du.rect(7, 7, 297, 153));

    auto *ok = new QPushButton(QStringLiteral("OK"), this);
    ok->setDefault(true);
    ok->setGeometry(du.rect(136, 168, 39, 13));
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
}

void CCommandUsage::showEvent(QShowEvent *event)
{
    // The edit shows CR LF pairs as one line end.
    QString shown = m_text;
    shown.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    m_edit->setPlainText(shown);
    QDialog::showEvent(event);
}

int CCommandUsage::DoModal()
{
    return exec();
}

void ShowCommandUsage(QWidget *parent, const QString &text)
{
    QString console = text;
    console.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    std::fputs(console.toLocal8Bit().constData(), stderr);
    std::fflush(stderr);
    // Without a display nobody could close the box: stderr is the whole answer.
    if (QGuiApplication::platformName() == QLatin1String("offscreen"))
        return;
    CCommandUsage box(parent);
    box.m_text = text;
    box.DoModal();
}
