#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

// Protection of secrets at rest (the stored PDF passwords) with a key that
// belongs to the user. On Linux the key is a file in the user's config
// folder, mode 0600, created on first use; a key file that group or others
// can read is refused.
namespace platform {

// The protected form of `plain`, or nullopt when no usable key exists and
// none can be created. A fresh random nonce makes every result different.
std::optional<QByteArray> protectData(const QByteArray &plain);

// The plain bytes of a protected blob, or nullopt when the key is missing or
// refused or the blob was not made with it (or was altered). Never creates a key.
std::optional<QByteArray> unprotectData(const QByteArray &blob);

// Where the key lives.
QString protectionKeyPath();

} // namespace platform
