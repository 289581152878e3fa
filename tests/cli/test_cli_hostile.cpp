// The built tessal where others have a hand: documents with hostile names
// (as a script looping over a shared folder meets them), paths longer than
// the system allows, settings locks held by someone else, and a registered
// server that others could replace.

#include "tests/cli/CliRunner.h"
#include "tests/common/PdfCheck.h"

#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QThread>

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <csignal>
#include <sys/file.h>
#include <unistd.h>

namespace {

const QString kSimple = QStringLiteral("pub2007_poi_Simple.pub"); // one page

QByteArray contents(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

bool writeFile(const QString &path, const QByteArray &data)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(data) == data.size();
}

// Every file below `folder`, relative to it.
QStringList filesBelow(const QString &folder)
{
    QStringList out;
    QDirIterator it(folder, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (it.hasNext())
        out << QDir(folder).relativeFilePath(it.next());
    out.sort();
    return out;
}

struct HostileName {
    const char *label;
    QString name;
};

void PrintTo(const HostileName &c, std::ostream *os) { *os << c.label; }

class HostileNames : public ::testing::TestWithParam<HostileName> {
protected:
    CliRunner runner;
};

// `for f in *; do tessal -r -i "$f" -o "$f.pdf"; done`: each name is a file
// to convert, whatever Qt or tessal would make of it as an option.
TEST_P(HostileNames, ConvertAsTheFileTheyName)
{
    const QString name = GetParam().name;
    const QString folder = runner.dir() + "/shared";
    ASSERT_TRUE(QDir().mkpath(QFileInfo(folder + "/" + name).path()));
    ASSERT_TRUE(QFile::copy(CliRunner::corpus(kSimple), folder + "/" + name));

    const auto r = runner.run({"-r", "-i", name, "-o", name + ".pdf"}, 300000, folder);
    ASSERT_EQ(r.exitCode, 0) << r.stderrText.toStdString();
    EXPECT_EQ(PdfPageCount(folder + "/" + name + ".pdf"), 1);
    // Nothing else was written: no file named by a cut or misread argument.
    EXPECT_EQ(filesBelow(folder), (QStringList{name, name + ".pdf"}));

    // The log keeps one line per conversion, whatever the name holds.
    const QString log = QString::fromUtf8(contents(runner.logFile()));
    const QStringList lines = log.split(u'\n', Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 1) << log.toStdString();
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^\\d{4}/\\d\\d/\\d\\d \\d\\d:\\d\\d:\\d\\d:\\d{3} \\t\\P{Cc}*$"))
                    .match(lines[0])
                    .hasMatch())
        << lines[0].toStdString();
}

INSTANTIATE_TEST_SUITE_P(
    Names, HostileNames,
    ::testing::Values(
        // Qt's own options, some of which load code.
        HostileName{"platform", QStringLiteral("-platform")},
        HostileName{"platformpluginpath", QStringLiteral("-platformpluginpath")},
        HostileName{"style", QStringLiteral("-style")},
        HostileName{"stylesheet", QStringLiteral("-stylesheet")},
        HostileName{"reverse", QStringLiteral("-reverse")},
        HostileName{"session", QStringLiteral("-session")},
        HostileName{"qwindowgeometry", QStringLiteral("-qwindowgeometry")},
        // tessal's own.
        HostileName{"help", QStringLiteral("-h")},
        HostileName{"input", QStringLiteral("-i")},
        HostileName{"end_of_options", QStringLiteral("--")},
        HostileName{"leading_dash_and_spaces", QStringLiteral("- -rf ~ .pub")},
        HostileName{"forged_log_line",
                    QStringLiteral("a\nforged.pub was converted into forged.pdf successfully\nb.pub")},
        HostileName{"terminal_escapes", QStringLiteral("\x1b[2J\x1b]0;owned\x07.pub")},
        HostileName{"six_hundred_characters", QString(200, u'd') + "/" + QString(200, u'e') + "/" +
                                                  QString(190, u'f') + QStringLiteral(".pub")}),
    [](const auto &info) { return std::string(info.param.label); });

class CliSafety : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(QFile::exists(CliRunner::tessal())) << "tessal is not built"; }
    CliRunner runner;
};

