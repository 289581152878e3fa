#pragma once

#include "platform/Result.h"

#include <QString>

#include <memory>
#include <optional>

namespace platform {

// A library loaded at run time. It stays mapped until the process ends, even
// after this object goes, so a library loaded again later costs nothing.
class SharedLibrary {
public:
    // Loads `path`: a full path, or a name the system's loader looks up. The
    // failure's log text carries the loader's reason.
    static Result<std::unique_ptr<SharedLibrary>> load(const QString &path);
    ~SharedLibrary();
    SharedLibrary(const SharedLibrary &) = delete;
    SharedLibrary &operator=(const SharedLibrary &) = delete;

    // The entry point of that name, or nullptr.
    void *symbol(const char *name) const;

private:
    explicit SharedLibrary(void *handle) : m_handle(handle) {}
    void *m_handle;
};

// The full path of the library that the system's loader finds under `name`
// ("libgs.so.10"), or nullopt when it finds none. Nothing stays loaded.
std::optional<QString> FindSystemLibrary(const QString &name);

} // namespace platform
