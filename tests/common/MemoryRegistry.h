#pragma once

#include "platform/Registry.h"

#include <map>
#include <algorithm>
#include <mutex>

namespace platform::testing {

// A registry store in memory, for tests: keys and value names compare
// ignoring letter case, subkeys keep theirs. Safe to share between threads.
class MemoryRegistry : public RegistryStore {
public:
    std::optional<RegValue> read(RegRoot root, const QString &key, const QString &name) override
    {
        std::lock_guard lock(m_mutex);
        auto k = m_keys.find(id(root, key));
        if (k == m_keys.end())
            return std::nullopt;
        for (const auto &[stored, value] : k->second.values)
            if (stored.compare(name, Qt::CaseInsensitive) == 0)
                return value;
        return std::nullopt;
    }
    bool write(RegRoot root, const QString &key, const std::vector<std::pair<QString, RegValue>> &values) override
    {
        std::lock_guard lock(m_mutex);
        Entry &entry = ensure(root, key);
        for (const auto &[name, value] : values) {
            auto it = std::find_if(entry.values.begin(), entry.values.end(),
                                   [&](const auto &v) { return v.first.compare(name, Qt::CaseInsensitive) == 0; });
            if (it != entry.values.end())
                it->second = value;
            else
                entry.values.emplace_back(name, value);
        }
        return true;
    }
    using RegistryStore::write;
    bool remove(RegRoot root, const QString &key, const QString &name) override
    {
        std::lock_guard lock(m_mutex);
        auto k = m_keys.find(id(root, key));
        if (k != m_keys.end())
            std::erase_if(k->second.values,
                          [&](const auto &v) { return v.first.compare(name, Qt::CaseInsensitive) == 0; });
        return true;
    }
    bool keyExists(RegRoot root, const QString &key) override
    {
        std::lock_guard lock(m_mutex);
        return m_keys.count(id(root, key)) > 0;
    }
    bool createKey(RegRoot root, const QString &key) override
    {
        std::lock_guard lock(m_mutex);
        ensure(root, key);
        return true;
    }
    QStringList subkeys(RegRoot root, const QString &key) override
    {
        std::lock_guard lock(m_mutex);
        QStringList out;
        const QString prefix = key.toLower() + u'\\';
        for (const auto &[k, entry] : m_keys) {
            if (k.first == int(root) && k.second.startsWith(prefix) && !k.second.mid(prefix.size()).contains(u'\\'))
                out << entry.path.section(u'\\', -1);
        }
        return out;
    }
    std::vector<std::pair<QString, RegValue>> values(RegRoot root, const QString &key) override
    {
        std::lock_guard lock(m_mutex);
        auto k = m_keys.find(id(root, key));
        return k == m_keys.end() ? std::vector<std::pair<QString, RegValue>>{} : k->second.values;
    }

    // Shorthand for a text value.
    void setText(RegRoot root, const QString &key, const QString &name, const QString &text)
    {
        write(root, key, name, RegValue::fromText(text));
    }

private:
    struct Entry {
        QString path;
        std::vector<std::pair<QString, RegValue>> values;
    };
    static std::pair<int, QString> id(RegRoot root, const QString &key) { return {int(root), key.toLower()}; }
    // The key and its parents; the caller holds the lock.
    Entry &ensure(RegRoot root, const QString &key)
    {
        const QStringList parts = key.split(u'\\');
        for (qsizetype i = 1; i < parts.size(); ++i) {
            const QString path = parts.mid(0, i).join(u'\\');
            m_keys[id(root, path)].path = path;
        }
        Entry &entry = m_keys[id(root, key)];
        entry.path = key;
        return entry;
    }

    std::mutex m_mutex;
    std::map<std::pair<int, QString>, Entry> m_keys;
};

} // namespace platform::testing