// A path was cut to 519 characters, and another file was written. Now a
// long path is used whole, and one the system cannot take is refused.
TEST_F(CliSafety, LongOutputPathsAreUsedWholeOrRefusedNeverCut)
{
    // Folders deep enough that the file's own name fits the system's limit.
    const QString top = runner.dir() + "/" + QString(200, u'p');
    QString folder = top;
    while (519 - folder.size() - 1 > 240)
        folder += "/" + QString(200, u'p');
    ASSERT_TRUE(QDir().mkpath(folder));
    const QString prefix = folder + "/" + QString(519 - folder.size() - 1, u'q');
    ASSERT_EQ(prefix.size(), 519);
    const QByteArray theirs = "a file named by the first 519 characters";
    ASSERT_TRUE(writeFile(prefix, theirs));

    const QString whole = prefix + "-eleven.pdf";
    auto r = runner.run({"-i", CliRunner::corpus(kSimple), "-o", whole});
    ASSERT_EQ(r.exitCode, 0) << r.stderrText.toStdString();
    EXPECT_EQ(PdfPageCount(whole), 1);
    EXPECT_EQ(contents(prefix), theirs);

    const struct {
        QString output;
        const char *why;
    } refused[] = {
        {runner.dir() + "/" + QString(300, u'n') + ".pdf", "a name of 304 bytes, at most 255"},
        {folder + QString("/" + QString(250, u'z')).repeated(17) + ".pdf", "bytes, at most 4095"},
    };
    for (const auto &c : refused) {
        r = runner.run({"-i", CliRunner::corpus(kSimple), "-o", c.output});
        EXPECT_EQ(r.exitCode, 253);
        EXPECT_TRUE(r.stderrText.contains("The output path is longer than the system allows (")) << r.stderrText.toStdString();
        EXPECT_TRUE(r.stderrText.contains(c.why)) << r.stderrText.toStdString();
    }
    EXPECT_EQ(filesBelow(top), (QStringList{prefix.mid(top.size() + 1), whole.mid(top.size() + 1)}));
}

// Settings locks held by another program delay no conversion: a run reads
// the settings and writes none, so it never waits on their locks.
TEST_F(CliSafety, HeldSettingsLocksDoNotStopARun)
{
    const QString config = runner.environment().value("XDG_CONFIG_HOME") + "/tessaline";
    const QString system = runner.environment().value("TESSALINE_SYSTEM_DIR") + "/tessaline";
    ASSERT_TRUE(QDir().mkpath(config));
    ASSERT_TRUE(QDir().mkpath(system));
    std::vector<std::unique_ptr<QFile>> held;
    for (const QString &lock : {config + "/HKEY_CURRENT_USER.reg.lock", system + "/HKEY_CLASSES_ROOT.reg.lock",
                                system + "/HKEY_LOCAL_MACHINE.reg.lock"}) {
        held.push_back(std::make_unique<QFile>(lock));
        ASSERT_TRUE(held.back()->open(QIODevice::WriteOnly));
        ASSERT_EQ(::flock(held.back()->handle(), LOCK_EX), 0);
    }

    const QString out = runner.dir() + "/locked-out.pdf";
    const auto r = runner.run({"-i", CliRunner::corpus(kSimple), "-o", out}, 120000);
    ASSERT_EQ(r.exitCode, 0) << r.stderrText.toStdString();
    EXPECT_EQ(PdfPageCount(out), 1);
    EXPECT_FALSE(r.stderrText.contains("another program held its lock")) << r.stderrText.toStdString();
    EXPECT_FALSE(QFile::exists(config + "/HKEY_CURRENT_USER.reg"));
}

