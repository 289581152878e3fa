#pragma once

// A private world for one test: temporary system, config and temp folders,
// and the scripted server registered for "Publisher.Application" there.

#include "platform/Registry.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTextStream>

#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <poll.h>
#include <string>
#include <sys/syscall.h>
#include <sys/types.h>
#include <unistd.h>
#include <vector>

class ServerFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        for (const char *sub : {"system", "config", "tmp"}) QDir(m_dir.path()).mkpath(sub);
        setenv("TESSALINE_SYSTEM_DIR", path("system").toLocal8Bit().constData(), 1);
        setenv("XDG_CONFIG_HOME", path("config").toLocal8Bit().constData(), 1);
        setenv("TMPDIR", path("tmp").toLocal8Bit().constData(), 1);
        setenv("TESSAL_TEST_SERVER_SCRIPT", path("script.txt").toLocal8Bit().constData(), 1);
        setenv("TESSAL_TEST_SERVER_LOG", path("calls.txt").toLocal8Bit().constData(), 1);
        Script({});
        ASSERT_TRUE(RegisterServer(ServerProgram()));
    }

    // The scripted server built with the tests; every program of the build,
    // this test included, lands in the same folder.
    static QString ServerProgram()
    {
        QString bin = qEnvironmentVariable("TESSALINE_BIN_DIR");
        if (bin.isEmpty()) bin = QFileInfo(QStringLiteral("/proc/self/exe")).canonicalPath();
        return bin + QStringLiteral("/tessal-test-pubserver");
    }

    static bool RegisterServer(const QString &program)
    {
        return platform::registry().write(platform::RegRoot::ClassesRoot,
                                          QStringLiteral("Publisher.Application\\LocalServer"), QString(),
                                          platform::RegValue::fromText(program));
    }

    // Replaces the server's script with these "key=value" lines.
    void Script(const std::vector<std::string> &lines)
    {
        QFile f(path("script.txt"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        for (const auto &l : lines) f.write((l + "\n").c_str());
    }

    // The calls the server received, in order (its pid line left out).
    std::vector<std::string> Calls() const
    {
        std::vector<std::string> out;
        QFile f(path("calls.txt"));
        if (!f.open(QIODevice::ReadOnly)) return out;
        for (const QByteArray &line : f.readAll().split('\n'))
            if (!line.isEmpty() && !line.startsWith("pid ")) out.push_back(line.toStdString());
        return out;
    }

    // Process ids of every server started in this test.
    std::vector<pid_t> ServerPids() const
    {
        std::vector<pid_t> out;
        QFile f(path("calls.txt"));
        if (!f.open(QIODevice::ReadOnly)) return out;
        for (const QByteArray &line : f.readAll().split('\n'))
            if (line.startsWith("pid ")) out.push_back(static_cast<pid_t>(line.mid(4).toInt()));
        return out;
    }

    // True when no server of this test exists any more, not even unreaped.
    bool NoServerLeft() const
    {
        for (pid_t pid : ServerPids())
            if (::kill(pid, 0) == 0) return false;
        return true;
    }

    // Waits up to 10 s until process `pid` has ended, reaped or not: its
    // process handle becomes readable then.
    static bool WaitUntilEnded(pid_t pid)
    {
        const int handle = static_cast<int>(::syscall(SYS_pidfd_open, pid, 0));
        if (handle < 0) return errno == ESRCH; // gone already
        pollfd p{handle, POLLIN, 0};
        const bool ended = ::poll(&p, 1, 10000) == 1;
        ::close(handle);
        return ended;
    }

    QString path(const QString &name) const { return m_dir.filePath(name); }

    QTemporaryDir m_dir;
};
