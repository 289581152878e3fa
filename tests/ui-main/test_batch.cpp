// The batch run of the main window over a fake engine: order, progress,
// statuses, log lines, the closing message and a cancel in the middle.
#include "tests/ui-main/QtPrinters.h"
#include "ui/main/CommandIds.h"
#include "ui/main/ProgressWindow.h"
#include "ui/main/MainWindow.h"

#include "app/CommandLineArgs.h"
#include "options/ConversionOptions.h"
#include "tests/common/RecordingPrompts.h"
#include "support/widgets/AboutDialog.h"
#include "ui/options/OptionsDialog.h"

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QTableWidget>
#include <QFileInfo>
#include <QLabel>
#include <QMessageBox>
#include <QThread>
#include <QProgressBar>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <map>
#include <mutex>
#include <thread>

using platform::testing::RecordingPrompts;
using platform::testing::ScopedPrompts;

namespace {

class Dialog : public MainWindow {
public:
    using MainWindow::m_fileList;
    using MainWindow::m_log;
};

// How the fake engine treats one source.
struct Behaviour {
    bool prepare = true;  // false: the user declined to replace
    bool convert = true;
    bool waitForStop = false; // a slow document: runs until a stop is requested
    const char *tell = nullptr; // a failure with this text for the user
    int milliseconds = 0;       // how long the conversion takes
};

// Records what the window saw of the worker's messages.
class ProgressRecorder : public ProgressWindow {
public:
    using ProgressWindow::ProgressWindow;
    void messageApplied(QDialog *window, ProgressMessage message, int value, const QString &) override
    {
        if (message == ProgressMessage::SetTotal)
            total = value;
        if (message == ProgressMessage::SetProgress)
            progress.push_back(value);
        if (message == ProgressMessage::SetText)
            texts.append(window->findChild<QLabel *>(QStringLiteral("progressText"))->text());
    }
    int total = 0;
    std::vector<int> progress; // documents done
    QStringList texts;
};

class BatchTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        commandLineMode = false;
        Options().ResetToDefaults();
        Options().bExplorer = 0;
        Options().strFolder = dir.filePath(QStringLiteral("out"));
        dialog = std::make_unique<Dialog>();
        scoped = std::make_unique<ScopedPrompts>(prompts);
        dialog->initialise();
        // A log of this test alone: tests running beside it write the daily one.
        ASSERT_TRUE(dialog->m_log.Open(dir.filePath(QStringLiteral("batch.log"))));
        logStart = QFileInfo(dialog->m_log.FullPath()).size();