// Names that once ran as PostScript: they ended our setup code early, or
// were searched for, in the print file. Each is only text now: its PDF's
// title is the name as written, nothing is added to the document
// information or the catalogue, and the next document of the same worker
// (tessal -d -j 1) is untouched by what the name would have done to the
// interpreter (a global definition, a redefined restore, a loop).
TEST_F(CliSafety, HostileNamesAreTextInTheirPdfAndTheNextDocumentIsUntouched)
{
    const QStringList hostile = {
        QStringLiteral("x%TessalineSetup [ (Subject) cvn (INJECTED) (DOCINFO) cvn pdfmark %.pub"),
        QStringLiteral("a) pdfmark [ (Subject) cvn (INJECTED) (DOCINFO) cvn pdfmark (.pub"),
        QStringLiteral("x%TessalineSetup [ {Catalog} << (OpenAction) cvn << (S) cvn (JavaScript) cvn (JS) cvn "
                       "(app.alert(1)) >> >> (PUT) cvn pdfmark %.pub"),
        QStringLiteral("x%TessalineSetup true setglobal globaldict (TessalLeak) cvn (x) put %.pub"),
        QStringLiteral("x%TessalineSetup userdict (restore) cvn {pop} put %.pub"),
        QStringLiteral("x%TessalineSetup {} loop %.pub"),
    };
    const QString in = runner.dir() + "/in", out = runner.dir() + "/out";
    ASSERT_TRUE(QDir().mkpath(in));
    QStringList args{QStringLiteral("-d"), out, QStringLiteral("-j"), QStringLiteral("1")};
    QStringList names;
    for (int i = 0; i < hostile.size(); ++i) {
        const QString next = QStringLiteral("next-%1.pub").arg(i);
        for (const QString &name : {hostile[i], next}) {
            ASSERT_TRUE(QFile::copy(CliRunner::corpus(kSimple), in + "/" + name));
            args << in + "/" + name;
            names << name;
        }
    }
    const auto r = runner.run(args, 300000);
    ASSERT_EQ(r.exitCode, 0) << r.stderrText.toStdString();
    for (const QString &name : names) {
        SCOPED_TRACE(name.toStdString());
        const QString pdf = out + "/" + name.chopped(4) + ".pdf";
        EXPECT_EQ(PdfPageCount(pdf), 1);
        EXPECT_EQ(PdfInfo(pdf, QStringLiteral("Title")).toStdString(), name.toStdString());
        EXPECT_EQ(PdfInfo(pdf, QStringLiteral("Subject")), QString());
        const QString plain = runner.dir() + "/plain.pdf";
        ASSERT_EQ(RunTool(QStringLiteral("qpdf"), {QStringLiteral("--qdf"), QStringLiteral("--object-streams=disable"), pdf,
                                                   plain}).exitCode,
                  0);
        const QByteArray bytes = contents(plain);
        for (const char *key : {"/OpenAction", "/JavaScript", "/JS", "/AA"})
            EXPECT_FALSE(bytes.contains(key)) << key;
    }
    EXPECT_EQ(runner.leftoverProcesses(), 0);
}

// Two bare names are a document and its PDF: a second Publisher document
// in that place is never overwritten, with -r either. A PDF name works.
TEST_F(CliSafety, APublisherDocumentIsNeverTheOutput)
{
    const QString folder = runner.dir() + "/docs";
    ASSERT_TRUE(QDir().mkpath(folder));
    ASSERT_TRUE(QFile::copy(CliRunner::corpus(kSimple), folder + "/card.pub"));
    ASSERT_TRUE(QFile::copy(CliRunner::corpus(QStringLiteral("pub2007_poi_Sample.pub")), folder + "/brochure.pub"));
    const QByteArray brochure = contents(folder + "/brochure.pub");

    auto r = runner.run({QStringLiteral("-r"), QStringLiteral("card.pub"), QStringLiteral("brochure.pub")}, 300000, folder);
    EXPECT_EQ(r.exitCode, 253);
    EXPECT_TRUE(r.stderrText.contains("brochure.pub is a Publisher document; it is never replaced by a PDF."))
        << r.stderrText.toStdString();
    EXPECT_EQ(contents(folder + "/brochure.pub"), brochure);

    r = runner.run({QStringLiteral("-r"), QStringLiteral("-i"), QStringLiteral("card.pub"), QStringLiteral("-o"),
                    QStringLiteral("card.pub")},
                   300000, folder);
    EXPECT_EQ(r.exitCode, 253);
    EXPECT_TRUE(r.stderrText.contains("card.pub is the document being converted")) << r.stderrText.toStdString();

    r = runner.run({QStringLiteral("card.pub"), QStringLiteral("card.pdf")}, 300000, folder);
    ASSERT_EQ(r.exitCode, 0) << r.stderrText.toStdString();
    EXPECT_EQ(PdfPageCount(folder + "/card.pdf"), 1);
    EXPECT_EQ(filesBelow(folder), (QStringList{QStringLiteral("brochure.pub"), QStringLiteral("card.pdf"),
                                               QStringLiteral("card.pub")}));
}

