// The command-line front end: it runs in the main dialog's initialisation,
// or without a window where no one could see one, and always ends the
// process with its exit code.

#include "ui/main/CommandLineRun.h"

#include "ui/main/ManyDocuments.h"
#include "ui/main/MainWindow.h"

#include "app/CommandLine.h"
#include "app/CommandLineArgs.h"
#include "engine/ParallelConversions.h"
#include "options/ConversionOptions.h"
#include "platform/Automation.h"
#include "platform/EscapedText.h"
#include "platform/Paths.h"
#include "platform/Prompts.h"
#include "platform/SystemPaths.h"
#include "support/LogFile.h"
#include "support/ShellHelpers.h"
#include "ui/main/ConversionDialogue.h"
#include "ui/main/UiLog.h"
#include "ui/main/UsageDialog.h"

#include <QCoreApplication>
#include <QDate>
#include <QGuiApplication>

#include <atomic>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <signal.h>
#include <utility>
#include <vector>

namespace {

constexpr int kConverted = 0;
constexpr int kSourceMissing = -1;
constexpr int kNotConverted = -2;
constexpr int kBadCommandLine = -3;

// The run's one stop: every worker's session watches it.
std::atomic<bool> commandLineStop{false};
// SIGINT or SIGTERM that stopped the run; 0 when none did.
std::atomic<int> stopSignal{0};
// The run's log, once it is open: an interruption is written to it.
LogFile *runLog = nullptr;

extern "C" void onStopSignal(int signo)
{
    // Only lock-free atomics here: they are safe in a signal handler.
    stopSignal = signo;
    commandLineStop = true;
}

// SIGINT and SIGTERM stop the run the way Cancel stops a batch: every
// worker ends its conversion, removes its print file and partial PDF and
// quits its server. A second signal ends the process at once.
void stopOnSignals()
{
    struct sigaction action {};
    action.sa_handler = onStopSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESETHAND;
    ::sigaction(SIGINT, &action, nullptr);
    ::sigaction(SIGTERM, &action, nullptr);
}

// With a display the boxes are shown, and a script that started us still
// reads on stderr why nothing was converted.
class EchoingPrompts : public platform::Prompts {
public:
    explicit EchoingPrompts(platform::Prompts &shown) : m_shown(shown) {}
    platform::PromptAnswer show(const platform::PromptRequest &request) override
    {
        platform::ConsolePrompts().show(request);
        return m_shown.show(request);
    }

private:
    platform::Prompts &m_shown;
};

[[noreturn]] void endProcess(int code)
{
    if (const int signo = stopSignal.load()) {
        qCInfo(lcUi) << "command line stopped by signal" << signo;
        const char *name = signo == SIGINT ? "SIGINT" : "SIGTERM";
        std::fprintf(stderr, "tessal: stopped by %s\n", name);
        if (runLog)
            runLog->Write(QStringLiteral("The run was interrupted by %1.").arg(QLatin1String(name)));
        code = 128 + signo;
    }
    qCInfo(lcUi) << "command line ends with" << code;
    platform::DropPrestartedObject();
    platform::removeRunFolder();
    // Immediate exit: the options are not saved and the log keeps no
    // closing marker; every log line was flushed when written.
    std::fflush(stdout);
    std::fflush(stderr);
    std::_Exit(code);
}

// Paths and the server's words are outside text: a terminal gets no
// control characters from them.
void sayOnStderr(const QString &line)
{
    std::fprintf(stderr, "%s\n", EscapeControls(line).toLocal8Bit().constData());
}

// Converts the one document of the command line; the exit code.
int ConvertOneDocument(const CommandLinePlan &plan, LogFile &log, QWidget *boxOwner)
{
    const QString source = plan.documents.first();
    if (!FileIsReadable(source)) {
        ShowUsage(boxOwner, QStringLiteral("The source file doesn't exist.\r\n"));
        return kSourceMissing;
    }
    if (!CheckPrerequisites())
        return kNotConverted;
    ConversionRequest request = CommandLineRequest(plan, source, plan.output);
    bool protectedFile = false;
    if (Result<void> prepared = PrepareOutputPath(request, &protectedFile); !prepared) {
        sayOnStderr(QStringLiteral("tessal: ") + prepared.error().logText);
        return protectedFile ? kBadCommandLine : kNotConverted;
    }
    qCInfo(lcUi) << "converting" << source << "into" << request.output;

    Result<void> converted = Failure::logOnly(QStringLiteral("Stopped."));
    QStringList notes;
    engine::ParallelConversions run(1, commandLineStop);
    engine::ParallelConversions::Hooks hooks;
    hooks.prepare = [&](std::size_t) { return std::optional<ConversionRequest>(request); };
    hooks.finished = [&](std::size_t, const ConversionRequest &done, const Result<void> &result, bool) {
        converted = result;
        notes = done.notes;
    };
    run.Run(1, hooks);

    if (!converted)
        TellUser(converted.error());
    const QString line = ConversionLogLine(source, request.output, converted, notes);
    if (!log.Write(line))
        sayOnStderr(QStringLiteral("tessal: the log %1 could not be written.").arg(log.FullPath()));
    if (!converted)
        sayOnStderr(line);
    return converted ? kConverted : kNotConverted;
}

} // namespace