        // One worker: the calls come in list order.
        dialog->workers = 1;
        MainWindow::BatchEngine &e = dialog->engine;
        e.checkPrerequisites = [this] {
            Record(QStringLiteral("check"));
            return prerequisites;
        };
        e.prepareOutputPath = [this](ConversionRequest &request, ReplaceAll &) -> Result<void> {
            EXPECT_TRUE(request.output.isEmpty());
            EXPECT_TRUE(request.mayAsk);
            const QString &source = request.source;
            request.output = source.left(source.lastIndexOf(QLatin1Char('.'))) + QStringLiteral(".pdf");
            Record(QStringLiteral("prepare ") + QFileInfo(source).fileName());
            if (!Behave(source).prepare)
                return Failure::logOnly(QStringLiteral("declined"), FailureKind::Declined);
            return {};
        };
        e.startServer = [](ConversionSession &) -> Result<void> { return {}; };
        e.convertDocument = [this](const ConversionRequest &request, ConversionSession &session) -> Result<void> {
            Record(QStringLiteral("convert ") + QFileInfo(request.source).fileName());
            const Behaviour b = Behave(request.source);
            {
                const int now = ++inFlight;
                int seen = mostInFlight.load();
                while (now > seen && !mostInFlight.compare_exchange_weak(seen, now)) {}
            }
            QFile pdf(request.output);
            pdf.open(QIODevice::WriteOnly);
            pdf.write("%PDF-1.4 partial");
            pdf.close();
            std::this_thread::sleep_for(std::chrono::milliseconds(b.milliseconds));
            Result<void> result;
            if (b.waitForStop) {
                ++slowInside;
                // Interrupted the way the engine interrupts Ghostscript.
                while (!session.stop)
                    std::this_thread::sleep_for(std::chrono::milliseconds(2));
                result = Failure::logOnly(QStringLiteral("Stopped."));
            } else if (b.tell) {
                result = Failure{QString::fromUtf8(b.tell), QStringLiteral("refused"), QString(),
                                 platform::PromptIcon::Exclamation};
            } else if (!b.convert) {
                result = Failure::logOnly(QStringLiteral("failed"));
            }
            --inFlight;
            return result;
        };
        e.shutDownServer = [this](ConversionSession &) { Record(QStringLiteral("quit")); };
        e.openFolder = [this](const QString &folder) { Record(QStringLiteral("open ") + folder); };
    }

    // Written by the workers.
    void Record(const QString &call)
    {
        std::lock_guard lock(callsMutex);
        calls.push_back(call);
    }
    Behaviour Behave(const QString &source)
    {
        std::lock_guard lock(callsMutex);
        return behaviour[QFileInfo(source).fileName()];
    }

    void TearDown() override
    {
        scoped.reset();
        dialog.reset();
    }

    // Adds a document file and sets its entry's status.
    void Add(const QString &name, EntryStatus status = EntryStatus::Ready, const Behaviour &b = {})
    {
        const QString path = dir.filePath(name);
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        dialog->AddFile(path);
        dialog->m_fileList.back()->status = status;
        behaviour[name] = b;
    }

    std::vector<EntryStatus> Statuses() const
    {
        std::vector<EntryStatus> out;
        for (const auto &entry : dialog->m_fileList)
            out.push_back(entry->status);
        return out;
    }

    // The log lines written since the test began, without their time stamps.
    QStringList LogLines() const
    {
        QFile f(dialog->m_log.FullPath());
        EXPECT_TRUE(f.open(QIODevice::ReadOnly));
        f.seek(logStart);
        QStringList out;
        for (const QByteArray &line : f.readAll().split('\n')) {
            const int tab = line.indexOf('\t');
            if (tab >= 0)
                out.append(QString::fromLocal8Bit(line.mid(tab + 1)).trimmed());
        }
        return out;
    }

    // Runs the batch behind a recording progress window.
    ProgressResult RunRecorded(ProgressRecorder &progress) { return progress.Execute(); }

    QStringList Asked() const
    {
        QStringList out;
        for (const auto &r : prompts.requests())
            out.append(r.text);
        return out;
    }

    QTemporaryDir dir;
    RecordingPrompts prompts;
    std::unique_ptr<Dialog> dialog;
    std::unique_ptr<ScopedPrompts> scoped;
    qint64 logStart = 0;
    bool prerequisites = true;
    std::map<QString, Behaviour> behaviour;
    std::mutex callsMutex;
    QStringList calls; // written by the workers, read after they ended
    std::atomic<int> slowInside{0};
    std::atomic<int> inFlight{0};
    std::atomic<int> mostInFlight{0};
};

// Convert is also the retry: what failed or was skipped before is converted again.
TEST_F(BatchTest, ReadyFailedAndSkippedEntriesAreAllConvertedInOrder)
{
    Add(QStringLiteral("one.pub"), EntryStatus::Failed);
    Add(QStringLiteral("two.pub"), EntryStatus::Ready);
    Add(QStringLiteral("three.pub"), EntryStatus::Skipped);
    ProgressRecorder progress(dialog.get(), static_cast<MainWindowBase *>(dialog.get()));
    EXPECT_EQ(RunRecorded(progress), ProgressResult::WorkSucceeded);
    EXPECT_EQ(progress.total, 3);
    EXPECT_EQ(progress.progress, (std::vector<int>{0, 1, 2, 3}));
    EXPECT_EQ(progress.texts, (QStringList{QStringLiteral("Converting one.pub"), QStringLiteral("Converting two.pub"),
                                          QStringLiteral("Converting three.pub")}));
    EXPECT_EQ(Statuses(), (std::vector<EntryStatus>{EntryStatus::Completed, EntryStatus::Completed, EntryStatus::Completed}));
    EXPECT_EQ(calls, (QStringList{"check", "prepare one.pub", "convert one.pub", "prepare two.pub",
                                  "convert two.pub", "prepare three.pub", "convert three.pub", "quit"}));
    const QStringList lines = LogLines();
    ASSERT_EQ(lines.size(), 3);
    EXPECT_EQ(lines[0], dir.filePath(QStringLiteral("one.pub")) + QStringLiteral(" was converted into ") +
                            dir.filePath(QStringLiteral("one.pdf")) + QStringLiteral(" successfully"));
}

