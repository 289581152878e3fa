// Saves a picture of the options dialog on each of its pages, for the
// documentation: options_screenshots <folder>. Run it on a real display
// (for instance under xvfb-run); it is not a test.
#include "options/ConversionOptions.h"
#include "ui/options/OptionsDialog.h"

#include <QApplication>
#include <QFont>
#include <QDir>
#include <QTreeWidget>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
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
    const std::pair<const char *, const char *> shots[] = {
        {"General", "output"}, {"PDF format", "pdf-format"}, {"Compress", "compress"},
        {"Colors", "colors"},  {"Fonts", "fonts"},           {"Security", "security"},
    };
    for (const auto &[item, file] : shots) {
        tree->setCurrentItem(
            tree->findItems(QString::fromLatin1(item), Qt::MatchExactly | Qt::MatchRecursive).front());
        for (int i = 0; i < 10; ++i)
            QApplication::processEvents();
        const QString path = folder.filePath(QStringLiteral("options-%1.png").arg(QString::fromLatin1(file)));
        if (!dialog.grab().save(path))
            return 1;
    }
    return 0;
}
