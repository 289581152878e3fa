// End to end: the built tessal with the real server, CUPS queue and
// Ghostscript, run without a display as a script would.

#include "tests/cli/CliRunner.h"
#include "tests/common/CorpusDamage.h"
#include "tests/common/PdfCheck.h"

#include "platform/InstanceGuard.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <memory>
#include <pty.h>
#include <sched.h>
#include <sys/wait.h>
#include <sys/mount.h>
#include <unistd.h>
#include <vector>

#include <gtest/gtest.h>

namespace {

const QString kBrochure = QStringLiteral("pub2003-07_poi_SampleBrochure.pub"); // two pages
const QString kSimple = QStringLiteral("pub2007_poi_Simple.pub");

QByteArray fileHash(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256);
}

bool writeFile(const QString &path, const QByteArray &data)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(data) == data.size();
}

class Cli : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(QFile::exists(CliRunner::tessal())) << "tessal is not built"; }
    CliRunner runner;
};

TEST_F(Cli, ConvertsADocumentWithItsPageCount)
{
    const QString out = runner.dir() + "/brochure.pdf";
    auto r = runner.run({"-i", CliRunner::corpus(kBrochure), "-o", out});
    ASSERT_EQ(r.exitCode, 0) << r.stderrText.toStdString();
    EXPECT_EQ(PdfPageCount(out), 2);
    // Named after the document, as a printed job is.
    EXPECT_EQ(PdfInfo(out, QStringLiteral("Title")), QFileInfo(CliRunner::corpus(kBrochure)).fileName());
    EXPECT_EQ(runner.leftoverProcesses(), 0);
}

TEST_F(Cli, PageRangeGivesOnlyThosePages)
{
    const QString out = runner.dir() + "/second.pdf";
    auto r = runner.run({"-f", "2", "-l", "2", "-i", CliRunner::corpus(kBrochure), "-o", out});
    ASSERT_EQ(r.exitCode, 0) << r.stderrText.toStdString();
    EXPECT_EQ(PdfPageCount(out), 1);
}

TEST_F(Cli, ExistingOutputIsKeptWithoutReplaceAndReplacedWithIt)
{
    const QString out = runner.dir() + "/existing.pdf";
    const QByteArray old = "not really a pdf, but ours";
    ASSERT_TRUE(writeFile(out, old));

    auto refused = runner.run({"-i", CliRunner::corpus(kSimple), "-o", out});
    EXPECT_EQ(refused.exitCode, 254);
    EXPECT_EQ(fileHash(out), QCryptographicHash::hash(old, QCryptographicHash::Sha256));
    EXPECT_EQ(runner.leftoverProcesses(), 0);

    auto replaced = runner.run({"-r", "-i", CliRunner::corpus(kSimple), "-o", out});
    ASSERT_EQ(replaced.exitCode, 0) << replaced.stderrText.toStdString();
    EXPECT_EQ(PdfPageCount(out), 1);
}

