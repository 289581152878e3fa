// End to end: the built tessal with the real server, CUPS queue and
// Ghostscript, run without a display as a script would.

#include "tests/cli/CliRunner.h"
#include "tests/common/PdfCheck.h"

#include "platform/InstanceGuard.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>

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

TEST_F(Cli, ExitCodesForMissingSourceUsageAndNothingToDo)
{
    struct Case { QStringList args; int code; const char *stderrHas; };
    const Case cases[] = {
        {{"-i", runner.dir() + "/missing.pub"}, 255, "The source file doesn't exist."},
        {{"-h"}, 253, "Usage: tessal [Option] <PUB File> [<PDF File>]"},
        {{"-f", "abc", "-i", "a.pub"}, 253, "-f <page number> : First page to be converted"},
        {{"-f", "99999999999", "-i", "a.pub"}, 253, "Usage:"},
        // Documents without an option open the window with them: without a
        // display that cannot be, and the start says so.
        {{"a.pub"}, 1, "the window needs a display"},
        {{"-r"}, 0, ""},
    };
    for (const Case &c : cases) {
        auto r = runner.run(c.args);
        EXPECT_EQ(r.exitCode, c.code) << c.args.join(' ').toStdString();
        EXPECT_TRUE(r.stderrText.contains(c.stderrHas)) << r.stderrText.toStdString();
    }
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
        "Tessaline: The owner password can not be empty, pleaset set it in the option dialog.");
    const qsizetype failed = err.indexOf("locked.pdf, failed");
    const qsizetype why = err.indexOf("Ghostscript cannot run with these PDF options.");
    EXPECT_GE(told, 0) << err.toStdString();
    EXPECT_GT(failed, told) << err.toStdString();
    EXPECT_GT(why, failed) << err.toStdString();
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

TEST_F(Cli, SecondInstanceConvertsNothingAndSaysSo)
{
    // Take the guard as a running window would, in the runner's user space.
    const QByteArray previous = qgetenv("XDG_RUNTIME_DIR");
    qputenv("XDG_RUNTIME_DIR", runner.environment().value("XDG_RUNTIME_DIR").toUtf8());
    platform::InstanceGuard guard(QStringLiteral("vellumkit"));
    qputenv("XDG_RUNTIME_DIR", previous);
    ASSERT_TRUE(guard.acquired());

    const QString out = runner.dir() + "/second-instance.pdf";
    auto r = runner.run({"-i", CliRunner::corpus(kSimple), "-o", out});
    EXPECT_EQ(r.exitCode, 254);
    EXPECT_TRUE(r.stderrText.contains("Another Tessaline is running; nothing was converted."));
    EXPECT_FALSE(QFile::exists(out));
}

TEST_F(Cli, CommandLineRunDoesNotSaveTheOptions)
{
    // The first start seeds the defaults; later command-line runs leave the file alone.
    runner.run({"-i", runner.dir() + "/missing.pub"});
    const QByteArray before = fileHash(runner.registryFile());
    ASSERT_FALSE(before.isEmpty());

    const QString out = runner.dir() + "/simple.pdf";
    auto r = runner.run({"-i", CliRunner::corpus(kSimple), "-o", out});
    ASSERT_EQ(r.exitCode, 0) << r.stderrText.toStdString();
    EXPECT_EQ(fileHash(runner.registryFile()), before);
}

} // namespace
