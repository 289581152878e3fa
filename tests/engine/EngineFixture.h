#pragma once

#include "tests/common/PdfCheck.h"

// A conversion owner, a prompt recorder and a fresh options record on top
// of the scripted-server world.

#include "app/CommandLineArgs.h"
#include "engine/Conversion.h"
#include "engine/PrintWait.h"
#include "options/ConversionOptions.h"
#include "support/ShellHelpers.h"
#include "tests/automation/ServerFixture.h"
#include "tests/common/RecordingPrompts.h"

#include <QProcess>

class EngineFixture : public ServerFixture {
protected:
    void SetUp() override
    {
        ServerFixture::SetUp();
        commandLineMode = false;
        commandLineArgs() = CommandLineArgs{};
        Options().ResetToDefaults();
        Options().nFolder = 0;
        m_previousWait = engine::SetPrintWait({std::chrono::seconds(20), std::chrono::milliseconds(10)});
        platform::setServerLimits({std::chrono::seconds(20), std::chrono::seconds(20), std::chrono::seconds(2)});
    }
    void TearDown() override
    {
        ShutDownServer(owner);
        engine::SetPrintWait(m_previousWait);
        platform::setServerLimits({});
        commandLineMode = false;
        commandLineArgs() = CommandLineArgs{};
    }

    bool StartServer()
    {
        auto application = platform::CreateObject(QStringLiteral("Publisher.Application"), &owner.m_stopRequested);
        EXPECT_TRUE(application) << application.error().description.toStdString();
        owner.m_application = application.valueOr(nullptr);
        return owner.m_application != nullptr;
    }

    // Writes `content` to `name` in the test folder and returns its path.
    QString MakeFile(const QString &name, const QByteArray &content)
    {
        QFile f(path(name));
        EXPECT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(content);
        return path(name);
    }

    static QByteArray Contents(const QString &file)
    {
        QFile f(file);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }


    // The calls without the reference releases, whose order is the client's affair.
    std::vector<std::string> Invocations() const
    {
        std::vector<std::string> out;
        for (auto &c : Calls())
            if (c.rfind("Release(", 0) != 0) out.push_back(c);
        return out;
    }

    static QString PrintFile() { return TempFolder() + QStringLiteral("temp0001.ps"); }

    ConversionOwner owner;
    platform::testing::RecordingPrompts prompts;
    platform::testing::ScopedPrompts scopedPrompts{prompts};
    engine::PrintWait m_previousWait;
};
