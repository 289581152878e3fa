#pragma once

#include "tests/common/PdfCheck.h"

// A conversion session, a prompt recorder and a fresh options record on top
// of the scripted-server world.

#include "engine/Conversion.h"
#include "engine/PrintFile.h"
#include "engine/PrintWait.h"
#include "options/ConversionOptions.h"
#include "tests/automation/ServerFixture.h"
#include "tests/common/RecordingPrompts.h"

#include <QProcess>

class EngineFixture : public ServerFixture {
protected:
    void SetUp() override
    {
        ServerFixture::SetUp();
        Options().ResetToDefaults();
        Options().nFolder = 0;
        m_previousWait = engine::SetPrintWait({std::chrono::seconds(20), std::chrono::milliseconds(10)});
        platform::setServerLimits({std::chrono::seconds(20), std::chrono::seconds(20), std::chrono::seconds(2)});
    }
    void TearDown() override
    {
        ShutDownServer(session);
        engine::SetPrintWait(m_previousWait);
        platform::setServerLimits({});
        ServerFixture::TearDown();
    }

    bool StartServer() { return StartServerFor(session); }
    bool StartServerFor(ConversionSession &s)
    {
        auto application = platform::CreateObject(QStringLiteral("Publisher.Application"), &s.stop);
        EXPECT_TRUE(application) << application.error().description.toStdString();
        s.application = application.valueOr(nullptr);
        return s.application != nullptr;
    }

    // A request for `source` into `output` as the window would make it,
    // with the options of the test.
    static ConversionRequest Request(const QString &source, const QString &output,
                                     ReplaceRule replace = ReplaceRule::Replace)
    {
        ConversionRequest request;
        request.source = source;
        request.output = output;
        request.replace = replace;
        request.options = Options();
        return request;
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

    ConversionSession session;
    platform::testing::RecordingPrompts prompts;
    platform::testing::ScopedPrompts scopedPrompts{prompts};
    engine::PrintWait m_previousWait;
};
