#include "platform/DataProtection.h"

#include "platform/PlatformLog.h"
#include "platform/SystemPaths.h"

#include <QDir>
#include <QFile>

#include <sodium.h>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

namespace {

// Holds the key in memory that sodium keeps out of swap and wipes on release.
class Key {
public:
    Key() : m_bytes(static_cast<unsigned char *>(sodium_malloc(crypto_secretbox_KEYBYTES))) {}
    ~Key() { sodium_free(m_bytes); }
    Key(const Key &) = delete;
    Key &operator=(const Key &) = delete;
    unsigned char *data() const { return m_bytes; }
    bool valid() const { return m_bytes != nullptr; }

private:
    unsigned char *m_bytes;
};

bool initialised()
{
    static const bool ok = sodium_init() >= 0;
    return ok;
}

bool readAll(int fd, unsigned char *out, size_t size)
{
    size_t done = 0;
    while (done < size) {
        ssize_t n = ::read(fd, out + done, size - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        done += size_t(n);
    }
    return true;
}

// Loads the key file into `key`. False when it is missing, not a plain file
// of ours, readable by others, or of the wrong size.
bool loadKey(Key &key)
{
    QByteArray path = QFile::encodeName(protectionKeyPath());
    int fd = ::open(path.constData(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0)
        return false;
    struct stat st;
    bool ok = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == ::geteuid();
    if (ok && (st.st_mode & 077) != 0) {
        qCWarning(lcPlatform, "The key file %s can be read by others and is not used.", path.constData());
        ok = false;
    }
    ok = ok && st.st_size == off_t(crypto_secretbox_KEYBYTES) && readAll(fd, key.data(), crypto_secretbox_KEYBYTES);
    ::close(fd);
    return ok;
}

// Writes a new random key. It is written to a private temporary file and
// then linked into place, so a concurrent first use in another process never
// sees half a key, and whichever link comes first wins.
bool createKey()
{
    const QString folder = userConfigFolder();
    if (!QDir().mkpath(folder))
        return false;
    QByteArray path = QFile::encodeName(protectionKeyPath());
    QByteArray temp = path + ".XXXXXX";
    int fd = ::mkostemp(temp.data(), O_CLOEXEC); // mode 0600
    if (fd < 0)
        return false;
    Key fresh;
    bool ok = fresh.valid();
    if (ok) {
        randombytes_buf(fresh.data(), crypto_secretbox_KEYBYTES);
        ok = ::write(fd, fresh.data(), crypto_secretbox_KEYBYTES) == ssize_t(crypto_secretbox_KEYBYTES)
             && ::fsync(fd) == 0;
    }
    ::close(fd);
    ok = ok && (::link(temp.constData(), path.constData()) == 0 || errno == EEXIST);
    ::unlink(temp.constData());
    return ok;
}

} // namespace

QString protectionKeyPath()
{
    return userConfigFolder() + QStringLiteral("/password.key");
}

std::optional<QByteArray> protectData(const QByteArray &plain)
{
    if (!initialised())
        return std::nullopt;
    Key key;
    if (!key.valid())
        return std::nullopt;
    if (!loadKey(key)) {
        // Only a missing key is made anew; a refused one stays for the user to mend.
        if (QFile::exists(protectionKeyPath()) || !createKey() || !loadKey(key))
            return std::nullopt;
    }
    QByteArray blob(crypto_secretbox_NONCEBYTES + crypto_secretbox_MACBYTES + plain.size(), '\0');
    auto *nonce = reinterpret_cast<unsigned char *>(blob.data());
    randombytes_buf(nonce, crypto_secretbox_NONCEBYTES);
    crypto_secretbox_easy(nonce + crypto_secretbox_NONCEBYTES,
                          reinterpret_cast<const unsigned char *>(plain.constData()), plain.size(), nonce, key.data());
    return blob;
}

std::optional<QByteArray> unprotectData(const QByteArray &blob)
{
    const qsizetype overhead = crypto_secretbox_NONCEBYTES + crypto_secretbox_MACBYTES;
    if (!initialised() || blob.size() < overhead)
        return std::nullopt;
    Key key;
    if (!key.valid() || !loadKey(key))
        return std::nullopt;
    QByteArray plain(blob.size() - overhead, '\0');
    const auto *nonce = reinterpret_cast<const unsigned char *>(blob.constData());
    if (crypto_secretbox_open_easy(reinterpret_cast<unsigned char *>(plain.data()),
                                   nonce + crypto_secretbox_NONCEBYTES, blob.size() - crypto_secretbox_NONCEBYTES,
                                   nonce, key.data()) != 0)
        return std::nullopt;
    return plain;
}

} // namespace platform
