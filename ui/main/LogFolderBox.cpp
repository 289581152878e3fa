#include "ui/main/LogFolderBox.h"

#include "base/ProductNames.h"

#include <QApplication>
#include <QClipboard>
#include <QCoreApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QDir>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QStyle>

void ShowLogFolderBox(QWidget *parent, const QString &folder)
{
    // A dialog of its own rather than a message box, whose buttons cannot
    // be given their room.
    QDialog box(parent);
    box.setObjectName(QStringLiteral("logFolderBox"));
    box.setWindowTitle(QString::fromLatin1(names::kProduct));
    const QString shown = QDir::toNativeSeparators(folder);

    auto *icon = new QLabel(&box);
    const int side = box.style()->pixelMetric(QStyle::PM_MessageBoxIconSize, nullptr, &box);
    icon->setPixmap(box.style()->standardIcon(QStyle::SP_MessageBoxInformation, nullptr, &box).pixmap(side, side));
    auto *said = new QLabel(QCoreApplication::translate("LogFolderBox", "No program could open the log folder. The log files are in:"), &box);
    auto *path = new QLabel(shown, &box);
    path->setObjectName(QStringLiteral("logFolderPath"));
    path->setTextFormat(Qt::PlainText);
    // The path can be selected and copied by hand as well.
    path->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);

    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok, &box);
    QPushButton *copy = buttons->addButton(QCoreApplication::translate("LogFolderBox", "&Copy Path"), QDialogButtonBox::ActionRole);
    copy->setObjectName(QStringLiteral("copyPath"));
    copy->setAutoDefault(false);
    buttons->button(QDialogButtonBox::Ok)->setDefault(true);
    QObject::connect(buttons, &QDialogButtonBox::accepted, &box, &QDialog::accept);
    QObject::connect(copy, &QPushButton::clicked, &box, [&] {
        QGuiApplication::clipboard()->setText(shown);
        box.accept();
    });

    // The style's own hint leaves the text no margin under a large font.
    for (QAbstractButton *button : buttons->buttons()) {
        const int margin = button->style()->pixelMetric(QStyle::PM_ButtonMargin, nullptr, button);
        const int text = button->fontMetrics().size(Qt::TextShowMnemonic, button->text()).width();
        button->setMinimumWidth(qMax(button->sizeHint().width(), text + 2 * margin));
    }

    auto *grid = new QGridLayout(&box);
    grid->addWidget(icon, 0, 0, 2, 1, Qt::AlignTop);
    grid->addWidget(said, 0, 1);
    grid->addWidget(path, 1, 1);
    grid->addWidget(buttons, 2, 0, 1, 2);
    grid->setSizeConstraint(QLayout::SetFixedSize);
    box.exec();
}
