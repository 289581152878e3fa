#include "platform/automation/RemoteObject.h"

namespace platform {

namespace {

std::u16string toWireText(const QString &s)
{
    return std::u16string(reinterpret_cast<const char16_t *>(s.utf16()), static_cast<std::size_t>(s.size()));
}

QString fromWireText(const std::u16string &s)
{
    return QString::fromUtf16(s.data(), static_cast<qsizetype>(s.size()));
}

DispatchError fromWireError(const wire::Error &e)
{
    DispatchError out;
    out.hresult = e.hresult;
    out.source = fromWireText(e.source);
    out.description = fromWireText(e.description);
    out.helpContext = e.helpContext;
    return out;
}

// An object argument must belong to the same server: ids mean nothing elsewhere.
bool toWire(const Variant &v, const ServerConnection *connection, wire::Value &out)
{
    switch (v.type) {
    case Variant::Type::Empty: out = wire::Value::empty(); return true;
    case Variant::Type::I4: out = wire::Value::fromInt(v.i4); return true;
    case Variant::Type::Bool: out = wire::Value::fromBool(v.b); return true;
    case Variant::Type::BStr: out = wire::Value::fromText(toWireText(v.str)); return true;
    case Variant::Type::Object: {
        auto *remote = dynamic_cast<RemoteObject *>(v.object.get());
        if (!remote || remote->connection().get() != connection) return false;
        out = wire::Value::fromObject(remote->objectId());
        return true;
    }
    }
    return false;
}

} // namespace

RemoteObject::RemoteObject(std::shared_ptr<ServerConnection> connection, uint32_t objectId)
    : m_connection(std::move(connection)), m_objectId(objectId)
{
}

RemoteObject::~RemoteObject()
{
    // The application object lives as long as the server.
    if (m_objectId != wire::kApplicationId && m_connection->alive())
        m_connection->release(m_objectId);
}

DispatchResult<Variant> RemoteObject::Invoke(int32_t dispatchId, InvokeKind kind, const std::vector<Variant> &args)
{
    wire::Request request;
    request.op = wire::Op::Invoke;
    request.objectId = m_objectId;
    request.dispatchId = dispatchId;
    request.kind = static_cast<wire::Kind>(kind);
    for (const Variant &a : args) {
        wire::Value v;
        if (!toWire(a, m_connection.get(), v)) {
            DispatchError error = transportError(QStringLiteral("An object of another server cannot be passed."));
            error.hresult = wire::E_TypeMismatch;
            return error;
        }
        request.args.push_back(std::move(v));
    }
    wire::Response response;
    DispatchError error;
    if (!m_connection->call(std::move(request), response, &error)) return error;
    if (!response.ok) return fromWireError(response.error);
    Variant r;
    const wire::Value &v = response.result;
    switch (v.type) {
    case wire::Type::Empty: break;
    case wire::Type::I4: r = Variant::fromInt(v.i4); break;
    case wire::Type::Bool: r = Variant::fromBool(v.b); break;
    case wire::Type::BStr: r = Variant::fromText(fromWireText(v.str)); break;
    case wire::Type::Object:
        // The object is released on the server when its last reference here goes.
        r.type = Variant::Type::Object;
        r.object = std::make_shared<RemoteObject>(m_connection, v.object);
        break;
    }
    return r;
}

} // namespace platform