// Each bad input gets its exit code and a message that says what is wrong
// with it, naming the file as a full path.
TEST_F(Cli, EveryBadInputIsToldWithItsExitCode)
{
    const QString dir = runner.dir();
    ASSERT_TRUE(QDir().mkpath(dir + "/work/folder.pub"));
    struct Case {
        QStringList args;
        int code;
        QStringList stderrHas;
        const char *notHas = nullptr;
    };
    const Case cases[] = {
        {{"-i", dir + "/missing.pub"}, 255, {dir + "/missing.pub does not exist."}, "doesn't exist"},
        // A relative name is told as the full path it stands for.
        {{"-i", "nothere.pub"}, 255, {dir + "/work/nothere.pub does not exist."}},
        {{"-i", "folder.pub"}, 255, {dir + "/work/folder.pub is a folder", "tessal -d"}},
        {{"-h"}, 253, {"Usage: tessal [Option] <PUB File> [<PDF File>]"}},
        {{"-f", "abc", "-i", "a.pub"}, 253, {"-f abc: \"abc\" is not a whole number.", "-f <page number> : First page"}},
        {{"-f", "99999999999", "-i", "a.pub"}, 253, {"-f 99999999999: the number is too large.", "Usage:"}},
        {{"-j", "abc", "-d", dir + "/out", "a.pub"}, 253, {"-j abc: \"abc\" is not a whole number."}},
        {{"-i"}, 253, {"-i needs the name of the PUB file to convert."}},
        {{"-f", "2", "-l", "1", "-i", CliRunner::corpus(kSimple)}, 253,
         {"The first page (2) comes after the last page (1)"}, "Usage:"},
        {{"-l", "0", "-i", CliRunner::corpus(kSimple)}, 253, {"The first page (1) comes after the last page (0)"}},
        // Beyond the end of the document: only the document knows its pages.
        {{"-f", "99", "-i", CliRunner::corpus(kBrochure), "-o", dir + "/far.pdf"}, 253,
         {CliRunner::corpus(kBrochure) + ": failed: The document has 2 pages: page 99 is beyond its end."},
         "runs backwards"},
        // A bare name is the document, as the usage line says.
        {{dir + "/missing.pub"}, 255, {dir + "/missing.pub does not exist."}},
        {{"a.pub", "b.pub", "c.pub"}, 253, {"tessal -d <folder>"}},
        {{"-d", dir + "/out", dir + "/missing.pub"}, 255, {"tessal: " + dir + "/missing.pub does not exist."}},
        {{"-j", "0", "-d", dir + "/out", "a.pub"}, 253, {"-j needs a number of at least 1."}},
        {{"--frobnicate", "-i", dir + "/missing.pub"}, 255, {"unknown option --frobnicate is ignored"}},
        {{"-r"}, 0, {}},
    };
    for (const Case &c : cases) {
        auto r = runner.run(c.args, 300000, dir + "/work");
        const QString err = QString::fromUtf8(r.stderrText);
        EXPECT_EQ(r.exitCode, c.code) << c.args.join(' ').toStdString() << "\n" << err.toStdString();
        for (const QString &part : c.stderrHas)
            EXPECT_TRUE(err.contains(part)) << part.toStdString() << " not in:\n" << err.toStdString();
        if (c.notHas) {
            EXPECT_FALSE(err.contains(QString::fromUtf8(c.notHas))) << err.toStdString();
        }
    }
    EXPECT_FALSE(QFile::exists(dir + "/far.pdf"));
    EXPECT_EQ(runner.leftoverProcesses(), 0);
}

// With a German locale the command line speaks German.
TEST_F(Cli, MessagesFollowTheLanguageOfTheLocale)
{
    runner.setEnv("LANG", "de_DE.UTF-8");
    auto r = runner.run({"-f", "2", "-l", "1", "-i", CliRunner::corpus(kSimple)});
    EXPECT_EQ(r.exitCode, 253);
    const QString err = QString::fromUtf8(r.stderrText);
    EXPECT_TRUE(err.contains(QString::fromUtf8("Die erste Seite (2) kommt nach der letzten Seite (1)"))) << err.toStdString();
}

TEST_F(Cli, CorruptDocumentFailsWithoutOutputOrLeftoverServer)
{
    const QString bad = runner.dir() + "/broken.pub";
    QFile source(CliRunner::corpus(kBrochure));
    ASSERT_TRUE(source.open(QIODevice::ReadOnly));
    ASSERT_TRUE(writeFile(bad, source.read(3000)));
    const QString out = runner.dir() + "/broken.pdf";

    auto r = runner.run({"-i", bad, "-o", out});
    EXPECT_EQ(r.exitCode, 254);
    EXPECT_FALSE(QFile::exists(out));
    EXPECT_EQ(runner.leftoverProcesses(), 0);
    const QString err = QString::fromUtf8(r.stderrText);
    EXPECT_TRUE(err.contains("failed"));
    // The server's reason reaches the user, not only "failed".
    EXPECT_TRUE(err.contains("damaged document") || err.contains("not a Publisher document")) << err.toStdString();
}

// A damaged document fails with "damaged document" and leaves no PDF:
// before the container was checked, a Publisher 98 document cut to half its
// bytes came out as three blank pages and exit 0, and before the text
// stream was, a Publisher 2000 document with its story lengths shifted came
// out as one blank page.
class DamagedDocument : public Cli, public ::testing::WithParamInterface<corpusdamage::Damage> {};

