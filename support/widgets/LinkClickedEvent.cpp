#include "support/widgets/LinkClickedEvent.h"

QEvent::Type LinkClickedEvent::registeredType()
{
    // A function-local static: safe whichever static initialiser asks first.
    static const QEvent::Type type = static_cast<QEvent::Type>(QEvent::registerEventType());
    return type;
}

namespace {
// Registered during start-up, before any window exists, so the number never
// depends on which module happens to ask first.
[[maybe_unused]] const QEvent::Type registeredAtStart = LinkClickedEvent::registeredType();
} // namespace

LinkClickedEvent::LinkClickedEvent(int controlId)
    : QEvent(registeredType()), m_controlId(controlId)
{
}