TEST_F(BatchTest, CompletedEntryCountsWithoutBeingConverted)
{
    Add(QStringLiteral("a.pub"), EntryStatus::Completed);
    Add(QStringLiteral("b.pub"));
    Add(QStringLiteral("c.pub"));
    Add(QStringLiteral("d.pub"));
    ProgressRecorder progress(dialog.get(), static_cast<MainWindowBase *>(dialog.get()));
    EXPECT_EQ(RunRecorded(progress), ProgressResult::WorkSucceeded);
    // The completed entry counts as done from the start.
    EXPECT_EQ(progress.total, 4);
    EXPECT_EQ(progress.progress, (std::vector<int>{1, 2, 3, 4}));
    EXPECT_EQ(progress.texts.first(), QStringLiteral("Converting b.pub"));
    EXPECT_FALSE(calls.contains(QStringLiteral("convert a.pub")));
    EXPECT_FALSE(calls.contains(QStringLiteral("prepare a.pub")));
    EXPECT_EQ(LogLines().size(), 3);
}

// The line keeps the whole name; the label draws what fits (see the layout checks).
TEST_F(BatchTest, LongNameReachesTheProgressTextWhole)
{
    const QString name = QString(120, QLatin1Char('n')) + QStringLiteral(".pub");
    Add(name);
    ProgressRecorder progress(dialog.get(), static_cast<MainWindowBase *>(dialog.get()));
    EXPECT_EQ(RunRecorded(progress), ProgressResult::WorkSucceeded);
    ASSERT_EQ(progress.texts.size(), 1);
    EXPECT_TRUE(progress.texts[0].endsWith(name)) << progress.texts[0].toStdString();
}

TEST_F(BatchTest, AFailureForTheUserIsShownAndItsDocumentFails)
{
    Add(QStringLiteral("refused.pub"), EntryStatus::Ready, Behaviour{true, false, false, "No owner password."});
    Add(QStringLiteral("works.pub"));
    dialog->RefreshList();
    dialog->OnCommand(cmd::Convert);
    EXPECT_EQ(Statuses(), (std::vector<EntryStatus>{EntryStatus::Failed, EntryStatus::Completed}));
    const auto shown = prompts.requests();
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(shown[0].text, QStringLiteral("No owner password."));
    EXPECT_EQ(shown[0].caption, QStringLiteral("Tessaline"));
    EXPECT_EQ(shown[0].icon, platform::PromptIcon::Exclamation);
    EXPECT_EQ(shown[0].buttons, platform::PromptButtons::Ok);
    // The closing box counts the failure as it counts the success.
    EXPECT_TRUE(shown[1].text.contains(QStringLiteral("1 converted, 1 failed, 0 skipped"))) << shown[1].text.toStdString();
    EXPECT_EQ(dialog->lastBatch().converted, 1);
    EXPECT_EQ(dialog->lastBatch().failed, 1);
    const QStringList lines = LogLines();
    ASSERT_EQ(lines.size(), 2);
    // The reason follows the line's usual start.
    EXPECT_TRUE(lines[0].endsWith(QStringLiteral("refused.pdf, failed: refused"))) << lines[0].toStdString();
}

