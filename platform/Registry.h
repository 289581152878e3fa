#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

namespace platform {

// The three roots the program reads and writes.
enum class RegRoot { CurrentUser, LocalMachine, ClassesRoot };

enum class RegType { Text, Dword, Binary };

// A typed value. Only the member of its type is meaningful.
struct RegValue {
    RegType type = RegType::Text;
    QString text;
    uint32_t dword = 0;
    QByteArray binary;

    static RegValue fromText(const QString &t) { RegValue v; v.type = RegType::Text; v.text = t; return v; }
    static RegValue fromDword(uint32_t d) { RegValue v; v.type = RegType::Dword; v.dword = d; return v; }
    static RegValue fromBinary(const QByteArray &b) { RegValue v; v.type = RegType::Binary; v.binary = b; return v; }
    bool operator==(const RegValue &) const = default;
};

// A hierarchical store of typed values under keys such as
// "Software\Corvanta\vellumkit\Option" (backslash-separated, letter case
// ignored when matching, kept as written). The empty value name is the key's
// default value. Implementations are safe to use from several threads and
// processes at once.
class RegistryStore {
public:
    virtual ~RegistryStore() = default;

    // The value, or nullopt when the key or value does not exist.
    virtual std::optional<RegValue> read(RegRoot root, const QString &key, const QString &name) = 0;
    // Writes the values (creating the key and its parents) in one atomic
    // update of the store. False when the store could not be written; then
    // nothing of the call was written.
    virtual bool write(RegRoot root, const QString &key,
                       const std::vector<std::pair<QString, RegValue>> &values) = 0;
    // Removes one value; true when it is gone afterwards.
    virtual bool remove(RegRoot root, const QString &key, const QString &name) = 0;
    // Whether the key exists (it may hold no values).
    virtual bool keyExists(RegRoot root, const QString &key) = 0;
    // Creates the key (and its parents) when missing; false when the store cannot be written.
    virtual bool createKey(RegRoot root, const QString &key) = 0;
    // Names of the direct subkeys of `key`, in stored order.
    virtual QStringList subkeys(RegRoot root, const QString &key) = 0;
    // Every value of `key` (not of its subkeys) from one reading of the
    // store, in stored order; empty when the key does not exist.
    virtual std::vector<std::pair<QString, RegValue>> values(RegRoot root, const QString &key) = 0;

    // Convenience for one value.
    bool write(RegRoot root, const QString &key, const QString &name, const RegValue &value)
    {
        return write(root, key, {{name, value}});
    }
};

// The process-wide store: the platform's own until a test installs another.
RegistryStore &registry();
// Installs `store` (not owned) and returns the previous one; nullptr restores the platform's.
RegistryStore *setRegistry(RegistryStore *store);

} // namespace platform