TEST_P(DamagedDocument, FailsAsDamagedWithoutOutput)
{
    QFile source(CliRunner::corpus(GetParam().document));
    ASSERT_TRUE(source.open(QIODevice::ReadOnly));
    const std::string bytes = corpusdamage::damaged(GetParam(), source.readAll().toStdString());
    ASSERT_FALSE(bytes.empty());
    const QString damaged = runner.dir() + "/damaged.pub";
    ASSERT_TRUE(writeFile(damaged, QByteArray::fromStdString(bytes)));
    const QString out = runner.dir() + "/damaged.pdf";

    auto r = runner.run({"-i", damaged, "-o", out});
    EXPECT_EQ(r.exitCode, 254) << r.stderrText.toStdString();
    EXPECT_TRUE(r.stderrText.contains("damaged document")) << r.stderrText.toStdString();
    EXPECT_FALSE(QFile::exists(out));
    EXPECT_EQ(runner.leftoverProcesses(), 0);
}

INSTANTIATE_TEST_SUITE_P(CorpusDamage, DamagedDocument,
                         ::testing::Values(corpusdamage::cutTo("pub98_libmspubtest_essai98.pub", 0.5),
                                           corpusdamage::cutTo("pub2003-07_poi_SampleBrochure.pub", 0.9),
                                           corpusdamage::cutTo("pub2007_poi_Sample.pub", 0.99),
                                           corpusdamage::kStoryLengthShifted));

// Options the interpreter cannot produce: the user reads why on stderr, the
// document is not converted and no unprotected PDF appears.
TEST_F(Cli, EncryptionWithoutAnOwnerPasswordIsRefusedWithItsReason)
{
    ASSERT_TRUE(QDir().mkpath(QFileInfo(runner.registryFile()).path()));
    ASSERT_TRUE(writeFile(runner.registryFile(), "Windows Registry Editor Version 5.00\r\n\r\n"
                                                 "[HKEY_CURRENT_USER\\Software\\Corvanta\\vellumkit\\Option]\r\n"
                                                 "\"bNotFirstRun\"=\"TRUE\"\r\n"
                                                 "\"bUseSecurity\"=\"TRUE\"\r\n"));
    const QString out = runner.dir() + "/locked.pdf";
    auto r = runner.run({"-i", CliRunner::corpus(kSimple), "-o", out});
    EXPECT_EQ(r.exitCode, 254);
    EXPECT_FALSE(QFile::exists(out));
    EXPECT_EQ(runner.leftoverProcesses(), 0);
    const QString err = QString::fromUtf8(r.stderrText);
    const qsizetype told = err.indexOf(
        "Tessaline: The owner password cannot be empty. Please set it in the PDF options (Security).");
    const qsizetype failed = err.indexOf(CliRunner::corpus(kSimple) + ": failed");
    const qsizetype why = err.indexOf("Ghostscript cannot run with these PDF options.");
    EXPECT_GE(told, 0) << err.toStdString();
    EXPECT_GT(failed, told) << err.toStdString();
    EXPECT_GT(why, failed) << err.toStdString();
    // The log line carries the reason after its usual start.
    QFile log(runner.logFile());
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    EXPECT_TRUE(QString::fromUtf8(log.readAll())
                    .contains(out + ", failed: Ghostscript cannot run with these PDF options."))
        << runner.logFile().toStdString();
}

TEST_F(Cli, UnusualPathsConvertAndAreLoggedExactly)
{
    const QString folder = runner.dir() + QString::fromUtf8("/dossier été 50%off");
    ASSERT_TRUE(QDir().mkpath(folder));
    const QString src = folder + QString::fromUtf8("/Brochüre %d %s.pub");
    ASSERT_TRUE(QFile::copy(CliRunner::corpus(kSimple), src));
    const QString out = folder + "/50%off.pdf";

    auto r = runner.run({"-i", src, "-o", out});
    ASSERT_EQ(r.exitCode, 0) << r.stderrText.toStdString();
    EXPECT_EQ(PdfPageCount(out), 1);
    EXPECT_EQ(PdfInfo(out, QStringLiteral("Title")), QString::fromUtf8("Brochüre %d %s.pub"));

    QFile log(runner.logFile());
    ASSERT_TRUE(log.open(QIODevice::ReadOnly)) << runner.logFile().toStdString();
    const QString text = QString::fromUtf8(log.readAll());
    EXPECT_TRUE(text.contains(src + " was converted into " + out + " successfully")) << text.toStdString();
}


