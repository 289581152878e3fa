// scripts/install-driver's own files: quillset.ini and the server's class
// registration, written into a temporary system folder. CUPS is left alone
// here (--skip-printer); the printer tests use the queue the script adds in CI.

#include "platform/Registry.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <optional>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

struct ScriptRun {
    int exitCode = -1;
    QString out, err;
};

class InstallDriver : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        QDir(m_dir.path()).mkpath("system/tessaline");
        qputenv("TESSALINE_SYSTEM_DIR", system().toLocal8Bit());
        QString bin = qEnvironmentVariable("TESSALINE_BIN_DIR");
        if (bin.isEmpty()) bin = QCoreApplication::applicationDirPath();
        m_server = bin + "/tessal-test-pubserver";
    }

    QString system() const { return m_dir.filePath("system"); }

    static QString Script()
    {
        return qEnvironmentVariable("TESSALINE_SOURCE_DIR", QStringLiteral(TESSALINE_SOURCE_FALLBACK)) +
               "/scripts/install-driver";
    }

    ScriptRun Install(const QStringList &extra, const QString &script = Script())
    {
        QProcess p;
        p.start(script, QStringList{"--skip-printer"} + extra);
        EXPECT_TRUE(p.waitForFinished(60000));
        return {p.exitCode(), QString::fromLocal8Bit(p.readAllStandardOutput()),
                QString::fromLocal8Bit(p.readAllStandardError())};
    }

    static QByteArray Contents(const QString &file)
    {
        QFile f(file);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    static std::optional<platform::RegValue> Registered()
    {
        return platform::registry().read(platform::RegRoot::ClassesRoot, "Publisher.Application\\LocalServer",
                                         QString());
    }

    // A copy of the server at `place` (below the test's folder) whose folder
    // gets `mode`.
    QString ServerIn(const QString &place, QFileDevice::Permissions mode)
    {
        const QString folder = m_dir.filePath(place);
        EXPECT_TRUE(QDir().mkpath(folder));
        const QString copy = folder + "/tessal-pubserver";
        EXPECT_TRUE(QFile::copy(m_server, copy));
        EXPECT_TRUE(QFile::setPermissions(folder, mode));
        return copy;
    }

    QTemporaryDir m_dir;
    QString m_server;
};

constexpr QFileDevice::Permissions kOwnerOnly =
    QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner;

TEST_F(InstallDriver, WritesItsFilesKeepsOthersAndChangesNothingTheSecondTime)
{
    const QString reg = system() + "/tessaline/HKEY_CLASSES_ROOT.reg";
    const QString ini = system() + "/quillset.ini";
    {
        QFile f(reg);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("Windows Registry Editor Version 5.00\n\n"
                "[HKEY_CLASSES_ROOT\\http\\shell\\open\\command]\n@=\"\\\"/usr/bin/browser\\\" %1\"\n");
        QFile g(ini);
        ASSERT_TRUE(g.open(QIODevice::WriteOnly));
        g.write("[Other]\nkey=kept\n\n[QUILLSETDriver]\nDLL=/nonexistent/libgs.so\nLIB=\n");
    }

    const ScriptRun first = Install({"--server", m_server});
    ASSERT_EQ(first.exitCode, 0) << first.err.toStdString();
    EXPECT_TRUE(first.out.contains("registered Publisher.Application")) << first.out.toStdString();

    // Read back through the program's own registry code.
    auto server = platform::registry().read(platform::RegRoot::ClassesRoot,
                                            "Publisher.Application\\LocalServer", QString());
    ASSERT_TRUE(server);
    EXPECT_EQ(server->text, m_server);
    auto browser = platform::registry().read(platform::RegRoot::ClassesRoot, "http\\shell\\open\\command", QString());
    ASSERT_TRUE(browser);
    EXPECT_EQ(browser->text, QStringLiteral("\"/usr/bin/browser\" %1"));

    QSettings settings(ini, QSettings::IniFormat);
    EXPECT_EQ(settings.value("Other/key").toString(), QStringLiteral("kept"));
    const QString dll = settings.value("QUILLSETDriver/DLL").toString();
    EXPECT_TRUE(QFileInfo(dll).isFile()) << dll.toStdString();
    EXPECT_TRUE(QFileInfo(dll).fileName().startsWith("libgs.so."));
    EXPECT_FALSE(settings.value("QUILLSETDriver/LIB").toString().isEmpty());

    const QByteArray regBefore = Contents(reg), iniBefore = Contents(ini);
    const ScriptRun second = Install({"--server", m_server});
    ASSERT_EQ(second.exitCode, 0) << second.err.toStdString();
    EXPECT_TRUE(second.out.contains("already")) << second.out.toStdString();
    EXPECT_EQ(Contents(reg), regBefore);
    EXPECT_EQ(Contents(ini), iniBefore);
}

