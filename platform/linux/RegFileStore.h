#pragma once

#include "platform/Registry.h"
#include "platform/linux/RegFileFormat.h"

#include <QSet>
#include <QString>

#include <atomic>
#include <chrono>
#include <functional>
#include <mutex>

namespace platform {

// The registry kept as one regedit-format text file per root. Every change
// reads the file afresh under an exclusive lock on "<file>.lock", applies
// itself and replaces the file with a complete new one (temporary file, then
// rename), so readers always see a whole file and concurrent writers in other
// processes lose nothing. A file that exists but cannot be read, or is larger
// than kMaxFileBytes, is never replaced. A lock held longer than the lock
// time-out makes the change fail rather than wait.
class RegFileStore : public RegistryStore {
public:
    using PathFor = std::function<QString(RegRoot)>;

    // The largest file that is read: settings take a few kilobytes.
    static constexpr qint64 kMaxFileBytes = 1024 * 1024;

    // `pathFor` names the file of each root; it is asked on every call, so
    // the files follow the environment. The default gives the standard places.
    explicit RegFileStore(PathFor pathFor = &RegFileStore::standardPath);

    // $XDG_CONFIG_HOME/tessaline/HKEY_CURRENT_USER.reg for the user;
    // <system folder>/tessaline/<ROOT>.reg for the machine-wide roots.
    static QString standardPath(RegRoot root);

    // For tests: runs after the new file is written and before it replaces
    // the old one. Returning false abandons the change, as a crash there would.
    void setBeforeReplace(std::function<bool()> hook);
    // How long a change waits for another writer's lock (10 s by default;
    // after one time-out, later changes of that file do not wait).
    void setLockTimeout(std::chrono::milliseconds timeout);
    std::chrono::milliseconds lockTimeout() const;

    std::optional<RegValue> read(RegRoot root, const QString &key, const QString &name) override;
    bool write(RegRoot root, const QString &key,
               const std::vector<std::pair<QString, RegValue>> &values) override;
    bool remove(RegRoot root, const QString &key, const QString &name) override;
    bool keyExists(RegRoot root, const QString &key) override;
    bool createKey(RegRoot root, const QString &key) override;
    QStringList subkeys(RegRoot root, const QString &key) override;
    std::vector<std::pair<QString, RegValue>> values(RegRoot root, const QString &key) override;

    using RegistryStore::write;

private:
    // The current document of a root; an unreadable file gives nullopt.
    std::optional<regfile::Document> load(const QString &path);
    // Locks the root's file, applies `change` to its document and replaces
    // the file when `change` returns true.
    bool modify(RegRoot root, const std::function<bool(regfile::Document &)> &change);

    PathFor m_pathFor;
    std::function<bool()> m_beforeReplace;
    std::mutex m_hookMutex;
    std::atomic<long long> m_lockTimeout{10000};
    // Files whose lock was held past the time-out: tried once from then on.
    QSet<QString> m_gaveUp;
    std::mutex m_gaveUpMutex;
};

} // namespace platform
