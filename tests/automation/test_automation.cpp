#include "platform/Automation.h"
#include "platform/automation/PublisherIds.h"
#include "platform/automation/Wire.h"
#include "tests/automation/ServerFixture.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QProcess>

#include <gtest/gtest.h>

#include <algorithm>
#include <mutex>
#include <thread>

using namespace platform;
using namespace std::chrono_literals;
namespace dispid = publisher::dispid;

namespace {

constexpr int32_t kCallFailed = static_cast<int32_t>(0x800706BEu);

class Automation : public ServerFixture {
protected:
    void SetUp() override
    {
        ServerFixture::SetUp();
        setServerLimits({20s, 20s, 2s});
    }
    void TearDown() override { setServerLimits({}); }

    std::shared_ptr<Dispatch> Start()
    {
        auto app = CreateObject(QStringLiteral("Publisher.Application"));
        EXPECT_TRUE(app) << app.error().description.toStdString();
        return app.valueOr(nullptr);
    }
};

// The value of a call that must succeed.
Variant Call(Dispatch &on, int32_t id, InvokeKind kind, const std::vector<Variant> &args = {})
{
    auto result = on.Invoke(id, kind, args);
    EXPECT_TRUE(result) << result.error().description.toStdString();
    return result.valueOr(Variant());
}

// The error of a call that must fail.
DispatchError Failed(Dispatch &on, int32_t id, InvokeKind kind, const std::vector<Variant> &args = {})
{
    auto result = on.Invoke(id, kind, args);
    EXPECT_FALSE(result);
    return result ? DispatchError() : result.error();
}

std::vector<Variant> OpenArguments(const QString &path)
{
    return {Variant::fromText(path), Variant::fromBool(true), Variant::fromBool(false), Variant::fromInt(3)};
}

TEST_F(Automation, CallsCarryArgumentsAndResultsBothWays)
{
    ASSERT_TRUE(QFile(path("dös 50%.pub")).open(QIODevice::WriteOnly));
    Script({"pages=7", "printer=Büro Laser"});
    auto app = Start();
    ASSERT_TRUE(app);

    Variant opened = Call(*app, dispid::OpenDoc, InvokeKind::Method, OpenArguments(path("dös 50%.pub")));
    EXPECT_EQ(opened.type, Variant::Type::Object);
    Variant doc = Call(*app, dispid::ActiveDoc, InvokeKind::PropertyGet);
    ASSERT_EQ(doc.type, Variant::Type::Object);
    Variant printer = Call(*doc.object, dispid::DocPrinter, InvokeKind::PropertyGet);
    EXPECT_EQ(printer.type, Variant::Type::BStr);
    EXPECT_EQ(printer.str, QStringLiteral("Büro Laser"));
    EXPECT_EQ(Call(*doc.object, dispid::DocPrinter, InvokeKind::PropertyPut, {Variant::fromText("Inkwell")}).type,
              Variant::Type::Empty);
    Variant pages = Call(*doc.object, dispid::DocPages, InvokeKind::PropertyGet);
    ASSERT_EQ(pages.type, Variant::Type::Object);
    Variant count = Call(*pages.object, dispid::PageCount, InvokeKind::PropertyGet);
    EXPECT_EQ(count.type, Variant::Type::I4);
    EXPECT_EQ(count.i4, 7);
    pages = {};
    opened = {};

    const std::vector<std::string> expected = {
        "OpenDoc(BSTR:" + path("dös 50%.pub").toStdString() + ",BOOL:true,BOOL:false,I4:3)",
        "ActiveDoc()",
        "GetPrinter()",
        "PutPrinter(BSTR:Inkwell)",
        "DocPages()",
        "PageCount()",
        "Release(3)", // the pages collection, dropped first
        "Release(1)", // the document OpenDoc returned
    };
    EXPECT_EQ(Calls(), expected);
}

TEST_F(Automation, DispatchErrorKeepsTheServerUsable)
{
    Script({"fail=ActiveDoc"});
    auto app = Start();
    ASSERT_TRUE(app);
    DispatchError error = Failed(*app, dispid::ActiveDoc, InvokeKind::PropertyGet);
    EXPECT_EQ(error.hresult, wire::E_DispException);
    EXPECT_EQ(error.source, QStringLiteral("Scripted Server"));
    EXPECT_EQ(error.description, QStringLiteral("scripted failure of ActiveDoc"));

    // Unknown members are the server's error too, and the line stays open.
    EXPECT_EQ(Failed(*app, 99, InvokeKind::Method).hresult, wire::E_MemberNotFound);
    Call(*app, dispid::QuitServer, InvokeKind::Method);
}

// A server that breaks down makes the call fail, and is gone afterwards.
struct Breakdown {
    const char *name;
    std::vector<std::string> script;
    const char *description;
};

class ServerBreakdown : public Automation, public ::testing::WithParamInterface<Breakdown> {};

TEST_P(ServerBreakdown, FailsTheCallAndEndsTheServer)
{
    Script(GetParam().script);
    setServerLimits({20s, 1500ms, 2s});
    auto app = Start();
    ASSERT_TRUE(app);
    const DispatchError error = Failed(*app, dispid::ActiveDoc, InvokeKind::PropertyGet);
    EXPECT_EQ(error.hresult, kCallFailed);
    EXPECT_EQ(error.source, QStringLiteral("tessal"));
    EXPECT_EQ(error.description, QString::fromUtf8(GetParam().description));
    EXPECT_TRUE(NoServerLeft());
    // Later calls fail at once instead of talking to a dead process.
    EXPECT_EQ(Failed(*app, dispid::QuitServer, InvokeKind::Method).description,
              QStringLiteral("The Publisher server is no longer running."));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ServerBreakdown,
    ::testing::Values(Breakdown{"crash", {"crash=ActiveDoc"}, "The Publisher server ended unexpectedly."},
                      Breakdown{"exit", {"exit=ActiveDoc"}, "The Publisher server ended unexpectedly."},
                      Breakdown{"hang", {"hang=ActiveDoc"}, "The Publisher server did not answer in time."}),
    [](const auto &info) { return std::string(info.param.name); });

// What the automation client logs, with its category turned on.
class LogCapture {
public:
    LogCapture()
    {
        std::lock_guard lock(mutex());
        lines().clear();
        QLoggingCategory::setFilterRules(QStringLiteral("tessaline.automation=true"));
        m_previous = qInstallMessageHandler(&LogCapture::handle);
    }
    ~LogCapture()
    {
        qInstallMessageHandler(m_previous);
        QLoggingCategory::setFilterRules(QString());
    }
    // True when a line holds every one of `parts`.
    static bool Has(std::initializer_list<QString> parts)
    {
        std::lock_guard lock(mutex());
        for (const QString &line : lines()) {
            if (std::all_of(parts.begin(), parts.end(), [&](const QString &p) { return line.contains(p); }))
                return true;
        }
        return false;
    }
    static QString All()
    {
        std::lock_guard lock(mutex());
        return lines().join(QLatin1Char('\n'));
    }

private:
    static void handle(QtMsgType, const QMessageLogContext &context, const QString &message)
    {
        std::lock_guard lock(mutex());
        lines().append(QString::fromLatin1(context.category) + QStringLiteral(": ") + message);
    }
    static std::mutex &mutex()
    {
        static std::mutex m;
        return m;
    }
    static QStringList &lines()
    {
        static QStringList l;
        return l;
    }
    QtMessageHandler m_previous = nullptr;
};

struct LoggedEnd {
    const char *name;
    std::vector<std::string> script;
    const char *ending; // how the log says the server ended
};

class ServerLog : public Automation, public ::testing::WithParamInterface<LoggedEnd> {};

TEST_P(ServerLog, TellsStartWordsAndEndWithThePid)
{
    Script(GetParam().script);
    setServerLimits({20s, 1500ms, 2s});
    LogCapture log;
    auto app = Start();
    ASSERT_TRUE(app);
    ASSERT_EQ(ServerPids().size(), 1u);
    const QString pid = QString::number(ServerPids().front());
    Failed(*app, dispid::ActiveDoc, InvokeKind::PropertyGet);
    app.reset();
    const QString all = LogCapture::All();
    EXPECT_TRUE(LogCapture::Has({QStringLiteral("tessaline.automation"), QStringLiteral("server ") + pid,
                                 QStringLiteral("started")}))
        << all.toStdString();
    EXPECT_TRUE(LogCapture::Has({QStringLiteral("server ") + pid, QStringLiteral("scripted server ") + pid + " ready"}))
        << all.toStdString();
    EXPECT_TRUE(LogCapture::Has({QStringLiteral("server ") + pid, QString::fromUtf8(GetParam().ending)}))
        << all.toStdString();
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ServerLog,
    ::testing::Values(LoggedEnd{"crash", {"crash=ActiveDoc"}, "crashed with signal 9"},
                      LoggedEnd{"exit", {"exit=ActiveDoc"}, "left with exit code"},
                      LoggedEnd{"time_out", {"hang=ActiveDoc"}, "did not answer in time"},
                      LoggedEnd{"kill", {"hang=ActiveDoc"}, "killed"}),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(Automation, WritingToAServerThatLeftIsAFailedCallNotASignal)
{
    // The server answers, then exits: the next request goes into a closed
    // pipe, which would raise SIGPIPE.
    ASSERT_TRUE(QFile(path("a.pub")).open(QIODevice::WriteOnly));
    Script({"leave=OpenDoc"});
    auto app = Start();
    ASSERT_TRUE(app);
    Variant opened = Call(*app, dispid::OpenDoc, InvokeKind::Method, OpenArguments(path("a.pub")));
    ASSERT_EQ(ServerPids().size(), 1u);
    ASSERT_TRUE(WaitUntilEnded(ServerPids().front())); // it has left
    EXPECT_EQ(Failed(*app, dispid::QuitServer, InvokeKind::Method).hresult, kCallFailed);
    app.reset();
    EXPECT_TRUE(NoServerLeft());
}

TEST_F(Automation, StopRequestAbandonsAPendingCall)
{
    Script({"hang=ActiveDoc"});
    setServerLimits({20s, 600s, 2s});
    std::atomic<bool> stop{false};
    auto app = CreateObject(QStringLiteral("Publisher.Application"), &stop);
    ASSERT_TRUE(app) << app.error().description.toStdString();
    std::thread canceller([&] {
        std::this_thread::sleep_for(300ms);
        stop = true;
    });
    const DispatchError error = Failed(**app, dispid::ActiveDoc, InvokeKind::PropertyGet);
    canceller.join();
    EXPECT_EQ(error.description, QStringLiteral("The call was cancelled."));
    EXPECT_TRUE(NoServerLeft());
}

struct QuitCase {
    const char *name;
    std::vector<std::string> script;
};

class QuitLeavesNothing : public Automation, public ::testing::WithParamInterface<QuitCase> {};

// Whether the server leaves by itself or has to be killed, nothing remains.
TEST_P(QuitLeavesNothing, AfterTheLastReferenceIsDropped)
{
    Script(GetParam().script);
    setServerLimits({20s, 20s, 300ms});
    auto app = Start();
    ASSERT_TRUE(app);
    ASSERT_EQ(ServerPids().size(), 1u);
    Call(*app, dispid::QuitServer, InvokeKind::Method);
    app.reset();
    EXPECT_TRUE(NoServerLeft());
}

INSTANTIATE_TEST_SUITE_P(Cases, QuitLeavesNothing,
                         ::testing::Values(QuitCase{"leaves", {}}, QuitCase{"lingers", {"linger=1"}}),
                         [](const auto &info) { return std::string(info.param.name); });

TEST_F(Automation, DroppingTheServerWithoutQuitEndsItToo)
{
    Script({"linger=1"});
    setServerLimits({20s, 20s, 300ms});
    auto app = Start();
    ASSERT_TRUE(app);
    app.reset();
    EXPECT_TRUE(NoServerLeft());
}

struct StartCase {
    const char *name;
    std::vector<std::string> script;
    QString progId;
    QString registered; // empty: the scripted server
};

class StartFailure : public Automation, public ::testing::WithParamInterface<StartCase> {};

TEST_P(StartFailure, GivesNoObjectAndLeavesNoProcess)
{
    Script(GetParam().script);
    setServerLimits({1s, 20s, 300ms});
    if (!GetParam().registered.isEmpty()) {
        ASSERT_TRUE(RegisterServer(GetParam().registered));
    }
    auto app = CreateObject(GetParam().progId);
    ASSERT_FALSE(app);
    EXPECT_NE(app.error().hresult, 0);
    EXPECT_FALSE(app.error().description.isEmpty());
    EXPECT_TRUE(NoServerLeft());
}

INSTANTIATE_TEST_SUITE_P(
    Cases, StartFailure,
    ::testing::Values(
        StartCase{"no_hello", {"start=nohello"}, "Publisher.Application", {}},
        StartCase{"bad_hello", {"start=badhello"}, "Publisher.Application", {}},
        StartCase{"exits_at_start", {"start=exit"}, "Publisher.Application", {}},
        StartCase{"unknown_progid", {}, "Other.Application", {}},
        StartCase{"missing_program", {}, "Publisher.Application", "/nonexistent/tessal-pubserver"},
        StartCase{"relative_program", {}, "Publisher.Application", "tessal-test-pubserver"},
        StartCase{"shell_command", {}, "Publisher.Application", "/bin/sh -c 'touch /tmp/x'"}),
    [](const auto &info) { return std::string(info.param.name); });

// A registration names a program that runs as whoever converts, root
// included: where others could replace it, it is not started, a prestart
// included, and the error says which and why.
TEST_F(Automation, RegisteredServerThatOthersCouldReplaceIsNotStarted)
{
    const QString open = path("open");
    ASSERT_TRUE(QDir().mkpath(open));
    ASSERT_TRUE(QFile::copy(ServerProgram(), open + "/tessal-pubserver"));
    ASSERT_TRUE(QFile::setPermissions(open, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner |
                                                QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ExeGroup |
                                                QFileDevice::ReadOther | QFileDevice::WriteOther | QFileDevice::ExeOther));
    ASSERT_TRUE(RegisterServer(open + "/tessal-pubserver"));

    PrestartObject(QStringLiteral("Publisher.Application"));
    auto app = CreateObject(QStringLiteral("Publisher.Application"));
    ASSERT_FALSE(app);
    EXPECT_EQ(app.error().hresult, kServerNotTrusted);
    EXPECT_EQ(app.error().description,
              QStringLiteral("The registered server %1/tessal-pubserver is not used: the folder %2 can be written by "
                             "everyone.")
                  .arg(open, QFileInfo(open).canonicalFilePath()));
    EXPECT_TRUE(ServerPids().empty());

    // The same program from a folder of its own runs, found through the link.
    const QString safe = path("safe");
    ASSERT_TRUE(QDir().mkpath(safe));
    ASSERT_TRUE(QFile::rename(open + "/tessal-pubserver", safe + "/tessal-pubserver"));
    ASSERT_TRUE(QFile::link(safe + "/tessal-pubserver", open + "/tessal-pubserver"));
    auto started = Start();
    ASSERT_TRUE(started);
    Call(*started, dispid::QuitServer, InvokeKind::Method);
}

// Without a registration, the server beside the running program is used, or
// in an installed tree the one under libexec. Runs a copy of this test
// program in a folder where the scripted server stands under the default name.
TEST_F(Automation, UnregisteredPublisherUsesTheServerBesideOrInstalled)
{
    const auto removeRegistration = [] {
        return platform::registry().remove(RegRoot::ClassesRoot,
                                           QStringLiteral("Publisher.Application\\LocalServer"), QString());
    };
    if (qEnvironmentVariableIsSet("TESSAL_TEST_FALLBACK_LOG")) {
        // The copy: record into the parent's log, with nothing registered.
        setenv("TESSAL_TEST_SERVER_LOG", qgetenv("TESSAL_TEST_FALLBACK_LOG").constData(), 1);
        ASSERT_TRUE(removeRegistration());
        auto app = Start();
        ASSERT_TRUE(app);
        Call(*app, dispid::QuitServer, InvokeKind::Method);
        return;
    }
    for (const QString &serverPlace : {QStringLiteral("build/bin"), QStringLiteral("usr/libexec/tessaline")}) {
        const QString programDir = serverPlace == QLatin1String("build/bin") ? QStringLiteral("build/bin")
                                                                           : QStringLiteral("usr/bin");
        QDir(m_dir.path()).mkpath(serverPlace);
        QDir(m_dir.path()).mkpath(programDir);
        const QString server = path(serverPlace + "/tessal-pubserver");
        const QString copy = path(programDir + "/test-copy");
        ASSERT_TRUE(QFile::copy(ServerProgram(), server));
        ASSERT_TRUE(QFile::copy(QCoreApplication::applicationFilePath(), copy));
        QFile::setPermissions(server, QFile::ExeOwner | QFile::ReadOwner);
        QFile::setPermissions(copy, QFile::ExeOwner | QFile::ReadOwner);
        QFile::remove(path("calls.txt"));

        QProcess child;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("TESSAL_TEST_FALLBACK_LOG", path("calls.txt"));
        child.setProcessEnvironment(env);
        child.start(copy, {"--gtest_filter=Automation.UnregisteredPublisherUsesTheServerBesideOrInstalled"});
        ASSERT_TRUE(child.waitForFinished(120000));
        EXPECT_EQ(child.exitCode(), 0) << serverPlace.toStdString() << child.readAllStandardOutput().toStdString();
        const std::vector<std::string> expected = {"QuitServer()"};
        EXPECT_EQ(Calls(), expected) << serverPlace.toStdString();
    }
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}

TEST_F(Automation, PrestartedServerIsTakenOverByTheNextCreate)
{
    Script({"pages=3"});
    ASSERT_TRUE(QFile(path("a.pub")).open(QIODevice::WriteOnly));
    PrestartObject(QStringLiteral("Publisher.Application"));
    auto app = Start();
    ASSERT_TRUE(app);
    Variant doc = Call(*app, dispid::OpenDoc, InvokeKind::Method, OpenArguments(path("a.pub")));
    // One process served both the start-up and the call.
    EXPECT_EQ(ServerPids().size(), 1u);
    // Taken over once only: the next create starts a server of its own.
    auto second = Start();
    ASSERT_TRUE(second);
    EXPECT_EQ(ServerPids().size(), 2u);
    doc = {};
    app.reset();
    second.reset();
    EXPECT_TRUE(NoServerLeft());
}

TEST_F(Automation, PrestartedServerNoLongerRegisteredIsLetGo)
{
    PrestartObject(QStringLiteral("Publisher.Application"));
    // Wait for the prestarted server to be running before the registration
    // changes under it.
    for (int i = 0; i < 200 && ServerPids().empty(); ++i)
        std::this_thread::sleep_for(10ms);
    ASSERT_EQ(ServerPids().size(), 1u);
    const pid_t prestarted = ServerPids().front();

    // The same program under another path is another registration.
    const QString copy = path("system/other-server");
    ASSERT_TRUE(QFile::copy(ServerProgram(), copy));
    ASSERT_TRUE(RegisterServer(copy));
    auto app = Start();
    ASSERT_TRUE(app);
    ASSERT_EQ(ServerPids().size(), 2u);
    EXPECT_NE(ServerPids().back(), prestarted);
    EXPECT_NE(::kill(prestarted, 0), 0) << "the server not taken over was not ended";
    app.reset();
    EXPECT_TRUE(NoServerLeft());
}

TEST_F(Automation, PrestartOfAnUnregisteredServerStartsNothing)
{
    PrestartObject(QStringLiteral("Nobody.Application"));
    auto app = CreateObject(QStringLiteral("Nobody.Application"));
    ASSERT_FALSE(app);
    EXPECT_EQ(app.error().hresult, static_cast<int32_t>(0x80040154u));
    EXPECT_TRUE(ServerPids().empty());
}
