// Cancelling a batch whose document hangs in a server call: the real engine
// against the scripted server. The call is abandoned, the server ends, the
// window closes and the document stays to be converted again.
#include "tests/automation/ServerFixture.h"
#include "tests/ui-main/QtPrinters.h"
#include "ui/main/MainWindow.h"

#include "app/CommandLineArgs.h"
#include "options/ConversionOptions.h"
#include "tests/common/RecordingPrompts.h"

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QPushButton>
#include <QTimer>

#include <csignal>
#include <functional>
#include <signal.h>
#include <unistd.h>

namespace {

class ScriptedBatch : public ServerFixture {
protected:
    bool Called(const std::string &prefix) const
    {
        for (const std::string &call : Calls())
            if (call.rfind(prefix, 0) == 0)
                return true;
        return false;
    }

    // Runs the batch and clicks Cancel in the progress window (or does
    // `stop` instead) once `ready` holds; true when it was done.
    static bool ConvertAndCancelWhen(MainWindow &dialog, const std::function<bool()> &ready,
                                     const std::function<void(QDialog *)> &stop = {})
    {
        bool clicked = false;
        QTimer poll;
        QObject::connect(&poll, &QTimer::timeout, [&] {
            auto *window = qobject_cast<QDialog *>(QApplication::activeModalWidget());
            if (!window || window->objectName() != QStringLiteral("progressWindow") || !ready())
                return;
            poll.stop();
            if (stop)
                stop(window);
            else
                window->findChild<QPushButton *>(QStringLiteral("cancelButton"))->click();
            clicked = true;
        });
        poll.start(5);
        dialog.OnConvert();
        return clicked;
    }

