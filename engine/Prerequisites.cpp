#include "engine/Prerequisites.h"

#include "engine/Conversion.h"
#include "engine/EngineLog.h"
#include "engine/PublisherCalls.h"
#include "engine/Trace.h"
#include "ghostscript/GhostscriptInstance.h"
#include "platform/Printers.h"
#include "platform/Prompts.h"
#include "platform/Registry.h"
#include "support/ShellHelpers.h"

#include <atomic>

namespace engine {

namespace {

const QString kSettingsKey = QStringLiteral("Software\\Corvanta\\vellumkit");
std::atomic<WebAddressOpener> webOpener{&OpenWebAddress};

QString machineText(const QString &name, const QString &fallback)
{
    auto v = platform::registry().read(platform::RegRoot::LocalMachine, kSettingsKey, name);
    return v && v->type == platform::RegType::Text && !v->text.isEmpty() ? v->text : fallback;
}

} // namespace

QString DriverMakerAddress()
{
    return machineText(QStringLiteral("DriverMakerUrl"), QStringLiteral("https://www.corvanta.com"));
}

QString DriverDownloadAddress()
{
    return machineText(QStringLiteral("DriverDownloadUrl"),
                       QStringLiteral("https://www.corvanta.com/quillset/download"));
}

WebAddressOpener SetWebAddressOpener(WebAddressOpener opener)
{
    return webOpener.exchange(opener ? opener : &OpenWebAddress);
}

} // namespace engine

bool IsPrinterInstalled(const QString &name)
{
    const QStringList printers = platform::InstalledPrinters();
    for (const QString &printer : printers)
        if (printer.compare(name, Qt::CaseInsensitive) == 0) return true;
    return false;
}

bool CheckPrerequisites(ConversionOwner &owner)
{
    QString dllPath, libPath;
    if (!LocateGhostscript(dllPath, libPath)) {
        const auto answer = platform::prompts().show(
            {QStringLiteral("In order to complete the conversion, please install the Quillset Driver. \n"
                            "If you have not download it, you can download it free from ") +
                 engine::DriverMakerAddress() + QStringLiteral(". \nDo you want to download it now?"),
             QStringLiteral("No Quillset Driver found"), platform::PromptIcon::Information,
             platform::PromptButtons::YesNo});
        if (answer == platform::PromptAnswer::Yes) engine::webOpener.load()(engine::DriverDownloadAddress());
        return false;
    }
    if (!IsPrinterInstalled(QStringLiteral("Inkwell"))) {
        platform::prompts().show(
            {QStringLiteral("You still have not installed a virtual printer, you need reinstall the program!"),
             QStringLiteral("Tessaline"), platform::PromptIcon::Information, platform::PromptButtons::Ok});
        return false;
    }
    // Nothing to initialise per thread here: the server is a child process.
    engine::TraceStage("server");
    platform::DispatchError error;
    owner.m_application =
        platform::CreateObject(QStringLiteral("Publisher.Application"), &error, &owner.m_stopRequested);
    engine::TraceStage("ready");
    if (!owner.m_application) {
        qCInfo(lcEngine) << "Publisher server not started:" << error.description;
        return false;
    }
    return true;
}

void ShutDownServer(ConversionOwner &owner)
{
    // The document and pages go first, while the server still answers.
    owner.m_pages.reset();
    owner.m_document.reset();
    if (owner.m_application) {
        platform::DispatchError error;
        if (!publisher::QuitServer(*owner.m_application, &error))
            qCInfo(lcEngine) << "QuitServer failed:" << error.description;
    }
    // Dropping the last reference closes the pipes and reaps the process.
    owner.m_application.reset();
}