TEST_F(InstallDriver, AServerThatIsNoProgramIsAFailureAndNothingIsRegistered)
{
    const ScriptRun run = Install({"--server", m_dir.filePath("missing/tessal-pubserver")});
    EXPECT_NE(run.exitCode, 0);
    EXPECT_TRUE(run.err.contains("FAILED")) << run.err.toStdString();
    EXPECT_FALSE(platform::registry().keyExists(platform::RegRoot::ClassesRoot, "Publisher.Application\\LocalServer"));
}

// The registered server runs as everyone who converts: one that others
// could replace is refused, and nothing is registered.
TEST_F(InstallDriver, ServerThatOthersCouldReplaceIsNotRegistered)
{
    const struct {
        const char *place;
        QFileDevice::Permissions mode;
        const char *why;
    } cases[] = {
        {"group", kOwnerOnly | QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ExeGroup,
         "can be written by its group"},
        {"everyone", kOwnerOnly | QFileDevice::WriteOther | QFileDevice::ExeOther, "can be written by everyone"},
    };
    for (const auto &c : cases) {
        const ScriptRun run = Install({"--server", ServerIn(c.place, c.mode)});
        EXPECT_NE(run.exitCode, 0) << c.place;
        EXPECT_TRUE(run.err.contains("is not registered: the folder")) << run.err.toStdString();
        EXPECT_TRUE(run.err.contains(c.why)) << run.err.toStdString();
        EXPECT_FALSE(Registered()) << c.place;
    }

    if (::geteuid() != 0)
        GTEST_SKIP() << "needs root to give the server to another user";
    const QString theirs = ServerIn("theirs", kOwnerOnly);
    ASSERT_EQ(::chown(QFile::encodeName(theirs).constData(), 65534, 65534), 0);
    const ScriptRun run = Install({"--server", theirs});
    EXPECT_NE(run.exitCode, 0);
    EXPECT_TRUE(run.err.contains("belongs to uid 65534")) << run.err.toStdString();
    EXPECT_FALSE(Registered());
}

// Set-up scripts of a build tree register nothing and take back what an
// earlier version of them registered; another registration stays.
TEST_F(InstallDriver, ForgetServerRemovesOnlyThatRegistration)
{
    ASSERT_EQ(Install({"--server", m_server}).exitCode, 0);
    const QString other = ServerIn("other", kOwnerOnly);

    ScriptRun run = Install({"--forget-server", other});
    EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
    ASSERT_TRUE(Registered());
    EXPECT_EQ(Registered()->text, m_server);

    run = Install({"--no-server"});
    EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
    ASSERT_TRUE(Registered());

    run = Install({"--forget-server", m_server});
    EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
    EXPECT_TRUE(run.out.contains("removed the registration")) << run.out.toStdString();
    EXPECT_FALSE(Registered());
}

// Without the registration tool the script merges the file itself, under a
// lock that only its owner may open and that it waits for a bounded time.
TEST_F(InstallDriver, MergeWithoutTheToolWaitsForTheLockOnlySoLong)
{
    if (QFileInfo::exists("/usr/libexec/tessaline/tessal-register") ||
        !QStandardPaths::findExecutable("tessal-register").isEmpty())
        GTEST_SKIP() << "an installed tessal-register would be used";
    // A copy of the script with no build tree or installed tree beside it.
    const QString script = m_dir.filePath("alone/share/install-driver");
    QDir().mkpath(QFileInfo(script).path());
    ASSERT_TRUE(QFile::copy(Script(), script));
    const QString server = ServerIn("alone/server", kOwnerOnly | QFileDevice::ReadGroup | QFileDevice::ExeGroup |
                                                        QFileDevice::ReadOther | QFileDevice::ExeOther);
    const QString reg = system() + "/tessaline/HKEY_CLASSES_ROOT.reg";

    QFile lock(reg + ".lock");
    ASSERT_TRUE(lock.open(QIODevice::WriteOnly));
    ASSERT_EQ(::flock(lock.handle(), LOCK_EX), 0);
    ScriptRun run = Install({"--server", server}, script);
    EXPECT_NE(run.exitCode, 0);
    EXPECT_TRUE(run.err.contains("held the lock")) << run.err.toStdString();
    EXPECT_FALSE(Registered());
    lock.close();

    run = Install({"--server", server}, script);
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    ASSERT_TRUE(Registered());
    EXPECT_EQ(Registered()->text, server);
    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(reg + ".lock").constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
