#include "ui/main/ConversionDialogue.h"

#include "base/ProductNames.h"
#include "engine/Prerequisites.h"
#include "platform/EscapedText.h"
#include "platform/Prompts.h"
#include "platform/FileLocks.h"
#include "platform/OutputFile.h"
#include "support/ShellHelpers.h"

#include <QCoreApplication>
#include <QFileInfo>

#include <atomic>

namespace {

// The context of these texts in the catalogs.
struct Dialogue {
    Q_DECLARE_TR_FUNCTIONS(ConversionDialogue)
};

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
            Ask(Dialogue::tr("To convert documents, please install the Quillset Driver.\n"
                             "If you have not downloaded it yet, you can download it free of charge from %1.\n"
                             "Do you want to download it now?")
                    .arg(engine::DriverMakerAddress()),
                Dialogue::tr("No Quillset Driver found"), platform::PromptIcon::Information);
        if (answer == platform::PromptAnswer::Yes) {
            if (Result<void> opened = webOpener.load()(engine::DriverDownloadAddress()); !opened)
                TellUser(opened.error());
        }
        return false;
    }
    if (missing == Prerequisite::VirtualPrinter) {
        Tell(Dialogue::tr("The virtual printer is not installed. Please reinstall the program."), kProduct,
             platform::PromptIcon::Information);
        return false;
    }
    return true;
}

namespace {

// The question before replacing `output`; a link says where it points, and
// that only the link goes.
QString ReplaceQuestion(const QString &output)
{
    QString text = Dialogue::tr("Do you want to replace the file %1?").arg(EscapeControls(output));
    const QFileInfo info(output);
    if (info.isSymLink())
        text += QStringLiteral("\n\n")
              + Dialogue::tr("%1 is a link to %2. The link is replaced by the PDF; %2 stays as it is.")
                    .arg(EscapeControls(output), EscapeControls(info.symLinkTarget()));
    return text;
}

} // namespace

Result<void> PrepareOutputPath(ConversionRequest &request, ReplaceAll *all)
{
    if (request.output.isEmpty())
        request.output = DefaultOutputPath(request.source, request.options);
    // Not even -r or a Yes replaces a document: two names on a command line
    // in the other order would destroy one.
    if (const QString why = ProtectedOutput(request.output, request.source); !why.isEmpty()) {
        Failure refused = Failure::logOnly(why);
        refused.kind = FailureKind::Protected;
        return refused;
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
                Tell(Dialogue::tr("Cannot write %1: %2.").arg(request.output, problem),
                     QString::fromLatin1(names::kProgramFile), platform::PromptIcon::Information);
            return Failure::logOnly(cannot);
        }
        if (request.mayAsk)
            Tell(Dialogue::tr("The file %1 that the PDF goes into is in use. Please try again later.")
                     .arg(request.output),
                 QString::fromLatin1(names::kProgramFile), platform::PromptIcon::Information);
        return Failure::logOnly(QStringLiteral("The file you are converting into is currently in use. "
                                               "Please try again later."));
    }
    case platform::OutputFileState::Free:
        break;
    }
    // The old file stays until the new PDF replaces it, so a conversion that
    // fails later loses nothing.
    if (request.replace == ReplaceRule::Replace)
        return {};
    const Failure kept = Failure::logOnly(QStringLiteral("%1 exists and was kept.").arg(request.output),
                                          FailureKind::Declined);
    if (!request.mayAsk)
        return Failure::logOnly(QStringLiteral("%1 exists and is kept; -r replaces it.").arg(request.output),
                                FailureKind::Declined);
    if (all && *all == ReplaceAll::No)
        return kept;
    if (!all || *all == ReplaceAll::Ask) {
        platform::PromptRequest question{ReplaceQuestion(request.output), kProduct, platform::PromptIcon::None,
                                         all ? platform::PromptButtons::YesNoAll : platform::PromptButtons::YesNo};
        switch (platform::prompts().show(question)) {
        case platform::PromptAnswer::YesToAll:
            *all = ReplaceAll::Yes;
            break;
        case platform::PromptAnswer::NoToAll:
            *all = ReplaceAll::No;
            return kept;
        case platform::PromptAnswer::Yes:
            break;
        default:
            return kept;
        }
    }
    request.replace = ReplaceRule::Replace;
    return {};
}
