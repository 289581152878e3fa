#include "ghostscript/GhostscriptLibrary.h"

#include "base/ProductNames.h"
#include "ghostscript/GhostscriptLog.h"
#include "platform/SharedLibrary.h"
#include "platform/TrustedPath.h"

GhostscriptLibrary::GhostscriptLibrary() = default;

GhostscriptLibrary::~GhostscriptLibrary() = default;

Result<void> GhostscriptLibrary::load()
{
    if (m_loaded)
        return {};
    std::optional<GhostscriptLocation> found = LocateGhostscript();
    if (!found)
        return Failure{QStringLiteral("LoadModule failed."), QStringLiteral("Ghostscript was not found."),
                       QString::fromLatin1(names::kProgram), platform::PromptIcon::Exclamation};
    location = *found;
    QString library = location.libraryPath;
    // A path from the settings is code that runs as whoever converts, root
    // included. A bare name is left to the loader's own trusted folders.
    if (location.fromSettings && library.contains(QLatin1Char('/'))) {
        Result<QString> trusted = platform::TrustedPath(library, QStringLiteral("The Ghostscript library"));
        if (!trusted) {
            qCWarning(lcGs, "%s", qUtf8Printable(trusted.error().logText));
            return trusted.error();
        }
        library = *trusted;
    }
    auto loaded = platform::SharedLibrary::load(library);
    if (!loaded) {
        qCWarning(lcGs) << loaded.error().logText;
        return loaded.error();
    }
    m_loaded = std::move(*loaded);
    return {};
}

void *GhostscriptLibrary::symbol(const char *name) const
{
    return m_loaded ? m_loaded->symbol(name) : nullptr;
}
