#include "ui/main/LogFolderBox.h"

#include "base/ProductNames.h"

#include <QClipboard>
#include <QCoreApplication>
#include <QDir>
#include <QGuiApplication>
#include <QMessageBox>
#include <QPushButton>

void ShowLogFolderBox(QWidget *parent, const QString &folder)
{
    QMessageBox box(parent);
    box.setObjectName(QStringLiteral("logFolderBox"));
    box.setWindowTitle(QString::fromLatin1(names::kProduct));
    box.setIcon(QMessageBox::Information);
    box.setTextFormat(Qt::PlainText);
    const QString shown = QDir::toNativeSeparators(folder);
    box.setText(QCoreApplication::translate("LogFolderBox", "No program could open the log folder. The log files are in:")
                + u'\n' + shown);
    // The path can be selected and copied by hand as well.
    box.setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    QPushButton *copy = box.addButton(QCoreApplication::translate("LogFolderBox", "&Copy Path"), QMessageBox::ActionRole);
    copy->setObjectName(QStringLiteral("copyPath"));
    QPushButton *ok = box.addButton(QMessageBox::Ok);
    box.setDefaultButton(ok);
    // Escape and the title bar's close button close it too.
    box.setEscapeButton(ok);
    box.exec();
    if (box.clickedButton() == copy)
        QGuiApplication::clipboard()->setText(shown);
}
