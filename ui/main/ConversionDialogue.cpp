#include "ui/main/ConversionDialogue.h"

#include "base/ProductNames.h"
#include "engine/Prerequisites.h"
#include "platform/EscapedText.h"
#include "platform/Prompts.h"
#include "platform/FileLocks.h"
#include "platform/OutputFile.h"
#include "support/ShellHelpers.h"

#include <QFileInfo>

#include <atomic>

namespace {

std::atomic<WebAddressOpener> webOpener{&OpenWebAddress};

const QString kProduct = QString::fromLatin1(names::kProduct);

platform::PromptAnswer Ask(const QString &text, const QString &caption, platform::PromptIcon icon)
{
    return platform::prompts().show({text, caption, icon, platform::PromptButtons::YesNo});
}

void Tell(const QString &text, const QString &caption, platform::PromptIcon icon)
{
    platform::prompts().show({text, caption, icon, platform::PromptButtons::Ok});
}

} // namespace

WebAddressOpener SetWebAddressOpener(WebAddressOpener opener)
{
    return webOpener.exchange(opener ? opener : &OpenWebAddress);
}

QString ConversionLogLine(const QString &source, const QString &output, const Result<void> &result,
                          const QStringList &notes)
{
    QString line;
    if (result) {
        line = QStringLiteral("%1 was converted into %2 successfully").arg(source, output);
    } else {
        line = QStringLiteral("%1 was converted into %2, failed").arg(source, output);
        const QString reason = FailureReason(result.error());
        if (!reason.isEmpty())
            line += QStringLiteral(": ") + reason;
    }
    for (const QString &note : notes)
        line += QStringLiteral("; ") + EscapeControls(note); // a picture's name is the document's
    return line;
}

QString FailureReason(const Failure &failure)
{
    // One line: the log and the list cell show a reason, not a page.
    const QString reason = failure.logText.isEmpty() ? failure.userText : failure.logText;
    return reason.simplified();
}

void TellUser(const Failure &failure)
{
    if (!failure.userText.isEmpty())
        Tell(failure.userText, failure.caption.isEmpty() ? kProduct : failure.caption, failure.icon);
}

bool CheckPrerequisites()
{
    const std::optional<Prerequisite> missing = MissingPrerequisite();
    if (missing == Prerequisite::Ghostscript) {
        const auto answer =
            Ask(QStringLiteral("In order to complete the conversion, please install the Quillset Driver. \n"
                               "If you have not download it, you can download it free from ")
                    + engine::DriverMakerAddress() + QStringLiteral(". \nDo you want to download it now?"),
                QStringLiteral("No Quillset Driver found"), platform::PromptIcon::Information);
        if (answer == platform::PromptAnswer::Yes) {
            if (Result<void> opened = webOpener.load()(engine::DriverDownloadAddress()); !opened)
                TellUser(opened.error());
        }
        return false;
    }
    if (missing == Prerequisite::VirtualPrinter) {
        Tell(QStringLiteral("You still have not installed a virtual printer, you need reinstall the program!"),
             kProduct, platform::PromptIcon::Information);
        return false;
    }
    return true;
}

namespace {

// The question before replacing `output`; a link says where it points, and
// that only the link goes.
QString ReplaceQuestion(const QString &output)
{
    QString text = QStringLiteral("Do you want to replace the file: %1").arg(EscapeControls(output));
    const QFileInfo info(output);
    if (info.isSymLink())
        text += QStringLiteral("\n\n%1 is a link to %2. The link is replaced by the PDF; %2 stays as it is.")
                    .arg(EscapeControls(output), EscapeControls(info.symLinkTarget()));
    return text;
}

} // namespace

Result<void> PrepareOutputPath(ConversionRequest &request, bool *protectedFile)
{
    if (protectedFile)
        *protectedFile = false;
    if (request.output.isEmpty())
        request.output = DefaultOutputPath(request.source, request.options);
    // Not even -r or a Yes replaces a document: two names on a command line
    // in the other order would destroy one.
    if (const QString why = ProtectedOutput(request.output, request.source); !why.isEmpty()) {
        if (protectedFile)
            *protectedFile = true;
        return Failure::logOnly(why);
    }
    switch (platform::ProbeOutputFile(request.output)) {
    case platform::OutputFileState::Absent:
        // A file that appears meanwhile is not overwritten either.
        request.replace = ReplaceRule::Keep;
        return {};
    case platform::OutputFileState::InUse: {
        // A file that cannot be written because its folder cannot is not in use.
        if (const QString problem = platform::OutputFolderProblem(request.output); !problem.isEmpty()) {
            const QString cannot = QStringLiteral("Cannot write %1: %2.").arg(request.output, problem);
            if (request.mayAsk)
                Tell(cannot, QString::fromLatin1(names::kProgramFile), platform::PromptIcon::Information);
            return Failure::logOnly(cannot);
        }
        const QString inUse =
            QStringLiteral("The file you are converting into is currently in use. Please try again later.");
        if (request.mayAsk)
            Tell(inUse, QString::fromLatin1(names::kProgramFile), platform::PromptIcon::Information);
        return Failure::logOnly(inUse);
    }
    case platform::OutputFileState::Free:
        break;
    }
    // The old file stays until the new PDF replaces it, so a conversion that
    // fails later loses nothing.
    if (request.replace == ReplaceRule::Replace)
        return {};
    if (!request.mayAsk)
        return Failure::logOnly(QStringLiteral("%1 exists and is kept; -r replaces it.").arg(request.output));
    if (Ask(ReplaceQuestion(request.output), kProduct, platform::PromptIcon::None) != platform::PromptAnswer::Yes)
        return Failure::logOnly(QStringLiteral("%1 exists and was kept.").arg(request.output));
    request.replace = ReplaceRule::Replace;
    return {};
}
