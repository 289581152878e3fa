#include "platform/FileLocks.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <csignal>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using platform::OutputFileState;

namespace {

// Another process holding a flock on a file, as a writer or a reader would.
class LockHolder {
public:
    LockHolder(const QString &path, int operation)
    {
        const QByteArray native = QFile::encodeName(path);
        int ready[2];
        if (pipe(ready) != 0) return;
        m_pid = fork();
        if (m_pid == 0) {
            int fd = ::open(native.constData(), O_RDONLY);
            char ok = (fd >= 0 && ::flock(fd, operation) == 0) ? '1' : '0';
            if (::write(ready[1], &ok, 1) != 1) _exit(1);
            for (;;) pause();
        }
        ::close(ready[1]);
        char ok = '0';
        m_locked = ::read(ready[0], &ok, 1) == 1 && ok == '1';
        ::close(ready[0]);
    }
    ~LockHolder()
    {
        if (m_pid > 0) {
            ::kill(m_pid, SIGKILL);
            waitpid(m_pid, nullptr, 0);
        }
    }
    bool locked() const { return m_locked; }

private:
    pid_t m_pid = -1;
    bool m_locked = false;
};

enum class Setup { Missing, Plain, ExclusiveLock, SharedLock, Folder, Fifo };

struct ProbeCase {
    const char *name;
    Setup setup;
    OutputFileState expected;
};

class Probe : public ::testing::TestWithParam<ProbeCase> {};

TEST_P(Probe, ClassifiesTheOutput)
{
    QTemporaryDir dir;
    const QString target = dir.filePath("out.pdf");
    std::unique_ptr<LockHolder> holder;
    switch (GetParam().setup) {
    case Setup::Missing: break;
    case Setup::Plain:
    case Setup::ExclusiveLock:
    case Setup::SharedLock: {
        QFile f(target);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("%PDF-1.4 old");
        f.close();
        if (GetParam().setup != Setup::Plain) {
            holder = std::make_unique<LockHolder>(
                target, GetParam().setup == Setup::ExclusiveLock ? LOCK_EX : LOCK_SH);
            ASSERT_TRUE(holder->locked());
        }
        break;
    }
    case Setup::Folder: ASSERT_TRUE(QDir(dir.path()).mkdir("out.pdf")); break;
    case Setup::Fifo: ASSERT_EQ(mkfifo(QFile::encodeName(target).constData(), 0600), 0); break;
    }
    EXPECT_EQ(platform::ProbeOutputFile(target), GetParam().expected);
    // Probing never changes a file.
    if (GetParam().setup == Setup::Plain) {
        QFile f(target);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        EXPECT_EQ(f.readAll(), QByteArray("%PDF-1.4 old"));
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Probe,
    ::testing::Values(ProbeCase{"missing", Setup::Missing, OutputFileState::Absent},
                      ProbeCase{"plain_file", Setup::Plain, OutputFileState::Free},
                      ProbeCase{"written_by_another", Setup::ExclusiveLock, OutputFileState::InUse},
                      ProbeCase{"read_by_another", Setup::SharedLock, OutputFileState::Free},
                      ProbeCase{"folder", Setup::Folder, OutputFileState::InUse},
                      ProbeCase{"fifo", Setup::Fifo, OutputFileState::InUse}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(FileIsComplete, OnlyWhenItExistsAndNobodyWritesIt)
{
    QTemporaryDir dir;
    const QString ps = dir.filePath("temp0001.ps");
    EXPECT_FALSE(platform::FileIsComplete(ps));
    QFile f(ps);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.close();
    {
        LockHolder writer(ps, LOCK_EX);
        ASSERT_TRUE(writer.locked());
        EXPECT_FALSE(platform::FileIsComplete(ps));
    }
    EXPECT_TRUE(platform::FileIsComplete(ps));
    // Our own check leaves no lock behind.
    LockHolder next(ps, LOCK_EX | LOCK_NB);
    EXPECT_TRUE(next.locked());
}

} // namespace
