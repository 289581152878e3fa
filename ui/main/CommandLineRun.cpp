// The command-line front end: it runs in the main dialog's initialisation,
// or without a window where no one could see one, and always ends the
// process with its exit code.

#include "ui/main/CommandLineRun.h"

#include "ui/main/MainWindow.h"

#include "app/CommandLine.h"
#include "app/CommandLineArgs.h"
#include "base/ProductNames.h"
#include "platform/EscapedText.h"
#include "platform/Paths.h"
#include "platform/Prompts.h"
#include "support/LogFile.h"
#include "support/ShellHelpers.h"
#include "ui/main/ConversionDialogue.h"
#include "ui/main/UiLog.h"
#include "ui/main/UsageDialog.h"

#include <QDate>
#include <QGuiApplication>

#include <cstdio>
#include <cstdlib>

namespace {

constexpr int kConverted = 0;
constexpr int kSourceMissing = -1;
constexpr int kNotConverted = -2;
constexpr int kBadCommandLine = -3;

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
    qCInfo(lcUi) << "command line ends with" << code;
    // Immediate exit: the options are not saved and the log keeps no
    // closing marker; every log line was flushed when written.
    std::fflush(stdout);
    std::fflush(stderr);
    std::_Exit(code);
}

} // namespace

bool NobodyCanClick()
{
    return QGuiApplication::platformName() == QLatin1String("offscreen");
}

QString DailyLogPath()
{
    const QDate today = QDate::currentDate();
    return TempFolder() + QStringLiteral("%1/log/log_%2%3%4.txt")
                                 .arg(QLatin1String(names::kInstanceName))
                                 .arg(today.year(), 4, 10, QLatin1Char('0'))
                                 .arg(today.month(), 2, 10, QLatin1Char('0'))
                                 .arg(today.day(), 2, 10, QLatin1Char('0'));
}

bool ConvertForCommandLine(ConversionOwner &owner, LogFile &log, const QString &source, const QString &dest)
{
    if (!CheckPrerequisites(owner)) {
        ShutDownServer(owner);
        return false;
    }
    QString output = dest;
    // A refused output name still quits the server: none may outlive us.
    if (source.isEmpty() || !PrepareOutputPath(output, source)) {
        ShutDownServer(owner);
        return false;
    }
    qCInfo(lcUi) << "converting" << source << "into" << output;
    const Result<void> converted = ConvertDocument(source, output, owner);
    if (!converted)
        TellUser(converted.error());
    const QString line = converted ? QStringLiteral("%1 was converted into %2 successfully").arg(source, output)
                                   : QStringLiteral("%1 was converted into %2, failed").arg(source, output);
    log.Write(line);
    if (!converted) {
        // Paths and the server's words are outside text: a terminal gets
        // no control characters from them.
        std::fprintf(stderr, "%s\n", EscapeControls(line).toLocal8Bit().constData());
        if (!converted.error().logText.isEmpty())
            std::fprintf(stderr, "%s\n", EscapeControls(converted.error().logText).toLocal8Bit().constData());
    }
    ShutDownServer(owner);
    return converted.ok();
}

void RunCommandLineAndExit(ConversionOwner &owner, LogFile &log, QWidget *window)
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

    QStringList argv = programArguments();
    const bool parsed = ParseArguments(argv);
    const CommandLineArgs &args = commandLineArgs();
    if (!parsed || args.showUsage) {
        ShowUsage(boxOwner, UsageText());
        endProcess(kBadCommandLine);
    }

    // Refused rather than cut: a shorter path names another file.
    const std::pair<const QString *, const char *> paths[] = {{&args.sourcePath, "source"},
                                                               {&args.destPath, "output"}};
    for (const auto &[path, role] : paths) {
        const QString problem = platform::PathLengthProblem(*path);
        if (!problem.isEmpty()) {
            ShowUsage(boxOwner, QStringLiteral("The %1 path is longer than the system allows (%2).\r\n")
                                    .arg(QLatin1String(role), problem));
            endProcess(kBadCommandLine);
        }
    }

    if (shown)
        window->showMinimized();

    if (args.sourcePath.isEmpty())
        endProcess(kConverted);

    if (!FileIsReadable(args.sourcePath)) {
        ShowUsage(boxOwner, QStringLiteral("The source file doesn't exist.\r\n"));
        endProcess(kSourceMissing);
    }

    endProcess(ConvertForCommandLine(owner, log, args.sourcePath, args.destPath) ? kConverted : kNotConverted);
}

namespace {

// What the conversion needs when there is no main window to own it.
class WindowlessOwner : public ConversionOwner {
public:
    WindowlessOwner()
    {
        m_logFile = &m_log;
        m_log.SetPath(DailyLogPath());
    }
    LogFile m_log;
};

} // namespace

void RunCommandLineWithoutWindowAndExit()
{
    static WindowlessOwner owner;
    RunCommandLineAndExit(owner, owner.m_log, nullptr);
}

bool MainWindow::ConvertFromCommandLine(const QString &source, const QString &dest)
{
    return ConvertForCommandLine(*this, m_log, source, dest);
}

void MainWindow::RunCommandLineAndExit()
{
    ::RunCommandLineAndExit(*this, m_log, this);
}
