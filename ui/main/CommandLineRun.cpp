// The command-line front end: it lives in the main dialog's initialisation
// and always ends the process with its exit code.

#include "ui/main/ZoverurOzuzDlg.h"

#include "app/CommandLine.h"
#include "app/CommandLineArgs.h"
#include "platform/Prompts.h"
#include "support/LogFile.h"
#include "support/ShellHelpers.h"
#include "ui/main/CommandUsage.h"

#include <QCoreApplication>
#include <QGuiApplication>

#include <cstdio>
#include <cstdlib>

namespace {

constexpr int kConverted = 0;
constexpr int kSourceMissing = -1;
constexpr int kNotConverted = -2;
constexpr int kBadCommandLine = -3;

bool nobodyCanClick()
{
    return QGuiApplication::platformName() == QLatin1String("offscreen");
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
    // Immediate exit: the options are not saved and the log keeps no
    // closing marker; every log line was flushed when written.
    std::fflush(stdout);
    std::fflush(stderr);
    std::_Exit(code);
}

} // namespace

bool CZoverurOzuzDlg::ConvertFromCommandLine(const QString &source, const QString &dest)
{
    if (!CheckPrerequisites(*this)) {
        QuitServer(*this);
        return false;
    }
    QString output = dest;
    // A refused output name still quits the server: none may outlive us.
    if (source.isEmpty() || !PrepareOutputPath(output, source, *this)) {
        QuitServer(*this);
        return false;
    }
    const bool converted = ConvertDocument(source, output, *this);
    const QString line = converted ? QStringLiteral("%1 was converted into %2 successfully").arg(source, output)
                                   : QStringLiteral("%1 was converted into %2, failed").arg(source, output);
    m_log.Write(line);
    if (!converted)
        std::fprintf(stderr, "%s\n", line.toLocal8Bit().constData());
    QuitServer(*this);
    return converted;
}

void CZoverurOzuzDlg::RunCommandLineMode()
{
    static platform::ConsolePrompts console;
    static std::unique_ptr<EchoingPrompts> echoing;
    if (nobodyCanClick()) {
        platform::setPrompts(&console);
    } else {
        echoing = std::make_unique<EchoingPrompts>(platform::prompts());
        platform::setPrompts(echoing.get());
    }

    QStringList argv = QCoreApplication::arguments();
    const bool parsed = ParseArguments(argv);
    const CommandLineArgs &args = commandLineArgs();
    if (!parsed || args.showUsage) {
        ShowCommandUsage(this, UsageText());
        endProcess(kBadCommandLine);
    }

    if (!nobodyCanClick())
        showMinimized();

    if (args.sourcePath.isEmpty())
        endProcess(kConverted);

    if (!FileIsReadable(args.sourcePath)) {
        ShowCommandUsage(this, QStringLiteral("The source file doesn't exist.\r\n"));
        endProcess(kSourceMissing);
    }

    endProcess(ConvertFromCommandLine(args.sourcePath, args.destPath) ? kConverted : kNotConverted);
}
