#pragma once

#include "options/ConversionOptions.h"
#include "platform/Prompts.h"
#include "platform/Registry.h"
#include "tests/common/MemoryRegistry.h"
#include "tests/common/RecordingPrompts.h"

#include <QDir>
#include <QTemporaryDir>
#include <QtGlobal>

#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <string>
#include <vector>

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
    platform::testing::MemoryRegistry registry;
    platform::testing::RecordingPrompts prompts;
    platform::RegistryStore *previousRegistry = nullptr;
    platform::Prompts *previousPrompts = nullptr;
};

using Args = std::vector<std::string>;