TEST_F(BatchTest, FinishedBatchRefreshesAndSaysSo)
{
    // A declined replacement marks its entry skipped and writes no line;
    // a failure is logged; the batch still ends as completed, and both the
    // box and the status bar count all three outcomes.
    Add(QStringLiteral("declined.pub"), EntryStatus::Ready, Behaviour{false, true, false});
    Add(QStringLiteral("fails.pub"), EntryStatus::Ready, Behaviour{true, false, false});
    Add(QStringLiteral("works.pub"));
    dialog->RefreshList();
    dialog->OnCommand(cmd::Convert);
    EXPECT_EQ(Statuses(), (std::vector<EntryStatus>{EntryStatus::Skipped, EntryStatus::Failed, EntryStatus::Completed}));
    ASSERT_EQ(Asked().size(), 1);
    EXPECT_TRUE(Asked()[0].contains(QStringLiteral("1 converted, 1 failed, 1 skipped"))) << Asked()[0].toStdString();
    EXPECT_EQ(dialog->paneText(2), MainWindowBase::CountText(1, 1, 1));
    const QStringList lines = LogLines();
    ASSERT_EQ(lines.size(), 2);
    EXPECT_TRUE(lines[0].endsWith(QStringLiteral("fails.pdf, failed: failed"))) << lines[0].toStdString();
    EXPECT_TRUE(lines[1].endsWith(QStringLiteral("works.pdf successfully")));
    // The failed entry says why in its status cell and its tooltip.
    QTableWidget *list = dialog->documentList();
    QStringList cells, tips;
    for (int row = 0; row < list->rowCount(); ++row) {
        cells << list->item(row, 3)->text();
        tips << list->item(row, 3)->toolTip();
    }
    EXPECT_EQ(cells, (QStringList{QStringLiteral("Skipped: declined.pdf exists and was kept."), QStringLiteral("Failed: failed"),
                                  QStringLiteral("Completed")}));
    EXPECT_EQ(tips, (QStringList{dir.filePath(QStringLiteral("declined.pdf")) + QStringLiteral(" exists and was kept."),
                                 QStringLiteral("failed"), QString()}));
}

TEST_F(BatchTest, EveryDocumentFailingStillCompletes)
{
    for (const char *name : {"x.pub", "y.pub"})
        Add(QString::fromLatin1(name), EntryStatus::Ready, Behaviour{true, false, false});
    dialog->OnConvert();
    EXPECT_EQ(Statuses(), (std::vector<EntryStatus>{EntryStatus::Failed, EntryStatus::Failed}));
    EXPECT_EQ(LogLines().size(), 2);
    ASSERT_EQ(Asked().size(), 1);
    EXPECT_TRUE(Asked()[0].contains(QStringLiteral("0 converted, 2 failed, 0 skipped"))) << Asked()[0].toStdString();
    EXPECT_EQ(dialog->paneText(2), MainWindowBase::CountText(0, 2, 0));
}

TEST_F(BatchTest, MissingPrerequisitesTouchNothing)
{
    prerequisites = false;
    Add(QStringLiteral("a.pub"));
    dialog->RefreshList();
    dialog->OnConvert();
    EXPECT_EQ(Statuses(), std::vector<EntryStatus>{EntryStatus::Ready});
    EXPECT_TRUE(Asked().isEmpty());
    EXPECT_EQ(calls, QStringList{QStringLiteral("check")});
}

TEST_F(BatchTest, ExplorerOpensTheOutputFolderWhateverTheFolderChoice)
{
    for (int explorer : {0, 1}) {
        calls.clear();
        Options().bExplorer = explorer;
        Options().nFolder = 0; // beside the sources
        Add(QStringLiteral("e%1.pub").arg(explorer));
        ProgressRecorder progress(dialog.get(), static_cast<MainWindowBase *>(dialog.get()));
        EXPECT_EQ(RunRecorded(progress), ProgressResult::WorkSucceeded);
        EXPECT_EQ(calls.contains(QStringLiteral("open ") + Options().strFolder), explorer == 1);
        // The folder opens once the batch is over and its server has ended.
        EXPECT_TRUE(calls.contains(QStringLiteral("quit")));
        if (explorer)
            EXPECT_EQ(calls.last(), QStringLiteral("open ") + Options().strFolder);
    }
}

TEST_F(BatchTest, PercentInAPathReachesTheLogUnchanged)
{
    const QString name = QStringLiteral("100%1 %s %d%%.pub");
    Add(name);
    ProgressRecorder progress(dialog.get(), static_cast<MainWindowBase *>(dialog.get()));
    EXPECT_EQ(RunRecorded(progress), ProgressResult::WorkSucceeded);
    const QString source = dir.filePath(name);
    const QString output = dir.filePath(QStringLiteral("100%1 %s %d%%.pdf"));
    EXPECT_EQ(LogLines(), QStringList{source + QStringLiteral(" was converted into ") + output +
                                      QStringLiteral(" successfully")});
    EXPECT_EQ(progress.texts, QStringList{QStringLiteral("Converting ") + name});
}

