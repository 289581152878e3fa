// Saves a picture of the options dialog on each of its pages, for the
// documentation: options_screenshots <folder>. Run it on a real display
// (for instance under xvfb-run); it is not a test.
#include "options/ConversionOptions.h"
#include "ui/options/OptionsDialog.h"
#include "translations/Translations.h"

#include <QApplication>
#include <QFont>
#include <QDir>
#include <QTreeWidget>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    // The user's locale picks the language (LANG=de_DE.UTF-8 for German).
    InstallTranslations();
    // TESSAL_SCREENSHOT_POINTS=14 draws with a larger system font.
    if (const int points = qEnvironmentVariableIntValue("TESSAL_SCREENSHOT_POINTS"); points > 0) {
        QFont font = QApplication::font();
        font.setPointSize(points);
        QApplication::setFont(font);
    }
    const QDir folder(argc > 1 ? QString::fromLocal8Bit(argv[1]) : QDir::currentPath());
    Options().ResetToDefaults();
    // A few choices away from the defaults so that every kind of state shows.
    Options().nFolder = 1;
    Options().bUseSecurity = 1;
    Options().nLevel = 0;
    Options().strOwnerPassword = QStringLiteral("owner");
    Options().bColorImageResample = 1;

    OptionsDialog dialog;
    dialog.show();
    auto *tree = dialog.findChild<QTreeWidget *>(QStringLiteral("tree"));
    // By position in the tree, whatever language its entries are in.
    QTreeWidgetItem *format = tree->topLevelItem(1);
    const std::pair<QTreeWidgetItem *, const char *> shots[] = {
        {tree->topLevelItem(0), "output"}, {format, "pdf-format"},           {format->child(1), "compress"},
        {format->child(2), "colors"},      {format->child(3), "fonts"},      {format->child(4), "security"},
    };
    for (const auto &[item, file] : shots) {
        tree->setCurrentItem(item);
        for (int i = 0; i < 10; ++i)
            QApplication::processEvents();
        const QString path = folder.filePath(QStringLiteral("options-%1.png").arg(QString::fromLatin1(file)));
        if (!dialog.grab().save(path))
            return 1;
    }
    return 0;
}
