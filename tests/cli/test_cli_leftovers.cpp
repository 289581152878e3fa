// What a run leaves when it is killed, and that no process of ours outlives
// tessal on any way out.

#include "tests/cli/CliRunner.h"
#include "tests/common/PdfCheck.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QThread>

#include <csignal>
#include <functional>
#include <unistd.h>

#include <gtest/gtest.h>

namespace {

// Polls `ready` until it holds or `ms` have passed; its last answer.
bool waitFor(const std::function<bool()> &ready, int ms)
{
    QDeadlineTimer deadline(ms);
    while (!ready()) {
        if (deadline.hasExpired())
            return ready();
        QThread::msleep(20);
    }
    return true;
}

QStringList entries(const QString &folder, const QString &pattern)
{
    return QDir(folder).entryList({pattern}, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
}

// The same anywhere below `folder`: a worker's print files and its
// interpreter's temporary files each lie in a folder of their own there.
QStringList entriesBelow(const QString &folder, const QString &pattern)
{
    QStringList found;
    QDirIterator it(folder, {pattern}, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext())
        found << it.next();
    return found;
}

// Starts tessal on a large poster into `out` and waits until `ready` holds
// for its run folder; the run folder, empty when that never happened.
QString StartPosterAndWaitFor(const CliRunner &runner, QProcess &process, const QString &out,
                              const std::function<bool(const QString &runFolder)> &ready)
{
    const QString runtime = runner.environment().value("XDG_RUNTIME_DIR");
    process.setProcessEnvironment(runner.environment());
    process.start(CliRunner::tessal(),
                  {"-i", CliRunner::corpus("pub2016_grafdaniel_Poster.pub"), "-o", out + "/poster.pdf"});
    if (!process.waitForStarted())
        return {};
    QString runFolder;
    const bool reached = waitFor(
        [&] {
            const QStringList folders = entries(runtime, QStringLiteral("tessaline-%1-*").arg(process.processId()));
            runFolder = folders.isEmpty() ? QString() : runtime + "/" + folders.first();
            return !runFolder.isEmpty() && ready(runFolder);
        },
        60000);
    return reached ? runFolder : QString();
}

// ... until its server has written the print file.
QString StartPosterAndWaitForItsPrintFile(const CliRunner &runner, QProcess &process, const QString &out)
{
    return StartPosterAndWaitFor(runner, process, out,
                                 [](const QString &runFolder) { return !entriesBelow(runFolder, "*.ps").isEmpty(); });
}

TEST(CliLeftovers, AKilledRunTakesItsServersAlongAndTheNextRunClearsWhatItLeft)
{
    CliRunner runner;
    const QString runtime = runner.environment().value("XDG_RUNTIME_DIR");
    const QString tmp = runner.environment().value("TMPDIR");
    const QString out = runner.dir() + "/out";
    ASSERT_TRUE(QDir().mkpath(out));

    QProcess process;
    // Killed once Ghostscript has made its temporary files, wherever it
    // made them, with the server running.
    const QString runFolder = StartPosterAndWaitFor(runner, process, out, [&](const QString &folder) {
        return !entriesBelow(folder, "gs_*").isEmpty() || !entries(tmp, "gs_*").isEmpty();
    });
    ASSERT_FALSE(runFolder.isEmpty()) << "Ghostscript made no temporary files";
    const qint64 pid = process.processId();
    ASSERT_GE(runner.leftoverProcesses(), 2) << "tessal and its server";
    ASSERT_EQ(::kill(pid_t(pid), SIGKILL), 0);
    ASSERT_TRUE(process.waitForFinished(10000));
    EXPECT_TRUE(waitFor([&] { return runner.leftoverProcesses() == 0; }, 3000)) << "a server outlived tessal";

    // What SIGKILL left, and what only a run of that pid could have left.
    ASSERT_TRUE(QFileInfo(runFolder).isDir());
    EXPECT_TRUE(entries(tmp, "gs_*").isEmpty()) << "Ghostscript's temporary files belong in the run folder";
    QFile stray(out + QStringLiteral("/.tessal-%1-5eed.pdf").arg(pid));
    ASSERT_TRUE(stray.open(QIODevice::WriteOnly));
    stray.close();
    QFile inRunFolder(runFolder + "/gs_planted");
    ASSERT_TRUE(inRunFolder.open(QIODevice::WriteOnly));
    inRunFolder.close();
    // Never reached through a link, kept for a run that is alive, left when not ours by name.
    const QString outside = runner.dir() + "/outside";
    ASSERT_TRUE(QDir().mkpath(outside));
    QFile precious(outside + "/precious");
    ASSERT_TRUE(precious.open(QIODevice::WriteOnly));
    precious.close();
    ASSERT_TRUE(QFile::link(outside, runFolder + "/link-out"));
    const QString linkedFolder = runtime + QStringLiteral("/tessaline-%1-linked").arg(pid);
    ASSERT_TRUE(QFile::link(outside, linkedFolder));
    const QString living = runtime + QStringLiteral("/tessaline-%1-alive0").arg(::getpid());
    ASSERT_TRUE(QDir().mkpath(living));
    const QString livingPdf = out + QStringLiteral("/.tessal-%1-alive.pdf").arg(::getpid());
    QFile alive(livingPdf);
    ASSERT_TRUE(alive.open(QIODevice::WriteOnly));
    alive.close();
    const QString notOurs = runtime + "/tessaline-other";
    ASSERT_TRUE(QDir().mkpath(notOurs));

    auto r = runner.run({"-i", CliRunner::corpus("pub2007_poi_Simple.pub"), "-o", out + "/simple.pdf"});
    ASSERT_EQ(r.exitCode, 0) << r.stderrText.toStdString();
    EXPECT_EQ(PdfPageCount(out + "/simple.pdf"), 1);
    EXPECT_FALSE(QFileInfo::exists(runFolder)) << "the killed run's folder, print file and gs_* files";
    EXPECT_FALSE(QFileInfo::exists(stray.fileName()));
    EXPECT_TRUE(QFileInfo::exists(outside + "/precious"));
    EXPECT_TRUE(QFileInfo(linkedFolder).isSymLink()) << "a link is never taken for a run folder";
    EXPECT_TRUE(QFileInfo(living).isDir());
    EXPECT_TRUE(QFileInfo::exists(livingPdf));
    EXPECT_TRUE(QFileInfo(notOurs).isDir());
    QStringList kept{"tessaline-other", QFileInfo(linkedFolder).fileName(), QFileInfo(living).fileName()};
    kept.sort();
    EXPECT_EQ(entries(runtime, "tessaline-*"), kept);
}

// SIGINT and SIGTERM during a one-document run: stopped like Cancel, the
// server ended, nothing left, the interruption logged.
class StoppedBySignal : public ::testing::TestWithParam<int> {};

TEST_P(StoppedBySignal, NothingIsLeftAndTheLogSaysWhy)
{
    const int signo = GetParam();
    CliRunner runner;
    const QString runtime = runner.environment().value("XDG_RUNTIME_DIR");
    const QString out = runner.dir() + "/out";
    ASSERT_TRUE(QDir().mkpath(out));
    QProcess process;
    ASSERT_FALSE(StartPosterAndWaitForItsPrintFile(runner, process, out).isEmpty());
    const qint64 pid = process.processId();
    ASSERT_EQ(::kill(pid_t(pid), signo), 0);
    ASSERT_TRUE(process.waitForFinished(60000));
    const QByteArray err = process.readAllStandardError();
    EXPECT_EQ(process.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(process.exitCode(), 128 + signo) << err.toStdString();
    EXPECT_EQ(runner.leftoverProcesses(), 0);
    EXPECT_EQ(entries(out, "*"), QStringList()) << "no partial PDF, no .tessal-* file";
    EXPECT_EQ(entries(runtime, "tessaline-*"), QStringList());
    QFile log(runner.logFile());
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    const QByteArray text = log.readAll();
    EXPECT_TRUE(text.contains(signo == SIGINT ? "The run was interrupted by SIGINT."
                                              : "The run was interrupted by SIGTERM."))
        << text.toStdString();
}

INSTANTIATE_TEST_SUITE_P(CliLeftovers, StoppedBySignal, ::testing::Values(SIGINT, SIGTERM),
                         [](const ::testing::TestParamInfo<int> &info) {
                             return std::string(info.param == SIGINT ? "SIGINT" : "SIGTERM");
                         });

// Every way out of tessal: no process of ours stays behind, nor its run folder.
struct EarlyExit {
    const char *name;
    QStringList args;
    int exitCode;
};

class NoSurvivor : public ::testing::TestWithParam<EarlyExit> {};

TEST_P(NoSurvivor, NoProcessOrRunFolderOutlivesTessal)
{
    CliRunner runner;
    const QString existing = runner.dir() + "/existing.pdf";
    QFile file(existing);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    QStringList args;
    for (QString arg : GetParam().args)
        args << arg.replace("@DIR", runner.dir()).replace("@CORPUS", CliRunner::corpus(QString()));
    auto r = runner.run(args);
    EXPECT_EQ(r.exitCode, GetParam().exitCode) << r.stderrText.toStdString();
    // Checked at once: the servers end before tessal does, not a moment after.
    EXPECT_EQ(runner.leftoverProcesses(), 0);
    for (const char *base : {"TMPDIR", "XDG_RUNTIME_DIR"})
        EXPECT_EQ(entries(runner.environment().value(base), "tessaline-*"), QStringList()) << base;
}

INSTANTIATE_TEST_SUITE_P(
    CliLeftovers, NoSurvivor,
    ::testing::Values(EarlyExit{"MissingSource", {"-i", "@DIR/missing.pub", "-o", "@DIR/x.pdf"}, 255},
                      EarlyExit{"FolderAsSource", {"-i", "@DIR", "-o", "@DIR/x.pdf"}, 255},
                      EarlyExit{"BadCommandLine", {"-j", "0", "-d", "@DIR", "@CORPUS/pub2007_poi_Simple.pub"}, 253},
                      EarlyExit{"ThreeBareNames", {"a.pub", "b.pub", "c.pub"}, 253},
                      EarlyExit{"Usage", {"-i"}, 253},
                      EarlyExit{"Help", {"--help"}, 0},
                      EarlyExit{"Version", {"--version"}, 0},
                      EarlyExit{"RefusedOutput", {"-i", "@CORPUS/pub2007_poi_Simple.pub", "-o", "@DIR/existing.pdf"},
                                254},
                      EarlyExit{"Converted", {"-i", "@CORPUS/pub2007_poi_Simple.pub", "-o", "@DIR/y.pdf"}, 0}),
    [](const ::testing::TestParamInfo<EarlyExit> &info) { return std::string(info.param.name); });

} // namespace