TEST_F(BatchTest, CancelDuringASlowDocumentLeavesItReady)
{
    Add(QStringLiteral("first.pub"));
    Add(QStringLiteral("slow.pub"), EntryStatus::Failed, Behaviour{true, true, true});
    Add(QStringLiteral("later.pub"));
    dialog->RefreshList();

    bool clicked = false;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        auto *window = qobject_cast<QDialog *>(QApplication::activeModalWidget());
        if (!slowInside || !window || window->objectName() != QStringLiteral("progressWindow"))
            return;
        poll.stop();
        window->findChild<QPushButton *>(QStringLiteral("cancelButton"))->click();
        clicked = true;
    });
    poll.start(2);
    dialog->OnConvert();
    ASSERT_TRUE(clicked);

    EXPECT_EQ(Statuses(), (std::vector<EntryStatus>{EntryStatus::Completed, EntryStatus::Ready, EntryStatus::Ready}));
    EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("slow.pdf"))));
    EXPECT_TRUE(QFile::exists(dir.filePath(QStringLiteral("first.pdf"))));
    EXPECT_FALSE(calls.contains(QStringLiteral("prepare later.pub")));
    EXPECT_EQ(calls.last(), QStringLiteral("quit"));
    EXPECT_EQ(LogLines().size(), 1);
    // A cancelled batch counts what it did and what it left.
    EXPECT_TRUE(dialog->lastBatch().stopped);
    EXPECT_EQ(dialog->lastBatch().converted, 1);
    EXPECT_EQ(dialog->lastBatch().notConverted, 2);
    ASSERT_EQ(Asked().size(), 1);
    EXPECT_TRUE(Asked()[0].contains(QStringLiteral("1 converted, 0 failed, 0 skipped"))) << Asked()[0].toStdString();
    EXPECT_TRUE(Asked()[0].contains(QStringLiteral("2 not converted"))) << Asked()[0].toStdString();
    EXPECT_EQ(dialog->paneText(2), MainWindowBase::CountText(1, 0, 0));

    // The next Convert takes the cancelled document again.
    slowInside = 0;
    behaviour[QStringLiteral("slow.pub")] = Behaviour{};
    calls.clear();
    dialog->OnConvert();
    EXPECT_EQ(Statuses(), (std::vector<EntryStatus>{EntryStatus::Completed, EntryStatus::Completed, EntryStatus::Completed}));
    EXPECT_TRUE(calls.contains(QStringLiteral("convert slow.pub")));
}

TEST_F(BatchTest, EngineQuestionsAreAskedOnTheInterfaceThreadOwnedByTheWindow)
{
    // The window's own prompts, not the recorder.
    scoped.reset();
    Add(QStringLiteral("exists.pub"));
    std::atomic<int> answer{0};
    dialog->engine.prepareOutputPath = [&](ConversionRequest &conversion, ReplaceAll &) -> Result<void> {
        conversion.output = conversion.source + QStringLiteral(".pdf");
        platform::PromptRequest request;
        request.text = QStringLiteral("Replace?");
        request.caption = QStringLiteral("Tessaline");
        request.buttons = platform::PromptButtons::YesNo;
        answer = int(platform::prompts().show(request));
        if (answer != int(platform::PromptAnswer::Yes))
            return Failure::logOnly(QStringLiteral("declined"), FailureKind::Declined);
        return {};
    };
    QThread *boxThread = nullptr;
    QWidget *boxOwner = nullptr;
    QStringList boxes;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        if (!box)
            return;
        boxes.append(box->text());
        if (boxes.size() == 1) {
            boxThread = box->thread();
            boxOwner = box->parentWidget();
        }
        // The question gets Yes; the closing message its OK.
        if (QAbstractButton *yes = box->button(QMessageBox::Yes))
            yes->click();
        else
            box->button(QMessageBox::Ok)->click();
    });
    poll.start(2);
    dialog->OnConvert();
    EXPECT_EQ(boxThread, QApplication::instance()->thread());
    EXPECT_EQ(boxOwner, static_cast<QWidget *>(dialog.get()));
    EXPECT_EQ(answer.load(), int(platform::PromptAnswer::Yes));
    EXPECT_EQ(Statuses(), std::vector<EntryStatus>{EntryStatus::Completed});
    ASSERT_EQ(boxes.size(), 2);
    EXPECT_EQ(boxes[0], QStringLiteral("Replace?"));
    EXPECT_TRUE(boxes[1].contains(QStringLiteral("1 converted"))) << boxes[1].toStdString();
}

