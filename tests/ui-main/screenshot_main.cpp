// Draws the main window with a few listed documents, and the progress
// window, into PNG files for the documentation. Run under a real X server
// (xvfb-run) so that the platform's own style and fonts are used:
//   xvfb-run -a tessal-ui-main-screenshot <corpus>/pub docs/screenshots
#include "ui/main/ProgressWindow.h"
#include "ui/main/MainWindow.h"
#include "ui/main/CommandIds.h"
#include "ui/main/LogFolderBox.h"

#include "app/CommandLineArgs.h"
#include "options/ConversionOptions.h"

#include <QApplication>
#include <QFont>
#include <QDir>
#include <QLabel>
#include <QProgressBar>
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
    // Statuses as a finished batch leaves them.
    const auto &entries = dialog.fileList();
    int i = 0;
    for (const auto &entry : entries) {
        entry->status = i < 3 ? EntryStatus::Completed : (i == 3 ? EntryStatus::Failed : EntryStatus::Ready);
        ++i;
    }
    dialog.RefreshList();
    dialog.show();

    QTimer::singleShot(500, [&] {
        dialog.grab().save(out.filePath(QStringLiteral("main-window.png")));
        // The progress window as a batch of two workers shows it: two of
        // five done, two in flight.
        ProgressWindow progress(&dialog, nullptr);
        progress.link.work = [](WorkerLink &link) {
            link.Send(ProgressMessage::SetTotal, 5);
            link.Send(ProgressMessage::SetProgress, 2);
            link.Send(ProgressMessage::SetText, 0,
                      QStringLiteral("Current Converting ..pub2000fmt_poi_Sample2000.pub, "
                                     "pub2002_libmspubtest_tables.pub"));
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
        ShowLogFolderBox(&dialog, QDir::homePath() + QStringLiteral("/.cache/tessaline/vellumkit/log"));
        dialog.done(0);
    });
    dialog.exec();
    return 0;
}
