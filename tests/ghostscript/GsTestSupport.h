#pragma once

#include "options/ConversionOptions.h"
#include "platform/Prompts.h"
#include "platform/Registry.h"

#include <QDir>
#include <QTemporaryDir>
#include <QtGlobal>

#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <string>
#include <vector>

// An in-memory registry: keys ignore letter case, subkeys keep theirs.
class FakeRegistry : public platform::RegistryStore {
public:
    std::optional<platform::RegValue> read(platform::RegRoot root, const QString &key, const QString &name) override
    {
        auto k = keys.find(id(root, key));
        if (k == keys.end())
            return std::nullopt;
        auto v = k->second.values.find(name.toLower());
        return v == k->second.values.end() ? std::nullopt : std::optional(v->second);
    }
    bool write(platform::RegRoot root, const QString &key,
               const std::vector<std::pair<QString, platform::RegValue>> &values) override
    {
        createKey(root, key);
        for (const auto &[name, value] : values)
            keys[id(root, key)].values[name.toLower()] = value;
        return true;
    }
    bool remove(platform::RegRoot root, const QString &key, const QString &name) override
    {
        auto k = keys.find(id(root, key));
        if (k != keys.end())
            k->second.values.erase(name.toLower());
        return true;
    }
    bool keyExists(platform::RegRoot root, const QString &key) override { return keys.count(id(root, key)) > 0; }
    bool createKey(platform::RegRoot root, const QString &key) override
    {
        const QStringList parts = key.split(u'\\');
        for (qsizetype i = 1; i <= parts.size(); ++i) {
            const QString path = parts.mid(0, i).join(u'\\');
            keys[id(root, path)].path = path;
        }
        return true;
    }
    QStringList subkeys(platform::RegRoot root, const QString &key) override
    {
        QStringList out;
        const QString prefix = key.toLower() + u'\\';
        for (const auto &[k, entry] : keys) {
            if (k.first == int(root) && k.second.startsWith(prefix) && !k.second.mid(prefix.size()).contains(u'\\'))
                out << entry.path.section(u'\\', -1);
        }
        return out;
    }
    using platform::RegistryStore::write;

private:
    struct Entry {
        QString path;
        std::map<QString, platform::RegValue> values;
    };
    static std::pair<int, QString> id(platform::RegRoot root, const QString &key) { return {int(root), key.toLower()}; }
    std::map<std::pair<int, QString>, Entry> keys;
};

// Records every message instead of showing it.
class RecordingPrompts : public platform::Prompts {
public:
    platform::PromptAnswer show(const platform::PromptRequest &request) override
    {
        shown.push_back(request);
        return platform::PromptAnswer::Ok;
    }
    std::vector<platform::PromptRequest> shown;
};

// Each test gets its own system and config folders (so /etc is never read),
// an empty fake registry, recorded prompts and the default options.
class GsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        systemDir = dir.filePath(QStringLiteral("system"));
        ASSERT_TRUE(QDir().mkpath(systemDir));
        ASSERT_TRUE(QDir().mkpath(dir.filePath(QStringLiteral("config"))));
        qputenv("TESSALINE_SYSTEM_DIR", systemDir.toUtf8());
        qputenv("XDG_CONFIG_HOME", dir.filePath(QStringLiteral("config")).toUtf8());
        previousRegistry = platform::setRegistry(&registry);
        previousPrompts = platform::setPrompts(&prompts);
        Options().ResetToDefaults();
    }
    void TearDown() override
    {
        platform::setRegistry(previousRegistry);
        platform::setPrompts(previousPrompts);
    }
    QString path(const QString &name) const { return dir.filePath(name); }

    QTemporaryDir dir;
    QString systemDir;
    FakeRegistry registry;
    RecordingPrompts prompts;
    platform::RegistryStore *previousRegistry = nullptr;
    platform::Prompts *previousPrompts = nullptr;
};

using Args = std::vector<std::string>;
