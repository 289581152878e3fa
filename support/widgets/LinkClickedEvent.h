#pragma once

#include <QEvent>

// The notification a hyperlink sends to its parent when it is clicked, the
// counterpart of the registered window message "WM_XHYPERLINK_CLICKED". Its
// event type is registered once per process, at start-up, so that every
// module compares against the same number.
class LinkClickedEvent : public QEvent {
public:
    // The name the notification is known by.
    static constexpr const char *kName = "WM_XHYPERLINK_CLICKED";

    // The process-wide event type, the same on every call.
    static QEvent::Type registeredType();

    // `controlId` is the clicked link's control id.
    explicit LinkClickedEvent(int controlId);

    // The clicked link's control id.
    int controlId() const { return m_controlId; }

private:
    int m_controlId;
};
