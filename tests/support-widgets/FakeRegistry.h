/*
 * Holds registry values in one map keyed by root, key path and value name; setText seeds it, and
 * the RegistryStore overrides read and change the same entries, lower-casing path and name first.
 */
#pragma once

#include "platform/Registry.h"

#include <map>
#include <tuple>

// An in-memory registry store; keys compare ignoring letter case.
class FakeRegistry : public platform::RegistryStore {
public:
    using Key = std::tuple<platform::RegRoot, QString, QString>;

    void setText(platform::RegRoot root, const QString &key, const QString &name, const QString &text)
    {
        m_values[{root, key.toLower(), name.toLower()}] = platform::RegValue::fromText(text);
    }

    std::optional<platform::RegValue> read(platform::RegRoot root, const QString &key, const QString &name) override
    {
        auto it = m_values.find({root, key.toLower(), name.toLower()});
        if (it == m_values.end())
            return std::nullopt;
        return it->second;
    }
    bool write(platform::RegRoot root, const QString &key,
               const std::vector<std::pair<QString, platform::RegValue>> &values) override
    {
        // Merges into the key: a name already stored is overwritten, and names not listed keep
        // their values.
        for (const auto &[name, value] : values)
            m_values[{root, key.toLower(), name.toLower()}] = value;
        return true;
    }
    bool remove(platform::RegRoot root, const QString &key, const QString &name) override
    {
        // Erasing an absent value does nothing, so removing twice still reports success.
        m_values.erase({root, key.toLower(), name.toLower()});
        return true;
    }
    // A key exists only while a value sits directly under it: a value in "a\b" does not make "a"
    // exist, nor does createKey.
    bool keyExists(platform::RegRoot root, const QString &key) override
    {
        for (const auto &[k, value] : m_values)
            if (std::get<0>(k) == root && std::get<1>(k) == key.toLower())
                return true;
        return false;
    }
    // The link and the About box only read values; keys need no record of their own.
    bool createKey(platform::RegRoot, const QString &) override { return true; }
    // Stays empty even when values are stored under deeper paths.
    QStringList subkeys(platform::RegRoot, const QString &) override { return {}; }

private:
    std::map<Key, platform::RegValue> m_values;
};
