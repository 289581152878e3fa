// The conversion log.
#include "support/LogFile.h"

#include "tests/common/ScopedEnv.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <thread>

namespace {

const QByteArray kMarker = "\n===============Finish Loging================\n\n";

QByteArray readFile(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

QDateTime fixed()
{
    return QDateTime(QDate(2014, 5, 6), QTime(9, 5, 3, 7));
}

TEST(LogFile, FixedClockGivesTheExactLine)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("a.txt"));
    {
        LogFile log(path);
        log.SetClock(fixed);
        EXPECT_EQ(log.FullPath(), path);
        log.Write(QStringLiteral("/docs/a.pub was converted into /docs/a.pdf successfully"));
        // Flushed at once: on disk before the log closes.
        EXPECT_EQ(readFile(path), QByteArray("2014/05/06 09:05:03:007 \t/docs/a.pub was converted into /docs/a.pdf successfully\n"));
        log.Write(QStringLiteral("%s \u00e4"));
    }
    EXPECT_EQ(readFile(path), QByteArray("2014/05/06 09:05:03:007 \t/docs/a.pub was converted into /docs/a.pdf successfully\n"
                                         "2014/05/06 09:05:03:007 \t%s \xc3\xa4\n") + kMarker);
}

// A path cut short names another file: a long line is written whole, and a
// character of two UTF-16 units at its end stays one character.
TEST(LogFile, LongMessageIsWrittenWhole)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("a.txt"));
    const QString longPath = QStringLiteral("/docs/") + QString(600, QLatin1Char('x')) + QStringLiteral(".pub");
    {
        LogFile log(path);
        log.SetClock(fixed);
        log.Write(longPath + QStringLiteral(" was converted into /docs/a.pdf, failed: the reason at the end"));
        log.Write(QString(228, QLatin1Char('y')) + QStringLiteral("\U0001F600z"));
        log.Write(QStringLiteral("next"));
    }
    const QList<QByteArray> lines = readFile(path).split('\n');
    ASSERT_GE(lines.size(), 3);
    EXPECT_EQ(lines[0], QByteArray("2014/05/06 09:05:03:007 \t") + longPath.toUtf8()
                            + QByteArray(" was converted into /docs/a.pdf, failed: the reason at the end"));
    EXPECT_EQ(lines[1], QByteArray("2014/05/06 09:05:03:007 \t") + QByteArray(228, 'y') + QByteArray("\xf0\x9f\x98\x80z"));
    EXPECT_EQ(lines[2], QByteArray("2014/05/06 09:05:03:007 \tnext"));
}

// A file name is outside text: with a line end in it, it must not pass for
// a line of its own, nor drive the terminal of whoever reads the log.
TEST(LogFile, ControlCharactersOfAMessageAreWrittenOut)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("a.txt"));
    {
        LogFile log(path);
        log.SetClock(fixed);
        log.Write(QStringLiteral("/docs/x\n2014/05/06 09:05:03:007 \tforged.pub was converted into forged.pdf "
                                 "successfully\x1b[2K.pub was converted into /docs/x.pdf, failed"));
    }
    const QByteArray text = readFile(path);
    EXPECT_EQ(text.left(text.indexOf(kMarker)),
              QByteArray("2014/05/06 09:05:03:007 \t/docs/x\\n2014/05/06 09:05:03:007 \\tforged.pub was converted into "
                         "forged.pdf successfully\\x1b[2K.pub was converted into /docs/x.pdf, failed\n"));
}

TEST(LogFile, SetPathWithTheSameNameWritesNoMarker)
{
    QTemporaryDir dir;
    const QString first = dir.filePath(QStringLiteral("first.txt"));
    const QString second = dir.filePath(QStringLiteral("second.txt"));
    LogFile log(first);
    log.SetClock(fixed);
    log.Write(QStringLiteral("one"));
    log.SetPath(first);
    EXPECT_EQ(readFile(first), QByteArray("2014/05/06 09:05:03:007 \tone\n"));

    log.SetPath(second);
    EXPECT_EQ(readFile(first), QByteArray("2014/05/06 09:05:03:007 \tone\n") + kMarker);
    EXPECT_EQ(log.FullPath(), second);
    log.Write(QStringLiteral("two"));
    EXPECT_EQ(readFile(second), QByteArray("2014/05/06 09:05:03:007 \ttwo\n"));
}

TEST(LogFile, MissingFoldersAreCreatedAndStartsAppend)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("vellumkit/log/log_20140506.txt"));
    for (int start = 0; start < 2; ++start) {
        LogFile log(path);
        log.SetClock(fixed);
        log.Write(QStringLiteral("start"));
    }
    const QByteArray line = "2014/05/06 09:05:03:007 \tstart\n";
    EXPECT_EQ(readFile(path), line + kMarker + line + kMarker);
}

TEST(LogFile, WithoutAStreamWritesAreIgnored)
{
    QTemporaryDir dir;
    const QString blocker = dir.filePath(QStringLiteral("file"));
    QFile f(blocker);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.close();
    // A plain file where the folder should be: the log cannot be opened.
    LogFile log(blocker + QStringLiteral("/log.txt"));
    EXPECT_EQ(log.FullPath(), QString());
    EXPECT_TRUE(log.Problem().contains(blocker)) << log.Problem().toStdString();
    EXPECT_FALSE(log.Write(QStringLiteral("lost")));
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList{QStringLiteral("file")});
}