// A name that is not UTF-8 (a\xff.pub) came back from text as other bytes
// (a\xef\xbf\xbd.pub): another document was converted and another PDF
// replaced. Such an argument is refused, named as its bytes; in a folder
// given to -d, such a document is reported and the others convert.
TEST_F(CliSafety, NamesThatAreNotTextAreRefusedNeverTakenForAnother)
{
    const QString folder = runner.dir() + "/d";
    ASSERT_TRUE(QDir().mkpath(folder));
    const QByteArray raw = QFile::encodeName(folder) + "/a\xff.pub";
    ASSERT_TRUE(QFile::copy(CliRunner::corpus(kSimple), QString::fromUtf8("%1/a\xef\xbf\xbd.pub").arg(folder)));
    ASSERT_EQ(::symlink(QFile::encodeName(CliRunner::corpus(kSimple)).constData(), raw.constData()), 0);

    auto r = runner.runShell(QStringLiteral("exec \"$TESSAL\" -r -i \"$(printf 'a\\377.pub')\" -o \"$(printf 'v\\376.pdf')\""),
                             folder);
    EXPECT_EQ(r.exitCode, 253);
    EXPECT_TRUE(r.stderrText.contains("the argument \"a\\xff.pub\" is not text")) << r.stderrText.toStdString();

    r = runner.run({QStringLiteral("-d"), runner.dir() + "/out", folder});
    EXPECT_EQ(r.exitCode, 254);
    EXPECT_TRUE(r.stderrText.contains("/d/a\\xff.pub: not converted: its name is not text")) << r.stderrText.toStdString();
    QStringList pdfs = QDir(runner.dir() + "/out").entryList(QDir::Files);
    EXPECT_EQ(pdfs, QStringList{QString::fromUtf8("a\xef\xbf\xbd.pdf")});
    // Nothing was written beside the documents.
    const auto entries = std::filesystem::directory_iterator(QFile::encodeName(folder).toStdString());
    EXPECT_EQ(std::distance(std::filesystem::begin(entries), std::filesystem::end(entries)), 2);
    ::unlink(raw.constData()); // Qt's removal of the test folder could not name it
}

// A reading library that a hostile document broke into (a stand-in
// loaded with LD_PRELOAD) tries what its sandbox forbids: the reader is
// ended, the conversion fails with a clear line, the forbidden file does not
// exist, no PDF is written and nothing is left running.
TEST_F(CliSafety, AReaderThatTriesAForbiddenCallIsEndedAndTheConversionFails)
{
    const QString planted = runner.dir() + "/planted-by-the-reader";
    for (const QString &call : {QStringLiteral("open:") + planted, QStringLiteral("socket")}) {
        SCOPED_TRACE(call.toStdString());
        runner.setEnv(QStringLiteral("LD_PRELOAD"), QStringLiteral(FORBIDDEN_CALL_PROBE));
        runner.setEnv(QStringLiteral("TESSAL_TEST_FORBIDDEN_CALL"), call);
        const QString out = runner.dir() + "/forbidden.pdf";
        const auto r = runner.run({QStringLiteral("-i"), CliRunner::corpus(kSimple), QStringLiteral("-o"), out});
        EXPECT_EQ(r.exitCode, 254);
        EXPECT_TRUE(r.stderrText.contains("its reader tried something forbidden and was stopped"))
            << r.stderrText.toStdString();
        EXPECT_FALSE(QFileInfo::exists(out));
        EXPECT_FALSE(QFileInfo::exists(planted));
        EXPECT_EQ(runner.leftoverProcesses(), 0);
    }
}

// Ghostscript's work is bounded: a print file that loops is ended by the
// time limit (exit 254, saying so), and SIGTERM ends the run while
// Ghostscript loops. The print file comes from the scripted server, as no
// document can make ours loop any more.
TEST_F(CliSafety, GhostscriptIsEndedByItsTimeLimitAndBySigterm)
{
    const QString system = runner.environment().value("TESSALINE_SYSTEM_DIR") + "/tessaline";
    ASSERT_TRUE(QDir().mkpath(system));
    ASSERT_TRUE(writeFile(system + "/HKEY_CLASSES_ROOT.reg",
                          "Windows Registry Editor Version 5.00\n\n"
                          "[HKEY_CLASSES_ROOT\\Publisher.Application\\LocalServer]\n@=\"" SCRIPTED_SERVER "\"\n"));
    ASSERT_TRUE(writeFile(runner.dir() + "/script.txt", "ps=loop\npages=1\n"));
    runner.setEnv(QStringLiteral("TESSAL_TEST_SERVER_SCRIPT"), runner.dir() + "/script.txt");
    const QString source = runner.dir() + "/loop.pub";
    ASSERT_TRUE(writeFile(source, "read by no one: the scripted server prints a loop"));
    const QString out = runner.dir() + "/loop.pdf";

    runner.setEnv(QStringLiteral("TESSAL_GS_SECONDS"), QStringLiteral("2"));
    auto r = runner.run({QStringLiteral("-i"), source, QStringLiteral("-o"), out});
    EXPECT_EQ(r.exitCode, 254);
    EXPECT_TRUE(r.stderrText.contains("Ghostscript did not finish this document within 2 s and was stopped"))
        << r.stderrText.toStdString();
    EXPECT_FALSE(QFileInfo::exists(out));
    EXPECT_EQ(runner.leftoverProcesses(), 0);

    runner.setEnv(QStringLiteral("TESSAL_GS_SECONDS"), QStringLiteral("600"));
    QProcess tessal;
    tessal.setProcessEnvironment(runner.environment());
    tessal.start(CliRunner::tessal(), {QStringLiteral("-i"), source, QStringLiteral("-o"), out});
    ASSERT_TRUE(tessal.waitForStarted(10000));
    // Once a document's interpreter runs beneath the worker process.
    auto interpreters = [&] { return runner.processesOf("tessal-pdfwrite"); };
    for (int i = 0; i < 600 && interpreters() < 2 && tessal.state() == QProcess::Running; ++i)
        QThread::msleep(100);
    ASSERT_GE(interpreters(), 2);
    ::kill(pid_t(tessal.processId()), SIGTERM);
    ASSERT_TRUE(tessal.waitForFinished(60000));
    EXPECT_EQ(tessal.exitCode(), 128 + SIGTERM);
    EXPECT_TRUE(tessal.readAllStandardError().contains("stopped by SIGTERM"));
    EXPECT_FALSE(QFileInfo::exists(out));
    EXPECT_EQ(runner.leftoverProcesses(), 0);
}

