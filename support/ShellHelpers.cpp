#include "support/ShellHelpers.h"

#include "platform/Registry.h"
#include "platform/SystemPaths.h"
#include "support/BrowserCommand.h"
#include "support/SupportLog.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryFile>
#include <QUrl>

namespace {

const QChar kSeparator = QDir::separator();

} // namespace

QString ProgramFolder()
{
    QString path = platform::executablePath();
    int cut = std::max(path.lastIndexOf(QLatin1Char('/')), path.lastIndexOf(kSeparator));
    if (cut < 0)
        return {};
    // The root itself stays a separator rather than becoming empty.
    if (cut == 0)
        return path.left(1);
    return path.left(cut);
}

QString WithTrailingSeparator(const QString &path)
{
    if (path.endsWith(kSeparator))
        return path;
    return path + kSeparator;
}

QString TempFolder()
{
    return platform::runFolder().valueOr(QString());
}

QString SystemFolder()
{
    return platform::systemFolder();
}

QString SpecialFolderPath(SpecialFolder folder)
{
    switch (folder) {
    case SpecialFolder::Documents: {
        QString path = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
        return path.isEmpty() ? QString() : WithTrailingSeparator(QDir::toNativeSeparators(path));
    }
    }
    return {};
}

bool FileIsReadable(const QString &path)
{
    QFileInfo info(path);
    if (path.isEmpty() || info.isDir())
        return false;
    QFile file(path);
    return file.open(QIODevice::ReadOnly);
}

bool FolderIsWritable(const QString &folder)
{
    if (folder.isEmpty() || !QFileInfo(folder).isDir())
        return false;
    // The temporary file is removed when it goes out of scope.
    QTemporaryFile probe(WithTrailingSeparator(folder) + QStringLiteral("tmpXXXXXX"));
    return probe.open();
}

bool IsDocumentFile(const QString &path)
{
    QString name = path.mid(path.lastIndexOf(kSeparator) + 1);
    int dot = name.lastIndexOf(QLatin1Char('.'));
    if (dot < 0)
        return false;
    return name.mid(dot).compare(QLatin1String(".pub"), Qt::CaseInsensitive) == 0;
}

QString FindHelpPage(const QString &page)
{
    const QString program = ProgramFolder();
    QStringList folders = {
        program + QStringLiteral("/../share/tessaline/help"), // installed
        program + QStringLiteral("/../help"),                 // build tree
    };
#ifdef TESSALINE_HELP_SOURCE_DIR
    folders << QStringLiteral(TESSALINE_HELP_SOURCE_DIR);     // source beside a build
#endif
    for (const QString &folder : folders) {
        QFileInfo info(folder + QLatin1Char('/') + page);
        if (info.isFile())
            return info.canonicalFilePath();
    }
    return {};
}

StartResult StartProgram(const QStringList &arguments)
{
    if (arguments.isEmpty() || arguments.first().isEmpty())
        return StartResult::NoProgram;
    // The program outlives the run: it gets the user's TMPDIR, not ours.
    QProcess process;
    process.setProgram(arguments.first());
    process.setArguments(arguments.mid(1));
    process.setEnvironment(platform::environmentForPrograms());
    if (process.startDetached())
        return StartResult::Started;
    qCInfo(lcSupport) << "cannot start" << arguments.first();
    return StartResult::CannotStart;
}

Result<void> OpenWebAddress(const QString &url)
{
    if (platform::openWithDesktop(url, true))
        return {};
    auto command = platform::registry().read(platform::RegRoot::ClassesRoot,
                                             QStringLiteral("http\\shell\\open\\command"), QString());
    QString browser;
    if (command && command->type == platform::RegType::Text)
        browser = BrowserProgramFromCommand(command->text);
    if (browser.isEmpty()) {
        return Failure{QCoreApplication::translate("ShellHelpers",
                                                   "No program could open the address. Please type \"%1\" into "
                                                   "the address bar of a web browser and press Enter.")
                           .arg(url),
                       QStringLiteral("Nothing opens %1.").arg(url), QString(), platform::PromptIcon::Question};
    }
    StartProgram({browser, url});
    return {};
}
