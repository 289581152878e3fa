// The single-instance guard across processes.
#include "platform/InstanceGuard.h"
#include "tests/common/ScopedEnv.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <csignal>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using platform::InstanceGuard;

namespace {

class Guard : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(runtime.isValid());
        ::chmod(QFile::encodeName(runtime.path()).constData(), 0700);
    }

    // Starts a process that takes the guard and then waits to be killed.
    pid_t startHolder()
    {
        int fds[2];
        if (::pipe(fds) != 0)
            return -1;
        pid_t child = ::fork();
        if (child == 0) {
            ::close(fds[0]);
            InstanceGuard guard(QStringLiteral("vellumkit"));
            char held = guard.acquired() ? 'y' : 'n';
            (void)::write(fds[1], &held, 1);
            for (;;)
                ::pause();
        }
        ::close(fds[1]);
        char held = 0;
        bool ok = ::read(fds[0], &held, 1) == 1 && held == 'y';
        ::close(fds[0]);
        return ok ? child : -1;
    }

    QTemporaryDir runtime;
    platform::testing::ScopedEnv env{"XDG_RUNTIME_DIR", runtime.path().toLocal8Bit()};
};

TEST_F(Guard, HeldByAnotherProcessUntilItIsKilled)
{
    pid_t holder = startHolder();
    ASSERT_GT(holder, 0);
    {
        InstanceGuard second(QStringLiteral("vellumkit"));
        EXPECT_FALSE(second.acquired());
    }
    ASSERT_EQ(::kill(holder, SIGKILL), 0);
    int status = 0;
    ASSERT_EQ(::waitpid(holder, &status, 0), holder);
    ASSERT_TRUE(WIFSIGNALED(status));

    InstanceGuard next(QStringLiteral("vellumkit"));
    EXPECT_TRUE(next.acquired());
}

TEST_F(Guard, ReleasedWhenDestroyedAndSeparateByName)
{
    {
        InstanceGuard first(QStringLiteral("vellumkit"));
        ASSERT_TRUE(first.acquired());
        EXPECT_TRUE(InstanceGuard(QStringLiteral("another")).acquired());
    }
    EXPECT_TRUE(InstanceGuard(QStringLiteral("vellumkit")).acquired());
}

TEST_F(Guard, NamesThatCouldLeaveTheFolderAreRefused)
{
    for (const char *name : {"", "../vellumkit", "a/b", ".hidden"})
        EXPECT_FALSE(InstanceGuard(QString::fromLatin1(name)).acquired()) << name;
}

TEST_F(Guard, SharedRuntimeFolderIsNotUsed)
{
    // A runtime folder others can enter is passed over for the private temporary folder.
    ::chmod(QFile::encodeName(runtime.path()).constData(), 0777);
    QTemporaryDir tmp;
    platform::testing::ScopedEnv env("TMPDIR", tmp.path().toLocal8Bit());
    InstanceGuard guard(QStringLiteral("vellumkit"));
    EXPECT_TRUE(guard.acquired());
    EXPECT_TRUE(QFile::exists(tmp.path() + QStringLiteral("/tessaline-%1/tessaline-vellumkit.lock").arg(::geteuid())));
    EXPECT_FALSE(QFile::exists(runtime.path() + QStringLiteral("/tessaline-vellumkit.lock")));
}

} // namespace