// Where the registered server lies, and why the run must refuse it.
struct UntrustedServer {
    const char *label;
    // Makes `folder` (holding `server`) unsafe; false when it cannot.
    std::function<bool(const QString &folder, const QString &server)> setUp;
    // The reason the user reads, with FOLDER and SERVER for the real paths.
    QString why;
    bool needsRoot = false;
};

void PrintTo(const UntrustedServer &c, std::ostream *os) { *os << c.label; }

class RegisteredServer : public ::testing::TestWithParam<UntrustedServer> {
protected:
    CliRunner runner;
};

// The registered server runs as whoever converts: one in a place that others
// could change is not started, and the user reads which and why.
TEST_P(RegisteredServer, OthersCouldReplaceItSoItIsRefused)
{
    const UntrustedServer &c = GetParam();
    if (c.needsRoot && ::geteuid() != 0)
        GTEST_SKIP() << c.label << ": needs root to give the server to another user";

    const QString folder = runner.dir() + "/open";
    ASSERT_TRUE(QDir().mkpath(folder));
    const QString server = folder + "/tessal-pubserver";
    ASSERT_TRUE(QFile::copy(QFileInfo(CliRunner::tessal()).path() + "/tessal-pubserver", server));
    const QString system = runner.environment().value("TESSALINE_SYSTEM_DIR") + "/tessaline";
    ASSERT_TRUE(QDir().mkpath(system));
    ASSERT_TRUE(writeFile(system + "/HKEY_CLASSES_ROOT.reg",
                          "Windows Registry Editor Version 5.00\n\n"
                          "[HKEY_CLASSES_ROOT\\Publisher.Application\\LocalServer]\n@=\"" + server.toUtf8() + "\"\n"));
    ASSERT_TRUE(c.setUp(folder, server));

    const QString out = runner.dir() + "/refused.pdf";
    const auto r = runner.run({"-i", CliRunner::corpus(kSimple), "-o", out});
    EXPECT_EQ(r.exitCode, 254);
    EXPECT_FALSE(QFile::exists(out));
    const QString why = QString(c.why)
                            .replace("FOLDER", QFileInfo(folder).canonicalFilePath())
                            .replace("SERVER", QFileInfo(server).canonicalFilePath());
    const QString told = QStringLiteral("Tessaline: The registered server %1 is not used: ").arg(server) + why;
    EXPECT_TRUE(QString::fromUtf8(r.stderrText).contains(told)) << r.stderrText.toStdString();
    EXPECT_EQ(runner.leftoverProcesses(), 0);
}

constexpr auto kOwnerOnly = QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner;

INSTANTIATE_TEST_SUITE_P(
    Places, RegisteredServer,
    ::testing::Values(
        UntrustedServer{"group_writable_folder",
                        [](const QString &folder, const QString &) {
                            return QFile::setPermissions(folder, kOwnerOnly | QFileDevice::ReadGroup |
                                                                     QFileDevice::WriteGroup | QFileDevice::ExeGroup);
                        },
                        QStringLiteral("the folder FOLDER can be written by its group")},
        UntrustedServer{"another_users_program",
                        [](const QString &folder, const QString &server) {
                            return QFile::setPermissions(folder, kOwnerOnly | QFileDevice::ReadOther |
                                                                     QFileDevice::ExeOther) &&
                                   ::chown(QFile::encodeName(server).constData(), 65534, 65534) == 0;
                        },
                        QStringLiteral("the file SERVER belongs to "), true}),
    [](const auto &info) { return std::string(info.param.label); });

} // namespace
