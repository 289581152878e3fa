#pragma once

#include "ghostscript/GhostscriptLocate.h"
#include "platform/Result.h"

#include <memory>

namespace platform {
class SharedLibrary;
}

// The interpreter library, found and loaded at run time.
class GhostscriptLibrary {
public:
    GhostscriptLibrary();
    ~GhostscriptLibrary();
    GhostscriptLibrary(const GhostscriptLibrary &) = delete;
    GhostscriptLibrary &operator=(const GhostscriptLibrary &) = delete;

    // Locates the library and loads it; once loaded, later calls succeed at
    // once. When nothing is found, or the settings name a library in a place
    // others can change, the failure tells the user; a library that will not
    // load is only logged.
    Result<void> load();
    // Loads the library of `where`, which Locate() gave: no second search.
    Result<void> loadFrom(const GhostscriptLocation &where);
    // Where the library is, as load() would find it: its path is the real
    // path of one in a trusted place, or a name for the system's loader.
    static Result<GhostscriptLocation> Locate();
    // The entry point of that name in the loaded library, or nullptr.
    void *symbol(const char *name) const;

    // "GPL Ghostscript 10.00.0" as the loaded library names itself; empty
    // when it is not loaded or does not say.
    QString versionText() const;

    // Where the library was found; empty before load().
    GhostscriptLocation location;

private:
    std::unique_ptr<platform::SharedLibrary> m_loaded;
};
