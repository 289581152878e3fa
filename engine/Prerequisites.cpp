#include "engine/Prerequisites.h"

#include "base/ProductNames.h"
#include "engine/Conversion.h"
#include "engine/EngineLog.h"
#include "engine/PublisherCalls.h"
#include "engine/Trace.h"
#include "ghostscript/GhostscriptLocate.h"
#include "platform/Printers.h"
#include "platform/Registry.h"

namespace engine {

namespace {

QString machineText(const QString &name, const QString &fallback)
{
    auto v = platform::registry().read(platform::RegRoot::LocalMachine, QString::fromLatin1(names::kMachineSettingsKey),
                                       name);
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

} // namespace engine

bool IsPrinterInstalled(const QString &name)
{
    const QStringList printers = platform::InstalledPrinters();
    for (const QString &printer : printers)
        if (printer.compare(name, Qt::CaseInsensitive) == 0) return true;
    return false;
}

std::optional<Prerequisite> MissingPrerequisite()
{
    if (!LocateGhostscript()) {
        qCInfo(lcEngine) << "no Ghostscript found";
        return Prerequisite::Ghostscript;
    }
    if (!IsPrinterInstalled(QString::fromLatin1(names::kPrinter))) {
        qCInfo(lcEngine) << "the virtual printer is not installed";
        return Prerequisite::VirtualPrinter;
    }
    return std::nullopt;
}

Result<void> StartServer(ConversionOwner &owner)
{
    // Nothing to initialise per thread here: the server is a child process.
    engine::TraceStage("server");
    auto application = platform::CreateObject(QString::fromLatin1(names::kPublisherProgId), &owner.m_stopRequested);
    engine::TraceStage("ready");
    if (!application) {
        qCInfo(lcEngine) << "Publisher server not started:" << application.error().description;
        // A server refused for where it lies is the user's to mend.
        if (application.error().hresult == platform::kServerNotTrusted)
            return Failure{application.error().description, application.error().description,
                           QString::fromLatin1(names::kProduct), platform::PromptIcon::Exclamation};
        return Failure::logOnly(application.error().description);
    }
    owner.m_application = std::move(*application);
    return {};
}

void ShutDownServer(ConversionOwner &owner)
{
    // The document and pages go first, while the server still answers.
    owner.m_pages.reset();
    owner.m_document.reset();
    if (owner.m_application) {
        if (auto quit = publisher::QuitServer(*owner.m_application); !quit)
            qCInfo(lcEngine) << "QuitServer failed:" << quit.error().description;
    }
    // Dropping the last reference closes the pipes and reaps the process.
    owner.m_application.reset();
}