TEST_F(BatchTest, CommandsOpenTheirDialogs)
{
    const struct {
        int command;
        bool options; // OptionsDialog, else AboutDialog
    } cases[] = {{cmd::Options, true}, {cmd::About, false}, {cmd::AboutBox, false}};
    for (const auto &c : cases) {
        bool opened = false;
        QTimer::singleShot(0, [&] {
            QWidget *modal = QApplication::activeModalWidget();
            opened = c.options ? qobject_cast<OptionsDialog *>(modal) != nullptr
                               : qobject_cast<AboutDialog *>(modal) != nullptr;
            if (auto *d = qobject_cast<QDialog *>(modal))
                d->reject();
        });
        EXPECT_TRUE(dialog->OnCommand(c.command));
        EXPECT_TRUE(opened) << c.command;
    }
}

// The replace question of a batch can be answered for every file at once;
// a declined file is marked skipped, and the next Convert asks about it
// again, afresh.
TEST_F(BatchTest, ReplaceQuestionTakesAnAnswerForAll)
{
    dialog->engine.prepareOutputPath = [this, real = MainWindow::DefaultEngine().prepareOutputPath](
                                           ConversionRequest &request, ReplaceAll &all) {
        Record(QStringLiteral("prepare ") + QFileInfo(request.source).fileName());
        return real(request, all);
    };
    for (const char *name : {"a", "b", "c", "d"}) {
        Add(QStringLiteral("%1.pub").arg(QLatin1String(name)));
        QFile old(dir.filePath(QStringLiteral("%1.pdf").arg(QLatin1String(name))));
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.write("%PDF old");
    }
    using A = platform::PromptAnswer;
    prompts.script({A::Yes, A::No, A::YesToAll});
    dialog->OnConvert();
    EXPECT_EQ(Statuses(), (std::vector<EntryStatus>{EntryStatus::Completed, EntryStatus::Skipped,
                                                    EntryStatus::Completed, EntryStatus::Completed}));
    const auto asked = prompts.requests();
    ASSERT_EQ(asked.size(), 4u); // three questions (d follows "Yes to All"), then the closing box
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(asked[i].buttons, platform::PromptButtons::YesNoAll) << i;
        EXPECT_TRUE(asked[i].text.contains(dir.filePath(QStringLiteral("%1.pdf").arg(QChar(u'a' + i)))))
            << asked[i].text.toStdString();
    }
    EXPECT_TRUE(asked[3].text.contains(QStringLiteral("3 converted, 0 failed, 1 skipped"))) << asked[3].text.toStdString();
    QFile kept(dir.filePath(QStringLiteral("b.pdf")));
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll(), QByteArray("%PDF old"));

    // Only the skipped document is converted again, and asked about again.
    prompts.clear();
    calls.clear();
    prompts.script({A::NoToAll});
    dialog->OnConvert();
    EXPECT_TRUE(calls.contains(QStringLiteral("prepare b.pub")));
    for (const char *other : {"prepare a.pub", "prepare c.pub", "prepare d.pub"})
        EXPECT_FALSE(calls.contains(QString::fromLatin1(other))) << other;
    EXPECT_EQ(Statuses()[1], EntryStatus::Skipped);
    ASSERT_EQ(prompts.requests().size(), 2u);
    EXPECT_TRUE(prompts.requests()[1].text.contains(QStringLiteral("0 converted, 0 failed, 1 skipped")));
}

TEST_F(BatchTest, CancelKeepsAPdfThatWasThereBefore)
{
    Add(QStringLiteral("slow.pub"), EntryStatus::Ready, Behaviour{true, true, true});
    QFile old(dir.filePath(QStringLiteral("slow.pdf")));
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("%PDF old");
    old.close();
    // The fake engine overwrites it, as an engine without a safe swap would;
    // the batch must not delete what it cannot tell from the user's file.
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        auto *window = qobject_cast<QDialog *>(QApplication::activeModalWidget());
        if (!slowInside || !window)
            return;
        poll.stop();
        window->findChild<QPushButton *>(QStringLiteral("cancelButton"))->click();
    });
    poll.start(2);
    dialog->OnConvert();
    EXPECT_EQ(Statuses(), std::vector<EntryStatus>{EntryStatus::Ready});
    EXPECT_TRUE(QFile::exists(dir.filePath(QStringLiteral("slow.pdf"))));
    EXPECT_TRUE(LogLines().isEmpty());
}

} // namespace