// Full and read-only file systems, as small tmpfs mounts in a mount
// namespace of this test alone (tessal inherits it); a folder that does not
// exist. Each: exit 254, the cause named, nothing of ours left, an earlier
// PDF untouched.
TEST_F(Cli, WriteFailuresNameTheirCauseAndKeepTheEarlierPdf)
{
    if (::unshare(CLONE_NEWNS) != 0 || ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0)
        GTEST_SKIP() << "no mount namespace here: " << std::strerror(errno);
    struct Case { const char *name; bool readOnly; bool mount; const char *cause; };
    const Case cases[] = {
        {"full", false, true, "not enough disk space"},
        {"read-only", true, true, "read-only file system"},
        {"missing", false, false, "the folder does not exist"},
    };
    const QByteArray earlier = "an earlier PDF";
    for (const Case &c : cases) {
        const QString folder = runner.dir() + "/" + c.name;
        if (c.mount) {
            ASSERT_TRUE(QDir().mkpath(folder));
            ASSERT_EQ(::mount("tmpfs", QFile::encodeName(folder).constData(), "tmpfs", 0, "size=64k"), 0)
                << std::strerror(errno);
            ASSERT_TRUE(writeFile(folder + "/old.pdf", earlier));
            if (c.readOnly)
                ASSERT_EQ(::mount(nullptr, QFile::encodeName(folder).constData(), nullptr, MS_REMOUNT | MS_RDONLY,
                                  nullptr), 0) << std::strerror(errno);
        }
        // The brochure's PDF does not fit in 64 KiB.
        for (const QString &name : {QStringLiteral("old.pdf"), QStringLiteral("new.pdf")}) {
            auto r = runner.run({"-r", "-i", CliRunner::corpus(kBrochure), "-o", folder + "/" + name});
            const QString err = QString::fromUtf8(r.stderrText);
            EXPECT_EQ(r.exitCode, 254) << c.name << " " << err.toStdString();
            EXPECT_TRUE(err.contains(c.cause)) << c.name << " " << err.toStdString();
        }
        if (c.mount) {
            EXPECT_EQ(QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
                      QStringList{"old.pdf"}) << c.name;
            QFile old(folder + "/old.pdf");
            ASSERT_TRUE(old.open(QIODevice::ReadOnly));
            EXPECT_EQ(old.readAll(), earlier) << c.name;
            old.close();
            ::umount2(QFile::encodeName(folder).constData(), MNT_DETACH);
        }
    }
    EXPECT_EQ(runner.leftoverProcesses(), 0);
}


// SIGINT and SIGTERM during a parallel run stop every worker: no server,
// print file or partial PDF stays, an earlier PDF is kept, every PDF there
// is whole, and the exit code tells the signal.
TEST_F(Cli, ASignalStopsEveryWorkerAndLeavesNothingHalfDone)
{
    for (const int signo : {SIGINT, SIGTERM}) {
        const QString out = runner.dir() + QStringLiteral("/signal-%1").arg(signo);
        ASSERT_TRUE(QDir().mkpath(out));
        const QByteArray earlier = "an earlier PDF";
        ASSERT_TRUE(writeFile(out + "/pub2007_poi_Simple.pdf", earlier));
        QProcess process;
        process.setProcessEnvironment(runner.environment());
        process.start(CliRunner::tessal(), {"-j", "2", "-d", out, CliRunner::corpus(QString())});
        ASSERT_TRUE(process.waitForStarted());
        // Stopped once the first document is through, with others in flight.
        QByteArray err;
        while (!err.contains('\n') && process.state() == QProcess::Running) {
            process.waitForReadyRead(200);
            err += process.readAllStandardError();
        }
        ASSERT_EQ(::kill(pid_t(process.processId()), signo), 0);
        ASSERT_TRUE(process.waitForFinished(120000));
        err += process.readAllStandardError();
        EXPECT_EQ(process.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(process.exitCode(), 128 + signo) << err.toStdString();
        EXPECT_EQ(runner.leftoverProcesses(), 0);
        QFile log(runner.logFile());
        ASSERT_TRUE(log.open(QIODevice::ReadOnly));
        EXPECT_TRUE(log.readAll().contains(signo == SIGINT ? "The run was interrupted by SIGINT."
                                                           : "The run was interrupted by SIGTERM."));
        for (const QString &name : QDir(out).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot)) {
            if (name == "pub2007_poi_Simple.pdf")
                continue;
            EXPECT_GE(PdfPageCount(out + "/" + name), 1) << name.toStdString();
        }
        QFile old(out + "/pub2007_poi_Simple.pdf");
        ASSERT_TRUE(old.open(QIODevice::ReadOnly));
        EXPECT_EQ(old.readAll(), earlier);
        for (const char *base : {"TMPDIR", "XDG_RUNTIME_DIR"})
            EXPECT_TRUE(QDir(runner.environment().value(base)).entryList({"tessaline-*"}, QDir::AllEntries).isEmpty());
    }
}


