// Draws the main window with a few listed documents, and the progress
// window, into PNG files for the documentation. Run under a real X server
// (xvfb-run) so that the platform's own style and fonts are used:
//   xvfb-run -a tessal-ui-main-screenshot <corpus>/pub docs/screenshots
// The user's locale picks the language (LANG=de_DE.UTF-8 for German), and
// "screen-main.png" shows the whole screen with the window on it.
#include "ui/main/ProgressWindow.h"
#include "ui/main/MainWindow.h"
#include "ui/main/CommandIds.h"
#include "ui/main/LogFolderBox.h"
#include "support/widgets/HelpViewer.h"

#include "app/CommandLineArgs.h"
#include "options/ConversionOptions.h"
#include "translations/Translations.h"

#include <QApplication>
#include <QFont>
#include <QDir>
#include <QLabel>
#include <QProgressBar>
#include <QScreen>
#include <QThread>
#include <QTimer>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    // TESSAL_SCREENSHOT_POINTS=14 draws with a larger system font.
    if (const int points = qEnvironmentVariableIntValue("TESSAL_SCREENSHOT_POINTS"); points > 0) {
        QFont font = QApplication::font();
        font.setPointSize(points);
        QApplication::setFont(font);
    }
    if (argc < 3)
        return 2;
    InstallTranslations();
    const QDir corpus(QString::fromLocal8Bit(argv[1]));
    const QDir out(QString::fromLocal8Bit(argv[2]));
    commandLineMode = false;

    MainWindow dialog;
    dialog.initialise();
    const char *names[] = {"pub2003-07_poi_SampleBrochure.pub", "pub2007_poi_Simple.pub",
                           "pub2000fmt_poi_Sample2000.pub", "pub2002_libmspubtest_tables.pub",
                           "pub2000_libmspubtest_text-style.pub"};
    for (const char *name : names)
        dialog.AddFile(corpus.filePath(QString::fromLatin1(name)));
    // Statuses as a finished batch leaves them: three converted, one that
    // failed (with the server's reason), one whose PDF the user kept.
    const auto &entries = dialog.fileList();
    int i = 0;
    for (const auto &entry : entries) {
        if (i < 3) {
            entry->status = EntryStatus::Completed;
        } else if (i == 3) {
            entry->status = EntryStatus::Failed;
            entry->failure = QStringLiteral("Cannot open \"%1\": damaged document. The file may be truncated or "
                                            "corrupted; try another copy of it.")
                                 .arg(entry->path);
        } else {
            entry->status = EntryStatus::Skipped;
            entry->failure = MainWindow::tr("%1 exists and was kept.")
                                 .arg(entry->path.left(entry->path.size() - 4) + QStringLiteral(".pdf"));
        }
        ++i;
    }
    dialog.RefreshList();
    dialog.show();

    QTimer::singleShot(500, [&] {
        dialog.grab().save(out.filePath(QStringLiteral("main-window.png")));
        QGuiApplication::primaryScreen()->grabWindow(0).save(out.filePath(QStringLiteral("screen-main.png")));
        // The progress window as a batch of two workers shows it: two of
        // five done, two in flight.
        ProgressWindow progress(&dialog, nullptr);
        progress.link.work = [](WorkerLink &link) {
            link.Send(ProgressMessage::SetTotal, 5);
            link.Send(ProgressMessage::SetProgress, 2);
            link.Send(ProgressMessage::SetText, 0,
                      MainWindow::tr("Converting %1")
                          .arg(QStringLiteral("pub2000fmt_poi_Sample2000.pub, pub2002_libmspubtest_tables.pub")));
            while (!link.stopRequested)
                QThread::msleep(10);
            return true;
        };
        QTimer::singleShot(700, [&] {
            progress.window()->grab().save(out.filePath(QStringLiteral("main-progress.png")));
            progress.window()->close();
        });
        progress.Execute();
        // About and the box that tells where the log is.
        QTimer::singleShot(500, [&] {
            QWidget *about = QApplication::activeModalWidget();
            about->grab().save(out.filePath(QStringLiteral("about-dialog.png")));
            about->close();
        });
        dialog.OnCommand(cmd::AboutBox);
        QTimer::singleShot(500, [&] {
            QWidget *box = QApplication::activeModalWidget();
            box->grab().save(out.filePath(QStringLiteral("log-folder-box.png")));
            box->close();
        });
        ShowLogFolderBox(&dialog, QDir::homePath() + QStringLiteral("/.local/state/tessaline/log"));
        // The help as it shows where no browser starts.
        helpOpener().openWithDesktop = [](const QString &) { return false; };
        helpOpener().Open(&dialog);
        QTimer::singleShot(800, [&] {
            if (HelpViewer *viewer = helpOpener().viewer()) {
                viewer->grab().save(out.filePath(QStringLiteral("help-viewer.png")));
                viewer->close();
            }
            dialog.done(0);
        });
    });
    dialog.exec();
    return 0;
}
