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
#include <QFileInfo>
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

// The context of the command line's texts in the catalogs.
struct Text {
    Q_DECLARE_TR_FUNCTIONS(CommandLine)
};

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
        std::fprintf(stderr, "%s\n", Text::tr("tessal: stopped by %1").arg(QLatin1String(name)).toLocal8Bit().constData());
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
    // Full paths: the log and the messages name the files whatever folder
    // the command ran in.
    const QString source = FullPath(plan.documents.first());
    if (const QString problem = SourceProblem(source); !problem.isEmpty()) {
        ShowUsage(boxOwner, QStringLiteral("tessal: ") + problem + QStringLiteral("\r\n"));
        return kSourceMissing;
    }
    if (!CheckPrerequisites())
        return kNotConverted;
    ConversionRequest request = CommandLineRequest(plan, source, FullPath(plan.output));
    if (Result<void> prepared = PrepareOutputPath(request); !prepared) {
        const Failure &refused = prepared.error();
        const QString why = refused.kind == FailureKind::Declined
                                ? Text::tr("%1 exists; -r replaces it.").arg(request.output)
                                : refused.logText;
        sayOnStderr(Text::tr("tessal: %1: not converted: %2").arg(source, why));
        // Two names in the wrong order are a command line to mend.
        return refused.kind == FailureKind::Protected ? kBadCommandLine : kNotConverted;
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
    if (!log.Write(ConversionLogLine(source, request.output, converted, notes)))
        sayOnStderr(Text::tr("tessal: the log %1 could not be written.").arg(log.FullPath()));
    if (converted)
        return kConverted;
    sayOnStderr(Text::tr("tessal: %1: failed: %2").arg(source, FailureReason(converted.error())));
    // A page range the document cannot give is a request to mend, not a
    // document that failed.
    return converted.error().kind == FailureKind::PagesOutside ? kBadCommandLine : kNotConverted;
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
    // A first page past the end is the user's mistake, told as such.
    request.pages = {plan.firstPage, plan.lastPage, true};
    request.replace = plan.overwrite ? ReplaceRule::Replace : ReplaceRule::Keep;
    request.mayAsk = false;
    request.options = Options();
    if (plan.noTags)
        request.options.bTaggedPdf = 0;
    if (plan.pdfa >= 0)
        request.options.nPdfA = plan.pdfa;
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
        sayOnStderr(Text::tr("tessal: %1").arg(warning));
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
        // What is wrong first, where it is seen; the usage follows it.
        if (plan.problem.isEmpty()) {
            ShowUsage(boxOwner, UsageText());
        } else {
            QString problem = plan.problem;
            problem.replace(QLatin1Char('\n'), QStringLiteral("\r\ntessal: "));
            ShowUsage(boxOwner, QStringLiteral("tessal: ") + problem + QStringLiteral("\r\n\r\n") + UsageText());
        }
        endProcess(kBadCommandLine);
    case CommandLinePlan::Run::Refused:
        ShowUsage(boxOwner, QStringLiteral("tessal: ") + plan.problem + QStringLiteral("\r\n"));
        endProcess(kBadCommandLine);
    case CommandLinePlan::Run::Nothing:
    case CommandLinePlan::Run::OneDocument:
    case CommandLinePlan::Run::ManyDocuments:
        break;
    }

    // Refused rather than cut: a shorter path names another file.
    std::vector<std::pair<QString, QString>> paths = {{plan.output, Text::tr("The output path is longer than the system allows (%1).")},
                                                      {plan.folder, Text::tr("The output folder's path is longer than the system allows (%1).")}};
    for (const QString &document : plan.documents)
        paths.emplace_back(document, Text::tr("The path of the document is longer than the system allows (%1)."));
    for (const auto &[path, text] : paths) {
        const QString problem = platform::PathLengthProblem(path);
        if (!problem.isEmpty()) {
            ShowUsage(boxOwner, QStringLiteral("tessal: ") + text.arg(problem) + QStringLiteral("\r\n"));
            endProcess(kBadCommandLine);
        }
    }

    // PDF/A with what it forbids is refused before anything is converted,
    // never written as something else than was asked for.
    if (plan.run == CommandLinePlan::Run::OneDocument || plan.run == CommandLinePlan::Run::ManyDocuments) {
        const ConversionOptions asked = CommandLineRequest(plan, QString(), QString()).options;
        if (const QString conflict = PdfAConflict(asked); !conflict.isEmpty()) {
            ShowUsage(boxOwner, QStringLiteral("tessal: ") + conflict + QStringLiteral("\r\n"));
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
