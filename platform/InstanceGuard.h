#pragma once

#include <QString>

namespace platform {

// Keeps a second copy of the program from running for the same user. The
// guard is an exclusive lock that the system drops when the process ends in
// any way, so a crashed instance never blocks the next start.
class InstanceGuard {
public:
    // Tries to take the guard `name` (letters, digits, '-', '_' and '.') in
    // the user's runtime folder (platform::runtimeFolder).
    explicit InstanceGuard(const QString &name);
    // Releases the guard when it was taken.
    ~InstanceGuard();
    InstanceGuard(const InstanceGuard &) = delete;
    InstanceGuard &operator=(const InstanceGuard &) = delete;

    // True when this object holds the guard; false when another process
    // does or no guard could be set up.
    bool acquired() const { return m_handle >= 0; }
    // Why no guard could be set up (its folder or file); empty when it was
    // taken or another process holds it.
    const QString &problem() const { return m_problem; }

private:
    int m_handle = -1;
    QString m_problem;
};

} // namespace platform
