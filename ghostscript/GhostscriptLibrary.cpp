#include "ghostscript/GhostscriptLibrary.h"

#include "base/ProductNames.h"
#include "ghostscript/GhostscriptLog.h"
#include "platform/SharedLibrary.h"
#include "platform/TrustedPath.h"

GhostscriptLibrary::GhostscriptLibrary() = default;

GhostscriptLibrary::~GhostscriptLibrary() = default;

Result<GhostscriptLocation> GhostscriptLibrary::Locate()
{
    std::optional<GhostscriptLocation> found = LocateGhostscript();
    if (!found)
        return Failure{QStringLiteral("LoadModule failed."), QStringLiteral("Ghostscript was not found."),
                       QString::fromLatin1(names::kProgram), platform::PromptIcon::Exclamation};
    GhostscriptLocation where = *found;
    // A path from the settings is code that runs as whoever converts, root
    // included. A bare name is left to the loader's own trusted folders.
    if (where.fromSettings && where.libraryPath.contains(QLatin1Char('/'))) {
        Result<QString> trusted = platform::TrustedPath(where.libraryPath, QStringLiteral("The Ghostscript library"));
        if (!trusted) {
            qCWarning(lcGs, "%s", qUtf8Printable(trusted.error().logText));
            return trusted.error();
        }
        where.libraryPath = *trusted;
    }
    return where;
}

Result<void> GhostscriptLibrary::load()
{
    if (m_loaded)
        return {};
    Result<GhostscriptLocation> where = Locate();
    if (!where)
        return where.error();
    return loadFrom(*where);
}

Result<void> GhostscriptLibrary::loadFrom(const GhostscriptLocation &where)
{
    if (m_loaded)
        return {};
    location = where;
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

QString GhostscriptLibrary::versionText() const
{
    // gsapi_revision_t of iapi.h.
    struct Revision {
        const char *product;
        const char *copyright;
        long revision;
        long revisionDate;
    };
    using RevisionCall = int (*)(Revision *, int);
    const auto call = reinterpret_cast<RevisionCall>(symbol("gsapi_revision"));
    Revision revision {};
    if (!call || call(&revision, int(sizeof revision)) != 0 || !revision.product)
        return {};
    // 10021 is 10.02.1, 952 is 9.52.
    const long r = revision.revision;
    const QString number = r >= 10000 ? QStringLiteral("%1.%2.%3").arg(r / 1000).arg(r / 10 % 100, 2, 10, QLatin1Char('0')).arg(r % 10)
                                      : QStringLiteral("%1.%2").arg(r / 100).arg(r % 100, 2, 10, QLatin1Char('0'));
    return QString::fromLatin1(revision.product) + u' ' + number;
}