// Two runs writing one PDF at once: without -r exactly one wins, and the
// PDF is that run's document whole, never a mix or a cut file.
TEST_F(Cli, TwoRunsIntoOnePdfLeaveOneWholeWinner)
{
    const QString out = runner.dir() + "/contested.pdf";
    const QStringList documents = {kSimple, kBrochure};
    std::vector<std::unique_ptr<QProcess>> runs;
    for (const QString &document : documents) {
        auto process = std::make_unique<QProcess>();
        process->setProcessEnvironment(runner.environment());
        process->start(CliRunner::tessal(), {"-i", CliRunner::corpus(document), "-o", out});
        runs.push_back(std::move(process));
    }
    int winner = -1, winners = 0;
    for (int i = 0; i < 2; ++i) {
        QProcess &process = *runs[std::size_t(i)];
        ASSERT_TRUE(process.waitForFinished(300000));
        const int code = process.exitCode();
        EXPECT_TRUE(code == 0 || code == 254) << code;
        if (code == 0) {
            winner = i;
            ++winners;
        }
    }
    ASSERT_EQ(winners, 1);
    EXPECT_EQ(PdfPageCount(out), documents[winner] == kSimple ? 1 : 2);
    EXPECT_EQ(RunTool(QStringLiteral("qpdf"), {"--check", out}).exitCode, 0);
    EXPECT_EQ(QDir(runner.dir()).entryList({".tessal-*"}, QDir::Files | QDir::Hidden), QStringList());
}

// A window holding the per-user guard keeps no command line from working,
// and command-line runs go side by side: four started together all convert.
TEST_F(Cli, FourRunsAtOnceBesideAWindowAllConvert)
{
    // Take the guard as a running window would, in the runner's user space.
    const QByteArray previous = qgetenv("XDG_RUNTIME_DIR");
    qputenv("XDG_RUNTIME_DIR", runner.environment().value("XDG_RUNTIME_DIR").toUtf8());
    platform::InstanceGuard guard(QStringLiteral("vellumkit"));
    qputenv("XDG_RUNTIME_DIR", previous);
    ASSERT_TRUE(guard.acquired());

    const QStringList documents = {kSimple, kBrochure, kSimple, kBrochure};
    std::vector<std::unique_ptr<QProcess>> runs;
    for (int i = 0; i < documents.size(); ++i) {
        auto process = std::make_unique<QProcess>();
        process->setProcessEnvironment(runner.environment());
        process->start(CliRunner::tessal(), {"-i", CliRunner::corpus(documents[i]), "-o",
                                             runner.dir() + QStringLiteral("/four-%1.pdf").arg(i)});
        runs.push_back(std::move(process));
    }
    for (int i = 0; i < documents.size(); ++i) {
        QProcess &process = *runs[std::size_t(i)];
        ASSERT_TRUE(process.waitForFinished(300000));
        EXPECT_EQ(process.exitCode(), 0) << process.readAllStandardError().toStdString();
        EXPECT_EQ(PdfPageCount(runner.dir() + QStringLiteral("/four-%1.pdf").arg(i)), documents[i] == kSimple ? 1 : 2);
    }
    EXPECT_EQ(runner.leftoverProcesses(), 0);
}

TEST_F(Cli, CommandLineRunDoesNotWriteTheSettings)
{
    // Not even a first run seeds them: that is the window's business.
    const QString out = runner.dir() + "/simple.pdf";
    auto first = runner.run({"-i", CliRunner::corpus(kSimple), "-o", out});
    ASSERT_EQ(first.exitCode, 0) << first.stderrText.toStdString();
    EXPECT_FALSE(QFile::exists(runner.registryFile()));

    ASSERT_TRUE(QDir().mkpath(QFileInfo(runner.registryFile()).path()));
    ASSERT_TRUE(writeFile(runner.registryFile(), "Windows Registry Editor Version 5.00\r\n\r\n"
                                                 "[HKEY_CURRENT_USER\\Software\\Corvanta\\vellumkit\\Option]\r\n"
                                                 "\"bNotFirstRun\"=\"TRUE\"\r\n"));
    const QByteArray before = fileHash(runner.registryFile());
    auto r = runner.run({"-r", "-i", CliRunner::corpus(kSimple), "-o", out});
    ASSERT_EQ(r.exitCode, 0) << r.stderrText.toStdString();
    EXPECT_EQ(fileHash(runner.registryFile()), before);
}

