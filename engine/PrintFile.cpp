#include "engine/PrintFile.h"

#include "platform/SystemPaths.h"

#include <atomic>

namespace engine {

namespace {

std::atomic<int> printFiles{0};

QString PrintFileName(const QString &folder, int number)
{
    return folder + QStringLiteral("temp%1.ps").arg(number, 4, 10, QLatin1Char('0'));
}

} // namespace

Result<QString> TakePrintFile()
{
    Result<QString> folder = platform::runFolder();
    if (!folder)
        return folder.error();
    return PrintFileName(*folder, ++printFiles);
}

QString NextPrintFile()
{
    Result<QString> folder = platform::runFolder();
    return folder ? PrintFileName(*folder, printFiles.load() + 1) : QString();
}

} // namespace engine