bool NobodyCanClick()
{
    return QGuiApplication::platformName() == QLatin1String("offscreen");
}

QString DailyLogPath()
{
    const QDate today = QDate::currentDate();
    return platform::userStateFolder() + QStringLiteral("/log/log_%1%2%3.txt")
                                             .arg(today.year(), 4, 10, QLatin1Char('0'))
                                             .arg(today.month(), 2, 10, QLatin1Char('0'))
                                             .arg(today.day(), 2, 10, QLatin1Char('0'));
}

void StopCommandLineRun()
{
    commandLineStop = true;
}

ConversionRequest CommandLineRequest(const CommandLinePlan &plan, const QString &source, const QString &output)
{
    ConversionRequest request;
    request.source = source;
    request.output = output;
    request.pages = {plan.firstPage, plan.lastPage};
    request.replace = plan.overwrite ? ReplaceRule::Replace : ReplaceRule::Keep;
    request.mayAsk = false;
    request.options = Options();
    if (plan.noTags)
        request.options.bTaggedPdf = 0;
    return request;
}

void RunCommandLineAndExit(LogFile &log, QWidget *window)
{
    static platform::ConsolePrompts console;
    static std::unique_ptr<EchoingPrompts> echoing;
    const bool shown = window && !NobodyCanClick();
    if (!shown) {
        platform::setPrompts(&console);
    } else {
        echoing = std::make_unique<EchoingPrompts>(platform::prompts());
        platform::setPrompts(echoing.get());
    }
    QWidget *boxOwner = shown ? window : nullptr;

    const CommandLinePlan plan = PlanCommandLine(programArguments());
    for (const QString &warning : plan.warnings)
        sayOnStderr(QStringLiteral("tessal: ") + warning);
    switch (plan.run) {
    case CommandLinePlan::Run::Help: {
        QString usage = UsageText();
        usage.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
        std::fputs(usage.toLocal8Bit().constData(), stdout);
        endProcess(kConverted);
    }
    case CommandLinePlan::Run::Version:
        std::fputs(VersionText().toLocal8Bit().constData(), stdout);
        endProcess(kConverted);
    case CommandLinePlan::Run::Usage:
        if (!plan.problem.isEmpty())
            sayOnStderr(QStringLiteral("tessal: ") + plan.problem);
        ShowUsage(boxOwner, UsageText());
        endProcess(kBadCommandLine);
    case CommandLinePlan::Run::Nothing:
    case CommandLinePlan::Run::OneDocument:
    case CommandLinePlan::Run::ManyDocuments:
        break;
    }

    // Refused rather than cut: a shorter path names another file.
    std::vector<std::pair<QString, const char *>> paths = {{plan.output, "output"}, {plan.folder, "output folder"}};
    for (const QString &document : plan.documents)
        paths.emplace_back(document, "source");
    for (const auto &[path, role] : paths) {
        const QString problem = platform::PathLengthProblem(path);
        if (!problem.isEmpty()) {
            ShowUsage(boxOwner, QStringLiteral("The %1 path is longer than the system allows (%2).\r\n")
                                    .arg(QLatin1String(role), problem));
            endProcess(kBadCommandLine);
        }
    }

    stopOnSignals();
    if (shown)
        window->showMinimized();
    if (log.FullPath().isEmpty())
        log.Open(DailyLogPath());
    runLog = &log;

    switch (plan.run) {
    case CommandLinePlan::Run::OneDocument:
        endProcess(ConvertOneDocument(plan, log, boxOwner));
    case CommandLinePlan::Run::ManyDocuments:
        endProcess(ConvertManyDocuments(plan, log, commandLineStop));
    default:
        endProcess(kConverted);
    }
}

void RunCommandLineWithoutWindowAndExit()
{
    static LogFile log;
    RunCommandLineAndExit(log, nullptr);
}

void MainWindow::RunCommandLineAndExit()
{
    ::RunCommandLineAndExit(m_log, this);
}