// -d with good, damaged and missing documents and a folder of documents: a
// line for each, the good ones converted, and the exit code of the worst.
TEST_F(Cli, ManyDocumentsTellEachOneAndExitWithTheWorst)
{
    const QString in = runner.dir() + "/in";
    ASSERT_TRUE(QDir().mkpath(in));
    ASSERT_TRUE(QFile::copy(CliRunner::corpus(kSimple), in + "/one.pub"));
    ASSERT_TRUE(QFile::copy(CliRunner::corpus(kBrochure), in + "/two.pub"));
    ASSERT_TRUE(writeFile(in + "/notes.txt", "not a document"));
    const QString bad = runner.dir() + "/broken.pub";
    QFile source(CliRunner::corpus(kBrochure));
    ASSERT_TRUE(source.open(QIODevice::ReadOnly));
    ASSERT_TRUE(writeFile(bad, source.read(3000)));
    const QString out = runner.dir() + "/out";

    struct Case { QStringList names; int code; };
    const Case cases[] = {
        {{in}, 0},
        {{in, runner.dir() + "/missing.pub"}, 255},
        {{in, bad, runner.dir() + "/missing.pub"}, 254},
    };
    for (const Case &c : cases) {
        QDir(out).removeRecursively();
        auto r = runner.run(QStringList{"-j", "2", "-d", out} + c.names);
        const QString err = QString::fromUtf8(r.stderrText);
        EXPECT_EQ(r.exitCode, c.code) << c.names.join(' ').toStdString() << "\n" << err.toStdString();
        EXPECT_EQ(PdfPageCount(out + "/one.pdf"), 1) << err.toStdString();
        EXPECT_EQ(PdfPageCount(out + "/two.pdf"), 2) << err.toStdString();
        EXPECT_TRUE(err.contains(in + "/one.pub: converted into " + out + "/one.pdf")) << err.toStdString();
        // The last line sums the run up.
        const QStringList lines = err.trimmed().split('\n');
        const int failed = c.names.contains(bad) ? 1 : 0;
        EXPECT_TRUE(lines.last().startsWith(QStringLiteral("tessal: 2 converted, %1 failed, 0 skipped").arg(failed)))
            << lines.last().toStdString();
        EXPECT_TRUE(lines.last().endsWith(QStringLiteral("the PDF files are in ") + out)) << lines.last().toStdString();
        EXPECT_FALSE(QFile::exists(out + "/notes.pdf"));
        EXPECT_FALSE(QFile::exists(out + "/broken.pdf"));
        if (c.names.contains(bad))
            EXPECT_TRUE(err.contains(bad + ": failed: ")) << err.toStdString();
        if (c.code == 255 || c.names.size() == 3)
            EXPECT_TRUE(err.contains(runner.dir() + "/missing.pub does not exist.")) << err.toStdString();
        // Nothing of ours is left in the folder but the PDFs.
        EXPECT_EQ(QDir(out).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
                  (QStringList{"one.pdf", "two.pdf"}));
    }
    EXPECT_EQ(runner.leftoverProcesses(), 0);
}

