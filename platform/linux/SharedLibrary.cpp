/*
 * Wraps the dynamic loader: a loaded library is owned through its handle and asked for symbols,
 * while a separate lookup only reports where a name resolves.
 */
#include "platform/SharedLibrary.h"

#include <QFile>

#include <dlfcn.h>
#include <link.h>

namespace platform {

Result<std::unique_ptr<SharedLibrary>> SharedLibrary::load(const QString &path)
{
    // RTLD_NOW makes unresolved functions fail here, not at first call; RTLD_NODELETE keeps
    // addresses from symbol() mapped after the destructor's dlclose.
    void *handle = dlopen(QFile::encodeName(path).constData(), RTLD_NOW | RTLD_LOCAL | RTLD_NODELETE);
    if (!handle)
        return Failure::logOnly(QStringLiteral("cannot load %1: %2").arg(path, QString::fromLocal8Bit(dlerror())));
    return std::unique_ptr<SharedLibrary>(new SharedLibrary(handle));
}

SharedLibrary::~SharedLibrary()
{
    dlclose(m_handle);
}

void *SharedLibrary::symbol(const char *name) const
{
    return dlsym(m_handle, name);
}

std::optional<QString> FindSystemLibrary(const QString &name)
{
    void *handle = dlopen(QFile::encodeName(name).constData(), RTLD_LAZY | RTLD_LOCAL);
    if (!handle)
        return std::nullopt;
    // The full path reads better in logs than the loader name.
    QString found = name;
    link_map *map = nullptr;
    if (dlinfo(handle, RTLD_DI_LINKMAP, &map) == 0 && map && map->l_name && *map->l_name)
        found = QFile::decodeName(map->l_name);
    // The path is copied out first, since the link map may go with the handle.
    dlclose(handle);
    return found;
}

} // namespace platform