// Nothing is written until a file is named, and never beside the program
// (installed, that is a system folder).
TEST(LogFile, NoFileUntilOneIsOpenedAndOnlyByItsFullPath)
{
    QTemporaryDir dir;
    const QString before = QDir::currentPath();
    const QString beside = QFileInfo(QString::fromLocal8Bit(program_invocation_name)).absolutePath() + "/demo.log";
    const QFileInfo besideBefore(beside);
    ASSERT_TRUE(QDir::setCurrent(dir.path()));
    {
        LogFile log;
        EXPECT_TRUE(log.FullPath().isEmpty());
        EXPECT_FALSE(log.Write(QStringLiteral("nowhere")));
        EXPECT_FALSE(log.Open(QStringLiteral("demo.log")));
        EXPECT_FALSE(log.Problem().isEmpty());
    }
    QDir::setCurrent(before);
    EXPECT_TRUE(QDir(dir.path()).isEmpty());
    // A file there from an older build is left as it was.
    const QFileInfo besideAfter(beside);
    EXPECT_EQ(besideAfter.exists(), besideBefore.exists());
    EXPECT_EQ(besideAfter.size(), besideBefore.size());
}

// A line that does not reach the disk is a failed write, with the reason.
TEST(LogFile, AWriteThatFailsSaysSo)
{
    LogFile log(QStringLiteral("/dev/full"));
    ASSERT_FALSE(log.FullPath().isEmpty());
    EXPECT_FALSE(log.Write(QStringLiteral("no room")));
    EXPECT_TRUE(log.Problem().contains(QString::fromLocal8Bit(std::strerror(ENOSPC)))) << log.Problem().toStdString();
}

TEST(LogFile, TwoThreadsLeaveWholeLines)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("threads.txt"));
    constexpr int kLines = 1000;
    {
        LogFile log(path);
        auto writer = [&log](char tag) {
            for (int i = 0; i < kLines; ++i)
                log.Write(QStringLiteral("%1 %2 %3").arg(QLatin1Char(tag)).arg(i).arg(QString(40, QLatin1Char(tag))));
        };
        std::thread a(writer, 'a'), b(writer, 'b');
        a.join();
        b.join();
    }
    QList<QByteArray> lines = readFile(path).split('\n');
    // The marker adds "", its line, "" and the split's last "".
    ASSERT_EQ(lines.size(), 2 * kLines + 4);
    static const QRegularExpression whole(
        QStringLiteral("^\\d{4}/\\d\\d/\\d\\d \\d\\d:\\d\\d:\\d\\d:\\d{3} \\t([ab]) (\\d+) ([ab]{40})$"));
    int count[2] = {0, 0};
    for (int i = 0; i < 2 * kLines; ++i) {
        auto m = whole.match(QString::fromUtf8(lines[i]));
        ASSERT_TRUE(m.hasMatch()) << lines[i].constData();
        const int which = m.captured(1) == QLatin1String("a") ? 0 : 1;
        EXPECT_EQ(m.captured(3), QString(40, m.captured(1)[0]));
        EXPECT_EQ(m.captured(2).toInt(), count[which]); // each thread's lines in its own order
        ++count[which];
    }
    EXPECT_EQ(count[0], kLines);
    EXPECT_EQ(count[1], kLines);
}

} // namespace

namespace {

TEST(LogFile, OpenLogFolderHandsTheFolderToTheDesktop)
{
    using platform::testing::ScopedEnv;
    QTemporaryDir bin, logs;
    const QString argdump = QFileInfo(QString::fromLocal8Bit(program_invocation_name)).absolutePath()
                            + QStringLiteral("/tessal-test-argdump");
    ASSERT_TRUE(QFile::link(argdump, bin.filePath(QStringLiteral("xdg-open"))));
    const QString out = bin.filePath(QStringLiteral("opened.txt"));
    ScopedEnv path("PATH", QFile::encodeName(bin.path()));
    ScopedEnv dump("TESSAL_ARGDUMP_OUT", QFile::encodeName(out));

    LogFile log(logs.filePath(QStringLiteral("log/log_20140506.txt")));
    EXPECT_TRUE(log.OpenLogFolder());
    for (int i = 0; i < 500 && !QFile::exists(out); ++i)
        QThread::msleep(20);
    EXPECT_EQ(readFile(out), QFile::encodeName(logs.filePath(QStringLiteral("log"))) + "\n");
}

TEST(LogFile, OpenLogFolderSaysWhenNoProgramOpenedIt)
{
    using platform::testing::ScopedEnv;
    QTemporaryDir bin, logs;
    const QString argdump = QFileInfo(QString::fromLocal8Bit(program_invocation_name)).absolutePath()
                            + QStringLiteral("/tessal-test-argdump");
    ASSERT_TRUE(QFile::link(argdump, bin.filePath(QStringLiteral("xdg-open"))));
    // xdg-open's answer when no program is registered for folders.
    ScopedEnv exitCode("TESSAL_ARGDUMP_EXIT", "3");
    ScopedEnv path("PATH", QFile::encodeName(bin.path()));
    LogFile log(logs.filePath(QStringLiteral("log/log_20140506.txt")));
    EXPECT_FALSE(log.OpenLogFolder());
    EXPECT_EQ(log.LogFolder(), logs.filePath(QStringLiteral("log")));
    // Without any opener at all it is the same.
    ScopedEnv noPath("PATH", QFile::encodeName(logs.path()));
    EXPECT_FALSE(log.OpenLogFolder());
}

} // namespace
