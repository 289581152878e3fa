#include "platform/Registry.h"

#include "platform/RegistryBackend.h"

#include <atomic>

namespace platform {

namespace {
std::atomic<RegistryStore *> installed{nullptr};
} // namespace

RegistryStore &registry()
{
    RegistryStore *store = installed.load();
    return store ? *store : platformRegistry();
}

RegistryStore *setRegistry(RegistryStore *store)
{
    return installed.exchange(store);
}

} // namespace platform
