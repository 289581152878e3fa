#include "engine/Conversion.h"

#include "app/CommandLineArgs.h"
#include "options/ConversionOptions.h"
#include "platform/Prompts.h"
#include "platform/automation/FileLocks.h"

#include <QDir>
#include <QFileInfo>

QString MakeOutputPath(const QString &source, const QString &folder, const QString &extension)
{
    const QChar separator = QDir::separator();
    const int cut = source.lastIndexOf(separator) + 1;
    QString name = source.mid(cut);
    // The extension is the last dot part of the file name.
    if (const int dot = name.lastIndexOf(QLatin1Char('.')); dot >= 0) name.truncate(dot);
    if (!folder.isEmpty()) {
        QString out = folder;
        if (!out.endsWith(separator)) out += separator;
        return out + name + extension;
    }
    return source.left(cut) + name + extension;
}

bool PrepareOutputPath(QString &output, const QString &source, ConversionOwner &)
{
    if (output.isEmpty()) {
        const ConversionOptions &options = Options();
        output = MakeOutputPath(source, options.nFolder == 1 ? options.strFolder : QString(),
                                QStringLiteral(".pdf"));
    }
    switch (platform::ProbeOutputFile(output)) {
    case platform::OutputFileState::Absent:
        return true;
    case platform::OutputFileState::InUse:
        if (!commandLineMode) {
            platform::prompts().show(
                {QStringLiteral("The file you are converting into is currently in use. Please try again later."),
                 QStringLiteral("tessal.exe"), platform::PromptIcon::Information, platform::PromptButtons::Ok});
        }
        return false;
    case platform::OutputFileState::Free:
        break;
    }
    // The old file stays until the new PDF replaces it, so a conversion that
    // fails later loses nothing.
    if (commandLineArgs().overwrite) return true;
    if (commandLineMode) return false;
    const auto answer = platform::prompts().show(
        {QStringLiteral("Do you want to replace the file: %1").arg(output), QStringLiteral("Tessaline"),
         platform::PromptIcon::None, platform::PromptButtons::YesNo});
    return answer == platform::PromptAnswer::Yes;
}