// On a terminal a run of many documents counts them as it goes ("1/2"),
// on a line that the documents' own lines pass by.
TEST_F(Cli, ManyDocumentsCountOnATerminal)
{
    const QString in = runner.dir() + "/in";
    ASSERT_TRUE(QDir().mkpath(in));
    ASSERT_TRUE(QFile::copy(CliRunner::corpus(kSimple), in + "/one.pub"));
    ASSERT_TRUE(QFile::copy(CliRunner::corpus(kBrochure), in + "/two.pub"));
    const QString out = runner.dir() + "/out";

    // Everything the child needs is made before it is forked.
    std::vector<QByteArray> args = {QFile::encodeName(CliRunner::tessal()), "-j", "1", "-d", QFile::encodeName(out),
                                    QFile::encodeName(in)};
    std::vector<char *> argv;
    for (QByteArray &a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    std::vector<QByteArray> vars;
    for (const QString &v : runner.environment().toStringList())
        vars.push_back(v.toLocal8Bit());
    std::vector<char *> envp;
    for (QByteArray &v : vars)
        envp.push_back(v.data());
    envp.push_back(nullptr);

    int terminal = -1;
    const pid_t pid = ::forkpty(&terminal, nullptr, nullptr, nullptr);
    ASSERT_GE(pid, 0) << std::strerror(errno);
    if (pid == 0) {
        ::execve(argv[0], argv.data(), envp.data());
        ::_exit(127);
    }
    QByteArray seen;
    char buffer[4096];
    for (;;) {
        const ssize_t n = ::read(terminal, buffer, sizeof buffer);
        if (n > 0)
            seen.append(buffer, int(n));
        else if (n == 0 || errno != EINTR)
            break; // EIO once the child has gone
    }
    ::close(terminal);
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << seen.toStdString();
    EXPECT_TRUE(seen.contains("0/2")) << seen.toStdString();
    EXPECT_TRUE(seen.contains("1/2")) << seen.toStdString();
    EXPECT_TRUE(seen.contains("tessal: 2 converted, 0 failed, 0 skipped")) << seen.toStdString();
    EXPECT_EQ(PdfPageCount(out + "/two.pdf"), 2);
}

// An output that is a link to someone's file: without -r nothing changes,
// with -r the link itself is replaced by the PDF and its target is untouched.
TEST_F(Cli, AnOutputLinkIsReplacedAsALinkNeverThroughIt)
{
    const QString target = runner.dir() + "/private.txt";
    const QByteArray secret = "the victim's own file";
    ASSERT_TRUE(writeFile(target, secret));
    ASSERT_TRUE(QFile::setPermissions(target, QFileDevice::ReadOwner | QFileDevice::WriteOwner));
    const QString out = runner.dir() + "/shared.pdf";
    ASSERT_TRUE(QFile::link(target, out));

    auto kept = runner.run({"-i", CliRunner::corpus(kSimple), "-o", out});
    EXPECT_EQ(kept.exitCode, 254);
    EXPECT_EQ(QFileInfo(out).symLinkTarget(), target);
    EXPECT_EQ(fileHash(target), QCryptographicHash::hash(secret, QCryptographicHash::Sha256));

    auto replaced = runner.run({"-r", "-i", CliRunner::corpus(kSimple), "-o", out});
    ASSERT_EQ(replaced.exitCode, 0) << replaced.stderrText.toStdString();
    EXPECT_FALSE(QFileInfo(out).isSymLink());
    EXPECT_EQ(PdfPageCount(out), 1);
    EXPECT_EQ(fileHash(target), QCryptographicHash::hash(secret, QCryptographicHash::Sha256));
    EXPECT_EQ(QFile::permissions(target), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadUser
                                              | QFileDevice::WriteUser);
}

// Folders planted under any name a run might expect, in both places it
// makes its private folder, block nothing.
TEST_F(Cli, PlantedPrivateFoldersBlockNothing)
{
    for (const QString &base : {runner.environment().value("TMPDIR"), runner.environment().value("XDG_RUNTIME_DIR")}) {
        for (const QString &name : {QStringLiteral("tessaline-%1").arg(getuid()), QStringLiteral("tessaline")}) {
            ASSERT_TRUE(QDir().mkpath(base + "/" + name));
            QFile::setPermissions(base + "/" + name, QFileDevice::ReadOwner | QFileDevice::ExeOwner
                                                         | QFileDevice::ReadOther | QFileDevice::ExeOther);
        }
    }
    const QString out = runner.dir() + "/planted.pdf";
    auto r = runner.run({"-i", CliRunner::corpus(kSimple), "-o", out});
    ASSERT_EQ(r.exitCode, 0) << r.stderrText.toStdString();
    EXPECT_EQ(PdfPageCount(out), 1);
    // The run's own folder went with it.
    for (const QString &base : {runner.environment().value("TMPDIR"), runner.environment().value("XDG_RUNTIME_DIR")})
        EXPECT_TRUE(QDir(base).entryList({"tessaline-*-*"}, QDir::AllEntries).isEmpty()) << base.toStdString();
}

} // namespace