    // Two documents that hang in their servers and a quick one.
    void ScriptThreeDocuments()
    {
        Script({"pages=2", "hangon=hangs"});
        Options().ResetToDefaults();
        Options().nFolder = 0;
        Options().bExplorer = 0;
    }
    void AddThreeDocuments(MainWindow &dialog)
    {
        for (const char *name : {"quick.pub", "hangs-1.pub", "hangs-2.pub"}) {
            QFile f(path(QString::fromLatin1(name)));
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            dialog.AddFile(f.fileName());
        }
        dialog.RefreshList();
    }
    // Both hanging documents are inside their servers.
    bool BothHangingOpened()
    {
        const auto opened = [this](const char *name) {
            return Called("OpenDoc(BSTR:" + path(QString::fromLatin1(name)).toStdString());
        };
        return opened("hangs-1.pub") && opened("hangs-2.pub");
    }
    static std::vector<EntryStatus> Statuses(MainWindow &dialog)
    {
        std::vector<EntryStatus> statuses;
        for (const auto &entry : dialog.fileList())
            statuses.push_back(entry->status);
        return statuses;
    }
};

TEST_F(ScriptedBatch, CancelDuringAHangingServerCallEndsTheServer)
{
    Script({"pages=2", "hang=PrintRange"});
    commandLineMode = false;
    Options().ResetToDefaults();
    Options().nFolder = 0;
    Options().bExplorer = 0;

    MainWindow dialog;
    // One worker: the second document waits its turn.
    dialog.workers = 1;
    platform::testing::RecordingPrompts prompts;
    platform::testing::ScopedPrompts scoped(prompts);
    dialog.initialise();
    for (const char *name : {"hangs.pub", "next.pub"}) {
        QFile f(path(QString::fromLatin1(name)));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        dialog.AddFile(f.fileName());
    }

    ASSERT_TRUE(ConvertAndCancelWhen(dialog, [this] { return Called("PrintRange"); }));
    std::vector<EntryStatus> statuses;
    for (const auto &entry : dialog.fileList())
        statuses.push_back(entry->status);
    EXPECT_EQ(statuses, (std::vector<EntryStatus>{EntryStatus::Ready, EntryStatus::Ready}));
    EXPECT_FALSE(QFile::exists(path(QStringLiteral("hangs.pdf"))));
    EXPECT_FALSE(Called("OpenDoc(BSTR:" + path(QStringLiteral("next.pub")).toStdString()));
    EXPECT_TRUE(NoServerLeft());
    for (const auto &request : prompts.requests())
        EXPECT_NE(request.text, QStringLiteral("Convert operation completed."));
}

// Cancel while two workers are inside a document (their servers hang) and a
// third document is done: every entry ends Completed or Ready, and nothing
// partial is left on disk: no PDF of a stopped document, no temporary PDF,
// no print file, no server.
TEST_F(ScriptedBatch, CancelDuringAParallelBatchLeavesEachDocumentCompletedOrReady)
{
    ScriptThreeDocuments();

    MainWindow dialog;
    dialog.workers = 2;
    platform::testing::RecordingPrompts prompts;
    platform::testing::ScopedPrompts scoped(prompts);
    dialog.initialise();
    AddThreeDocuments(dialog);

    ASSERT_TRUE(ConvertAndCancelWhen(dialog, [this] { return BothHangingOpened(); }));
    EXPECT_EQ(Statuses(dialog), (std::vector<EntryStatus>{EntryStatus::Completed, EntryStatus::Ready, EntryStatus::Ready}));
    EXPECT_TRUE(QFile::exists(path(QStringLiteral("quick.pdf"))));
    EXPECT_EQ(QDir(m_dir.path()).entryList({QStringLiteral("*.pdf"), QStringLiteral(".tessal-*")},
                                          QDir::Files | QDir::Hidden),
              QStringList{QStringLiteral("quick.pdf")});
    const QString runFolder = platform::runFolder().valueOr(QString());
    EXPECT_TRUE(QDir(runFolder).entryList({QStringLiteral("*.ps")}, QDir::Files).isEmpty());
    EXPECT_TRUE(NoServerLeft());
    // Two servers side by side, and a new one after neither: the stopped
    // documents took theirs down.
    EXPECT_EQ(ServerPids().size(), 2u);
}

// SIGINT and SIGTERM stop a running batch the way Cancel does, and the log
// says so; the window stays and its own handlers come back.
class SignalledBatch : public ScriptedBatch, public ::testing::WithParamInterface<int> {};

struct LoggedWindow : MainWindow {
    using MainWindow::m_log;
};

TEST_P(SignalledBatch, StopsLikeCancelAndIsLogged)
{
    const int signo = GetParam();
    ScriptThreeDocuments();

    LoggedWindow dialog;
    dialog.workers = 2;
    platform::testing::RecordingPrompts prompts;
    platform::testing::ScopedPrompts scoped(prompts);
    dialog.initialise();
    AddThreeDocuments(dialog);
    ASSERT_TRUE(ConvertAndCancelWhen(
        dialog, [this] { return BothHangingOpened(); },
        [signo](QDialog *) { ASSERT_EQ(::kill(::getpid(), signo), 0); }));
    EXPECT_EQ(Statuses(dialog), (std::vector<EntryStatus>{EntryStatus::Completed, EntryStatus::Ready, EntryStatus::Ready}));
    EXPECT_EQ(QDir(m_dir.path()).entryList({QStringLiteral("*.pdf"), QStringLiteral(".tessal-*")},
                                          QDir::Files | QDir::Hidden),
              QStringList{QStringLiteral("quick.pdf")});
    EXPECT_TRUE(NoServerLeft());
    QFile log(dialog.m_log.FullPath());
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    EXPECT_TRUE(log.readAll().contains(signo == SIGINT ? "The batch was interrupted by SIGINT."
                                                       : "The batch was interrupted by SIGTERM."));
    for (const auto &request : prompts.requests())
        EXPECT_NE(request.text, QStringLiteral("Convert operation completed."));
    // The batch's handler is gone again.
    struct sigaction now {};
    ASSERT_EQ(::sigaction(signo, nullptr, &now), 0);
    EXPECT_EQ(now.sa_handler, SIG_DFL);
}

INSTANTIATE_TEST_SUITE_P(Signals, SignalledBatch, ::testing::Values(SIGINT, SIGTERM),
                         [](const ::testing::TestParamInfo<int> &info) {
                             return std::string(info.param == SIGINT ? "SIGINT" : "SIGTERM");
                         });

} // namespace
