#include "ui/main/ConversionDialogue.h"

#include "app/CommandLineArgs.h"
#include "base/ProductNames.h"
#include "engine/Conversion.h"
#include "engine/Prerequisites.h"
#include "platform/EscapedText.h"
#include "platform/Prompts.h"
#include "platform/FileLocks.h"
#include "support/ShellHelpers.h"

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

void TellUser(const Failure &failure)
{
    if (!failure.userText.isEmpty())
        Tell(failure.userText, failure.caption.isEmpty() ? kProduct : failure.caption, failure.icon);
}

bool CheckPrerequisites(ConversionOwner &owner)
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
    const Result<void> started = StartServer(owner);
    if (!started)
        TellUser(started.error());
    return started.ok();
}

bool PrepareOutputPath(QString &output, const QString &source)
{
    if (output.isEmpty())
        output = DefaultOutputPath(source);
    switch (platform::ProbeOutputFile(output)) {
    case platform::OutputFileState::Absent:
        return true;
    case platform::OutputFileState::InUse:
        if (!commandLineMode) {
            Tell(QStringLiteral("The file you are converting into is currently in use. Please try again later."),
                 QString::fromLatin1(names::kProgramFile), platform::PromptIcon::Information);
        }
        return false;
    case platform::OutputFileState::Free:
        break;
    }
    // The old file stays until the new PDF replaces it, so a conversion that
    // fails later loses nothing.
    if (commandLineArgs().overwrite) return true;
    if (commandLineMode) return false;
    return Ask(QStringLiteral("Do you want to replace the file: %1").arg(EscapeControls(output)), kProduct,
               platform::PromptIcon::None) == platform::PromptAnswer::Yes;
}
