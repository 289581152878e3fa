// The window's batch run over a folder of documents, as a user would start it
// with Add Folder and Convert: the main dialog on the offscreen platform,
// WORKERS documents side by side (default: one per core), each worker with
// its own server. Prints the time and documents per second.
//
// usage: tessal-bench-batch DOCUMENT-FOLDER OUTPUT-FOLDER [ROUNDS [WORKERS]]
#include "options/ConversionOptions.h"
#include "options/OptionsStore.h"
#include "platform/Prompts.h"
#include "ui/main/ListEntry.h"
#include "ui/main/MainWindow.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>

#include <algorithm>
#include <cstdio>
#include <vector>
#include <sys/resource.h>

namespace {

// Answers every box at once (OK, or No) and counts them, so that a box the
// batch raises neither blocks the run nor goes unnoticed.
class CountingPrompts : public platform::ConsolePrompts {
public:
    platform::PromptAnswer show(const platform::PromptRequest &request) override
    {
        ++count;
        last = request.text;
        return ConsolePrompts::show(request);
    }
    int count = 0;
    QString last;
};

double cpuSeconds()
{
    rusage self{}, children{};
    getrusage(RUSAGE_SELF, &self);
    getrusage(RUSAGE_CHILDREN, &children);
    auto seconds = [](const timeval &t) { return double(t.tv_sec) + double(t.tv_usec) / 1e6; };
    return seconds(self.ru_utime) + seconds(self.ru_stime) + seconds(children.ru_utime)
         + seconds(children.ru_stime);
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    if (argc < 3 || argc > 5) {
        std::fputs("usage: tessal-bench-batch DOCUMENT-FOLDER OUTPUT-FOLDER [ROUNDS [WORKERS]]\n", stderr);
        return 2;
    }
    const QString documents = QDir(QString::fromLocal8Bit(argv[1])).absolutePath();
    const QString output = QDir(QString::fromLocal8Bit(argv[2])).absolutePath() + QLatin1Char('/');
    const int rounds = argc >= 4 ? std::max(1, std::atoi(argv[3])) : 1;
    const int workers = argc == 5 ? std::max(1, std::atoi(argv[4])) : 0;
    if (!QDir().mkpath(output)) {
        std::fprintf(stderr, "cannot create %s\n", argv[2]);
        return 2;
    }

    LoadOptions();
    Options().nFolder = 1;
    Options().strFolder = output;
    Options().bExplorer = 0;

    std::vector<double> perSecond;
    int failedTotal = 0;
    for (int round = 1; round <= rounds; ++round) {
        // Earlier PDFs would turn into "replace?" questions.
        QDir out(output);
        for (const QString &name : out.entryList({QStringLiteral("*.pdf")}, QDir::Files))
            out.remove(name);

        CountingPrompts answers;
        MainWindow dialog;
        if (workers > 0)
            dialog.workers = workers;
        // Installed after the dialog's own, so the dialog's boxes come here.
        platform::Prompts *previous = platform::setPrompts(&answers);
        dialog.initialise();
        dialog.AddFolder(documents, false);
        dialog.RefreshList();
        const int listed = int(dialog.fileList().size());

        const double cpuBefore = cpuSeconds();
        QElapsedTimer timer;
        timer.start();
        dialog.OnConvert();
        const double seconds = double(timer.nsecsElapsed()) / 1e9;
        const double cpu = cpuSeconds() - cpuBefore;

        int completed = 0, failed = 0;
        for (const auto &entry : dialog.fileList()) {
            if (entry->status == EntryStatus::Completed) ++completed;
            else {
                ++failed;
                std::printf("  not converted: %s\n", qPrintable(entry->name));
            }
        }
        failedTotal += failed;
        platform::setPrompts(previous);
        // The closing box ("Convert operation completed: ...") is the one expected.
        std::printf("round %d (%d workers): %d documents listed, %d converted, %d failed, %.2f s wall, %.2f s CPU, "
                    "%.2f documents/s, %d message boxes (last: %s)\n",
                    round, dialog.workers, listed, completed, failed, seconds, cpu, listed / seconds, answers.count,
                    qPrintable(answers.last));
        std::fflush(stdout);
        perSecond.push_back(listed / seconds);
    }
    std::sort(perSecond.begin(), perSecond.end());
    rusage children{};
    getrusage(RUSAGE_CHILDREN, &children);
    rusage self{};
    getrusage(RUSAGE_SELF, &self);
    std::printf("median: %.2f documents/s over %d round(s); peak memory: window %ld MiB, largest child %ld MiB\n",
                perSecond[perSecond.size() / 2], rounds, self.ru_maxrss / 1024, children.ru_maxrss / 1024);
    return failedTotal == 0 ? 0 : 1;
}
