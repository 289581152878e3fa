#include "engine/PrintFile.h"

#include "engine/Conversion.h"
#include "platform/SystemPaths.h"

#include <QFile>

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace engine {

namespace {

std::atomic<int> printFiles{0};

QString PrintFileName(const QString &folder, int number)
{
    return folder + QStringLiteral("temp%1.ps").arg(number, 4, 10, QLatin1Char('0'));
}

Result<QString> SessionFolder(ConversionSession &session)
{
    // A folder that the run's removal took away is made again.
    if (!session.printFolder.isEmpty() && QFile::exists(session.printFolder))
        return session.printFolder;
    Result<QString> run = platform::runFolder();
    if (!run)
        return run.error();
    QByteArray folder = QFile::encodeName(*run + QStringLiteral("print-XXXXXX"));
    if (!::mkdtemp(folder.data()))
        return Failure::logOnly(QStringLiteral("No folder for the print files: %1.")
                                    .arg(QString::fromLocal8Bit(std::strerror(errno))));
    session.printFolder = QFile::decodeName(folder) + QLatin1Char('/');
    return session.printFolder;
}

} // namespace

Result<QString> TakePrintFile(ConversionSession &session)
{
    Result<QString> folder = SessionFolder(session);
    if (!folder)
        return folder.error();
    return PrintFileName(*folder, ++printFiles);
}

QString NextPrintFile(ConversionSession &session)
{
    Result<QString> folder = SessionFolder(session);
    return folder ? PrintFileName(*folder, printFiles.load() + 1) : QString();
}

} // namespace engine
