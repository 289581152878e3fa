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
#include <QTemporaryDir>

#include <gtest/gtest.h>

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

    ScriptRun Install(const QStringList &extra)
    {
        QString source = qEnvironmentVariable("TESSALINE_SOURCE_DIR", QStringLiteral(TESSALINE_SOURCE_FALLBACK));
        QProcess p;
        p.start(source + "/scripts/install-driver", QStringList{"--skip-printer"} + extra);
        EXPECT_TRUE(p.waitForFinished(60000));
        return {p.exitCode(), QString::fromLocal8Bit(p.readAllStandardOutput()),
                QString::fromLocal8Bit(p.readAllStandardError())};
    }

    static QByteArray Contents(const QString &file)
    {
        QFile f(file);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    QTemporaryDir m_dir;
    QString m_server;
};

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

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
