#include "ghostscript/GhostscriptLibrary.h"

#include "base/ProductNames.h"
#include "ghostscript/GhostscriptLog.h"
#include "platform/SharedLibrary.h"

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
    auto loaded = platform::SharedLibrary::load(location.libraryPath);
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
