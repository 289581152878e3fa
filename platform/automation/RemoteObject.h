#pragma once

#include "platform/Automation.h"
#include "platform/automation/ServerConnection.h"

#include <memory>

namespace platform {

// An object that lives in a server process, reached through its connection.
// The connection (and so the process) lives as long as any of its objects.
class RemoteObject : public Dispatch {
public:
    RemoteObject(std::shared_ptr<ServerConnection> connection, uint32_t objectId);
    // Tells the server that the object is no longer referenced.
    ~RemoteObject() override;

    DispatchResult<Variant> Invoke(int32_t dispatchId, InvokeKind kind, const std::vector<Variant> &args) override;

    // The server's id of this object.
    uint32_t objectId() const { return m_objectId; }
    // The connection the object belongs to.
    const std::shared_ptr<ServerConnection> &connection() const { return m_connection; }

private:
    std::shared_ptr<ServerConnection> m_connection;
    uint32_t m_objectId;
};

} // namespace platform
