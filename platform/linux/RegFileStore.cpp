#include "platform/linux/RegFileStore.h"

#include "platform/PlatformLog.h"
#include "platform/RegistryBackend.h"
#include "platform/SystemPaths.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QSet>

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace platform {

namespace {

using regfile::Document;
using regfile::Key;

bool samePath(const QString &a, const QString &b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

// Holds an exclusive lock on "<file>.lock" for its lifetime. The data file
// itself cannot carry the lock: each change replaces it with a new file.
class FileLock {
public:
    FileLock(const QString &dataFile, std::chrono::milliseconds timeout)
    {
        const QString lockFile = dataFile + QStringLiteral(".lock");
        const QByteArray path = QFile::encodeName(lockFile);
        // Only its owner may open the lock, so no one else can hold it
        // against a writer. One made wider by an older version is narrowed.
        m_fd = ::open(path.constData(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
        if (m_fd < 0)
            return;
        struct stat st {};
        if (::fstat(m_fd, &st) == 0 && st.st_uid == ::geteuid() && (st.st_mode & 077) != 0)
            ::fchmod(m_fd, 0600);
        // A writer holds the lock for a moment; one that keeps it is stuck
        // or hostile, and the change is given up rather than waited for.
        const auto deadline = std::chrono::steady_clock::now() + timeout;
        while (::flock(m_fd, LOCK_EX | LOCK_NB) != 0) {
            const int error = errno;
            if ((error != EWOULDBLOCK && error != EINTR) || std::chrono::steady_clock::now() >= deadline) {
                m_timedOut = error == EWOULDBLOCK;
                if (m_timedOut)
                    qCWarning(lcPlatform, "The settings file %s was not changed: another program held its lock %s "
                                          "for more than %.1f s.",
                              qUtf8Printable(dataFile), qUtf8Printable(lockFile), timeout.count() / 1000.0);
                ::close(m_fd);
                m_fd = -1;
                return;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
    }
    ~FileLock()
    {
        if (m_fd >= 0)
            ::close(m_fd); // closing releases the lock
    }
    FileLock(const FileLock &) = delete;
    FileLock &operator=(const FileLock &) = delete;
    bool held() const { return m_fd >= 0; }
    // Not held because another holder kept it past the time-out.
    bool timedOut() const { return m_timedOut; }

private:
    int m_fd = -1;
    bool m_timedOut = false;
};

// The sections whose path is `full`, in file order.
std::vector<Key *> sectionsOf(Document &doc, const QString &full)
{
    std::vector<Key *> out;
    for (Key &key : doc.keys) {
        if (samePath(key.path, full))
            out.push_back(&key);
    }
    return out;
}

// Adds the missing sections of `full` and its parents below the root, as an
// export of the registry would show them. Returns the key's last section.
Key &ensureKey(Document &doc, RegRoot root, const QString &full)
{
    const QString rootName = regfile::rootName(root);
    const QStringList parts = full.mid(rootName.size() + 1).split(QLatin1Char('\\'), Qt::SkipEmptyParts);
    QString path = rootName;
    for (const QString &part : parts) {
        path += QLatin1Char('\\') + part;
        if (sectionsOf(doc, path).empty())
            doc.keys.push_back(Key{path, {}, {}});
    }
    if (sectionsOf(doc, full).empty()) // the root itself
        doc.keys.push_back(Key{full, {}, {}});
    return *sectionsOf(doc, full).back();
}

// Sets one value: in place where it is stored (the last occurrence wins, as
// on import; others are dropped), else at the end of the key's last section.
void setValue(Document &doc, RegRoot root, const QString &full, const QString &name, const RegValue &value)
{
    regfile::Value *target = nullptr;
    for (Key *key : sectionsOf(doc, full)) {
        for (regfile::Value &v : key->values) {
            if (samePath(v.name, name))
                target = &v;
        }
    }
    const QString data = regfile::formatData(value);
    if (target) {
        target->data = data;
        target->value = value;
        for (Key *key : sectionsOf(doc, full)) {
            std::erase_if(key->values, [&](const regfile::Value &v) { return &v != target && samePath(v.name, name); });
        }
        return;
    }
    ensureKey(doc, root, full).values.push_back(regfile::Value{name, data, value});
}

QString folderOf(const QString &file)
{
    return QFileInfo(file).absolutePath();
}

// Once per file and process: the store reads a file many times.
void warnTooLarge(const QString &path)
{
    static std::mutex mutex;
    static QSet<QString> told;
    std::lock_guard lock(mutex);
    if (told.contains(path))
        return;
    told.insert(path);
    qCWarning(lcPlatform, "The settings file %s is larger than 1 MB: it is not read, the defaults apply, and it is "
                          "left as it is.",
              qUtf8Printable(path));
}

} // namespace

RegFileStore::RegFileStore(PathFor pathFor)
    : m_pathFor(std::move(pathFor))
{
}

QString RegFileStore::standardPath(RegRoot root)
{
    const QString file = regfile::rootName(root) + QStringLiteral(".reg");
    if (root == RegRoot::CurrentUser)
        return userConfigFolder() + QLatin1Char('/') + file;
    return systemFolder() + QStringLiteral("/tessaline/") + file;
}

void RegFileStore::setLockTimeout(std::chrono::milliseconds timeout)
{
    m_lockTimeout = timeout.count();
}

std::chrono::milliseconds RegFileStore::lockTimeout() const
{
    return std::chrono::milliseconds(m_lockTimeout.load());
}

void RegFileStore::setBeforeReplace(std::function<bool()> hook)
{
    std::lock_guard lock(m_hookMutex);
    m_beforeReplace = std::move(hook);
}

std::optional<Document> RegFileStore::load(const QString &path)
{
    QFile file(path);
    if (!file.exists())
        return Document{};
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    // Settings are a few kilobytes; a huge file would cost memory and time
    // on every start. It is not read, so it is never replaced either.
    const QByteArray bytes = file.read(kMaxFileBytes + 1);
    if (bytes.size() > kMaxFileBytes) {
        warnTooLarge(path);
        return std::nullopt;
    }
    return regfile::parse(bytes);
}

bool RegFileStore::modify(RegRoot root, const std::function<bool(Document &)> &change)
{
    const QString path = m_pathFor(root);
    if (path.isEmpty() || !QDir().mkpath(folderOf(path))) {
        qCInfo(lcPlatform) << "no folder for the registry file" << path;
        return false;
    }
    // Once a lock has been held past the time-out, later changes of that
    // file try it once: a start-up must not wait again for every value.
    bool gaveUpBefore;
    {
        std::lock_guard guard(m_gaveUpMutex);
        gaveUpBefore = m_gaveUp.contains(path);
    }
    FileLock lock(path, gaveUpBefore ? std::chrono::milliseconds(0) : lockTimeout());
    if (!lock.held()) {
        qCInfo(lcPlatform) << "cannot lock the registry file" << path;
        if (lock.timedOut()) {
            std::lock_guard guard(m_gaveUpMutex);
            m_gaveUp.insert(path);
        }
        return false;
    }
    auto doc = load(path);
    if (!doc) {
        qCInfo(lcPlatform) << "cannot read the registry file" << path << "; it is left as it is";
        return false;
    }
    if (!change(*doc))
        return true;

    const bool existed = QFile::exists(path);
    QSaveFile out(path);
    if (!out.open(QIODevice::WriteOnly)) {
        qCInfo(lcPlatform) << "cannot write the registry file" << path << out.errorString();
        return false;
    }
    // The user's own root is private, as it is on the system it comes from.
    if (!existed && root == RegRoot::CurrentUser)
        out.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    const QByteArray bytes = regfile::serialize(*doc);
    if (out.write(bytes) != bytes.size()) {
        out.cancelWriting();
        return false;
    }
    std::function<bool()> hook;
    {
        std::lock_guard hookLock(m_hookMutex);
        hook = m_beforeReplace;
    }
    if (hook && !hook()) {
        out.cancelWriting();
        out.commit();
        return false;
    }
    return out.commit();
}

std::optional<RegValue> RegFileStore::read(RegRoot root, const QString &key, const QString &name)
{
    auto doc = load(m_pathFor(root));
    if (!doc)
        return std::nullopt;
    const QString full = regfile::fullPath(root, key);
    std::optional<RegValue> found;
    for (Key *section : sectionsOf(*doc, full)) {
        for (const regfile::Value &v : section->values) {
            if (samePath(v.name, name))
                found = v.value;
        }
    }
    return found;
}

std::vector<std::pair<QString, RegValue>> RegFileStore::values(RegRoot root, const QString &key)
{
    std::vector<std::pair<QString, RegValue>> out;
    auto doc = load(m_pathFor(root));
    if (!doc)
        return out;
    for (Key *section : sectionsOf(*doc, regfile::fullPath(root, key))) {
        for (const regfile::Value &v : section->values)
            if (v.value) // data in a form we do not read is kept in the file, not offered
                out.emplace_back(v.name, *v.value);
    }
    return out;
}

bool RegFileStore::write(RegRoot root, const QString &key,
                         const std::vector<std::pair<QString, RegValue>> &values)
{
    const QString full = regfile::fullPath(root, key);
    return modify(root, [&](Document &doc) {
        ensureKey(doc, root, full);
        for (const auto &[name, value] : values)
            setValue(doc, root, full, name, value);
        return true;
    });
}

bool RegFileStore::remove(RegRoot root, const QString &key, const QString &name)
{
    const QString full = regfile::fullPath(root, key);
    return modify(root, [&](Document &doc) {
        bool changed = false;
        for (Key *section : sectionsOf(doc, full)) {
            changed |= std::erase_if(section->values, [&](const regfile::Value &v) { return samePath(v.name, name); }) > 0;
        }
        return changed;
    });
}

bool RegFileStore::keyExists(RegRoot root, const QString &key)
{
    auto doc = load(m_pathFor(root));
    if (!doc)
        return false;
    const QString full = regfile::fullPath(root, key);
    const QString prefix = full + QLatin1Char('\\');
    for (const Key &section : doc->keys) {
        if (samePath(section.path, full) || section.path.startsWith(prefix, Qt::CaseInsensitive))
            return true;
    }
    return false;
}

bool RegFileStore::createKey(RegRoot root, const QString &key)
{
    if (keyExists(root, key))
        return true;
    const QString full = regfile::fullPath(root, key);
    return modify(root, [&](Document &doc) {
        ensureKey(doc, root, full);
        return true;
    });
}

QStringList RegFileStore::subkeys(RegRoot root, const QString &key)
{
    QStringList out;
    auto doc = load(m_pathFor(root));
    if (!doc)
        return out;
    const QString prefix = regfile::fullPath(root, key) + QLatin1Char('\\');
    for (const Key &section : doc->keys) {
        if (!section.path.startsWith(prefix, Qt::CaseInsensitive))
            continue;
        QString child = section.path.mid(prefix.size()).section(QLatin1Char('\\'), 0, 0);
        bool known = false;
        for (const QString &name : out)
            known |= samePath(name, child);
        if (!child.isEmpty() && !known)
            out << child;
    }
    return out;
}

RegistryStore &platformRegistry()
{
    static RegFileStore store;
    return store;
}

} // namespace platform
