// Shell and file-system helpers.
#include "support/BrowserCommand.h"
#include "support/ShellHelpers.h"
#include "platform/SystemPaths.h"

#include "platform/Registry.h"
#include "tests/common/RecordingPrompts.h"
#include "tests/common/ScopedEnv.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <cerrno>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using platform::testing::ScopedEnv;

// The folder the test programs land in, as the test was started (not as
// the code under test finds it).
QString binDir()
{
    QString dir = qEnvironmentVariable("TESSALINE_BIN_DIR");
    return dir.isEmpty() ? QFileInfo(QString::fromLocal8Bit(program_invocation_name)).absolutePath() : dir;
}

QString argdump()
{
    return binDir() + QStringLiteral("/tessal-test-argdump");
}

// Waits for a program started in the background to leave its file.
QStringList waitForLines(const QString &path)
{
    for (int i = 0; i < 500 && !QFile::exists(path); ++i)
        QThread::msleep(20);
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

TEST(ShellHelpers, TrailingSeparator)
{
    const std::pair<const char *, const char *> rows[] = {
        {"", "/"}, {"/", "/"}, {"/tmp", "/tmp/"}, {"/tmp/", "/tmp/"}, {"a b", "a b/"}};
    for (const auto &[in, out] : rows)
        EXPECT_EQ(WithTrailingSeparator(QString::fromLatin1(in)), QString::fromLatin1(out)) << in;
}

TEST(ShellHelpers, DocumentExtension)
{
    const std::pair<const char *, bool> rows[] = {
        {"a.pub", true}, {"/x/a.PUB", true}, {"/x/a.Pub", true}, {"a.pubx", false}, {"a.pdf", false},
        {"/x/a", false}, {"/x.pub/a", false}, {".pub", true}, {"a.pub.bak", false}, {"", false}};
    for (const auto &[path, expected] : rows)
        EXPECT_EQ(IsDocumentFile(QString::fromLatin1(path)), expected) << path;
}

TEST(ShellHelpers, ProgramFolderIsTheExecutablesFolder)
{
    ASSERT_FALSE(binDir().isEmpty());
    EXPECT_EQ(QFileInfo(ProgramFolder()).canonicalFilePath(), QFileInfo(binDir()).canonicalFilePath());
    EXPECT_FALSE(ProgramFolder().endsWith(QLatin1Char('/')));
}

TEST(ShellHelpers, DocumentsFolderFollowsTheUsersFolderSettings)
{
    QTemporaryDir config;
    QFile dirs(config.filePath(QStringLiteral("user-dirs.dirs")));
    ASSERT_TRUE(dirs.open(QIODevice::WriteOnly));
    dirs.write("XDG_DOCUMENTS_DIR=\"" + QFile::encodeName(config.filePath(QStringLiteral("Papers"))) + "\"\n");
    dirs.close();
    ScopedEnv env("XDG_CONFIG_HOME", QFile::encodeName(config.path()));
    EXPECT_EQ(SpecialFolderPath(SpecialFolder::Documents), config.filePath(QStringLiteral("Papers/")));
}

TEST(ShellHelpers, SystemFolder)
{
    {
        ScopedEnv env("TESSALINE_SYSTEM_DIR", QByteArray("/srv/tessaline-etc"));
        EXPECT_EQ(SystemFolder(), QStringLiteral("/srv/tessaline-etc"));
    }
    ScopedEnv env("TESSALINE_SYSTEM_DIR", std::nullopt);
    EXPECT_EQ(SystemFolder(), QStringLiteral("/etc"));
}

// A private folder made fresh for the run: a name nobody could know before,
// so nothing planted under any expected name is ever used or in the way.
TEST(ShellHelpers, TempFolderIsFreshAndPrivatePerRun)
{
    QTemporaryDir tmp;
    ScopedEnv runtime("XDG_RUNTIME_DIR", std::nullopt);
    ScopedEnv env("TMPDIR", tmp.path().toLocal8Bit());
    platform::removeRunFolder();
    const QString first = TempFolder();
    ASSERT_FALSE(first.isEmpty());
    EXPECT_TRUE(first.startsWith(tmp.path() + QStringLiteral("/tessaline-%1-").arg(::getpid()))) << first.toStdString();
    EXPECT_TRUE(first.endsWith(QLatin1Char('/')));
    EXPECT_EQ(TempFolder(), first); // one per run
    struct stat st;
    ASSERT_EQ(::lstat(QFile::encodeName(first).constData(), &st), 0);
    EXPECT_TRUE(S_ISDIR(st.st_mode));
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    EXPECT_EQ(st.st_uid, ::geteuid());

    // Gone with what is in it at the end of the run; the next run has a new one.
    QFile file(first + QStringLiteral("temp0001.ps"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    platform::removeRunFolder();
    EXPECT_FALSE(QFileInfo::exists(first));
    const QString second = TempFolder();
    EXPECT_NE(second, first);
    platform::removeRunFolder();
}

// Libraries' temporary files (Ghostscript's gs_*) go into the run folder by
// TMPDIR; a program we start that may outlive the run gets the user's TMPDIR.
TEST(ShellHelpers, TemporariesStayInTheRunFolderAndProgramsGetTheUsersTmpdir)
{
    QTemporaryDir tmp;
    ScopedEnv runtime("XDG_RUNTIME_DIR", std::nullopt);
    ScopedEnv env("TMPDIR", tmp.path().toLocal8Bit());
    platform::removeRunFolder();
    const Result<QString> folder = platform::keepTemporariesInRunFolder();
    ASSERT_TRUE(folder);
    EXPECT_TRUE(folder->startsWith(tmp.path() + QStringLiteral("/tessaline-")));
    EXPECT_EQ(qgetenv("TMPDIR"), QFile::encodeName(QDir::cleanPath(*folder)));
    EXPECT_EQ(TempFolder(), *folder);
    const QStringList forPrograms = platform::environmentForPrograms();
    EXPECT_EQ(forPrograms.filter(QRegularExpression(QStringLiteral("^TMPDIR="))),
              QStringList{QStringLiteral("TMPDIR=") + tmp.path()});
    platform::removeRunFolder();
    EXPECT_FALSE(QFileInfo::exists(*folder));
}

TEST(ShellHelpers, PlantedFoldersBlockNothing)
{
    // What another user could place in a shared folder, under the names an
    // older version used: a link, and a folder of their own.
    QTemporaryDir tmp, elsewhere;
    ScopedEnv runtime("XDG_RUNTIME_DIR", std::nullopt);
    ScopedEnv env("TMPDIR", tmp.path().toLocal8Bit());
    ASSERT_TRUE(QFile::link(elsewhere.path(), tmp.path() + QStringLiteral("/tessaline-%1").arg(::geteuid())));
    if (::geteuid() == 0) {
        const QByteArray other = QFile::encodeName(tmp.path() + QStringLiteral("/tessaline-%1").arg(::getpid()));
        ASSERT_EQ(::mkdir(other.constData(), 0700), 0);
        ASSERT_EQ(::chown(other.constData(), 65534, 65534), 0);
    }
    platform::removeRunFolder();
    const QString folder = TempFolder();
    ASSERT_FALSE(folder.isEmpty());
    EXPECT_TRUE(folder.startsWith(tmp.path()));
    EXPECT_TRUE(QDir(elsewhere.path()).isEmpty());
    platform::removeRunFolder();
}

TEST(ShellHelpers, TheRunFolderGoesBelowAPrivateRuntimeFolderAndSaysWhyWhenItCannot)
{
    QTemporaryDir runtime, tmp;
    ::chmod(QFile::encodeName(runtime.path()).constData(), 0700);
    ScopedEnv runtimeEnv("XDG_RUNTIME_DIR", runtime.path().toLocal8Bit());
    ScopedEnv env("TMPDIR", tmp.path().toLocal8Bit());
    platform::removeRunFolder();
    EXPECT_TRUE(TempFolder().startsWith(runtime.path() + QStringLiteral("/tessaline-")));
    platform::removeRunFolder();

    // A runtime folder others can enter is passed over.
    ::chmod(QFile::encodeName(runtime.path()).constData(), 0777);
    EXPECT_TRUE(TempFolder().startsWith(tmp.path() + QStringLiteral("/tessaline-")));
    platform::removeRunFolder();

    ScopedEnv missing("TMPDIR", QFile::encodeName(tmp.path() + QStringLiteral("/no/such/folder")));
    ::chmod(QFile::encodeName(runtime.path()).constData(), 0777);
    const Result<QString> none = platform::runFolder();
    ASSERT_FALSE(none);
    EXPECT_TRUE(none.error().logText.contains(QStringLiteral("/no/such/folder"))) << none.error().logText.toStdString();
    EXPECT_TRUE(TempFolder().isEmpty());
}

TEST(ShellHelpers, ReadableFiles)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("a.pub"));
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.close();
    EXPECT_TRUE(FileIsReadable(file));
    EXPECT_FALSE(FileIsReadable(dir.filePath(QStringLiteral("missing.pub"))));
    EXPECT_FALSE(FileIsReadable(dir.path()));
    EXPECT_FALSE(FileIsReadable(QString()));
}

TEST(ShellHelpers, WritableFolderLeavesNothingBehind)
{
    QTemporaryDir dir;
    EXPECT_TRUE(FolderIsWritable(dir.path()));
    EXPECT_TRUE(FolderIsWritable(dir.path() + QLatin1Char('/')));
    EXPECT_TRUE(QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden).isEmpty());
}

TEST(ShellHelpers, FoldersThatCannotBeWritten)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("plain"));
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.close();
    // /proc refuses new files even to root.
    for (const QString &folder : {dir.filePath(QStringLiteral("missing")), file, QStringLiteral("/proc"), QString()})
        EXPECT_FALSE(FolderIsWritable(folder)) << folder.toStdString();

    if (::geteuid() != 0) {
        const QString readOnly = dir.filePath(QStringLiteral("ro"));
        ASSERT_TRUE(QDir().mkdir(readOnly));
        ::chmod(QFile::encodeName(readOnly).constData(), 0555);
        EXPECT_FALSE(FolderIsWritable(readOnly));
    }
}

TEST(ShellHelpers, CommandLineIsAnArgumentVectorNotAShell)
{
    QTemporaryDir dir;
    const QString previous = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(dir.path()));
    const QString out = dir.filePath(QStringLiteral("args.txt"));
    ScopedEnv env("TESSAL_ARGDUMP_OUT", QFile::encodeName(out));
    const QStringList tricky = {QStringLiteral("a; touch pwned1"), QStringLiteral("$(touch pwned2)"),
                                QStringLiteral("`touch pwned3`"), QStringLiteral("x && touch pwned4 | cat > y")};
    EXPECT_EQ(StartProgram(QStringList{argdump()} + tricky), StartResult::Started);
    EXPECT_EQ(waitForLines(out), tricky);
    EXPECT_EQ(QDir(dir.path()).entryList({QStringLiteral("pwned*"), QStringLiteral("y")}), QStringList());
    QDir::setCurrent(previous);
}

TEST(ShellHelpers, CommandLineResults)
{
    EXPECT_EQ(StartProgram({}), StartResult::NoProgram);
    EXPECT_EQ(StartProgram({QString()}), StartResult::NoProgram);
    EXPECT_EQ(StartProgram({QStringLiteral("/nonexistent/program")}), StartResult::CannotStart);
    // A whole command in one text is a program name, not a shell line.
    EXPECT_EQ(StartProgram({QStringLiteral("true; true")}), StartResult::CannotStart);
}

struct BrowserCase {
    const char *command;
    const char *program;
};

TEST(ShellHelpers, BrowserProgramFromRegisteredCommand)
{
    const BrowserCase rows[] = {
        {"\"C:\\Program Files\\Web Browser\\browser.exe\" -nohome", "C:\\Program Files\\Web Browser\\browser.exe"},
        {"C:\\PROGRA~1\\browser.exe -nohome \"%1\"", "C:\\PROGRA~1\\browser.exe"},
        {"\"/opt/my browser/run\" --new-window %u", "/opt/my browser/run"},
        {"/usr/bin/firefox %u", "/usr/bin/firefox"},
        {"firefox", "firefox"},
        {"", ""},
        {"\"\"", ""},
    };
    for (const BrowserCase &row : rows)
        EXPECT_EQ(BrowserProgramFromCommand(QString::fromLatin1(row.command)), QString::fromLatin1(row.program))
            << row.command;

    // A long path is the program it names, not the one its first 260 characters name.
    const QString deep = QStringLiteral("/opt/") + QString(300, u'b') + QStringLiteral("/browser");
    EXPECT_EQ(BrowserProgramFromCommand(QLatin1Char('"') + deep + QStringLiteral("\" %1")), deep);
}

// The desktop's opener replaced by the stand-in program on PATH.
class WebAddress : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(QFile::link(argdump(), bin.filePath(QStringLiteral("xdg-open"))));
    }
    QString out() const { return bin.filePath(QStringLiteral("opened.txt")); }

    QTemporaryDir bin, system;
    ScopedEnv path{"PATH", QFile::encodeName(bin.path())};
    ScopedEnv dump{"TESSAL_ARGDUMP_OUT", QFile::encodeName(out())};
    ScopedEnv exitCode{"TESSAL_ARGDUMP_EXIT", std::nullopt};
    ScopedEnv systemDir{"TESSALINE_SYSTEM_DIR", QFile::encodeName(system.path())};
    platform::testing::RecordingPrompts recorder;
    platform::testing::ScopedPrompts scoped{recorder};
};

const QString kUrl = QStringLiteral("https://example.org/a?b=1&c=$(x)");

TEST_F(WebAddress, OpenerThatSucceedsIsAllThatRuns)
{
    EXPECT_TRUE(OpenWebAddress(kUrl));
    EXPECT_EQ(waitForLines(out()), QStringList{kUrl});
    EXPECT_TRUE(recorder.requests().empty());
}

TEST_F(WebAddress, NothingToOpenItFailsWithWordsForTheUser)
{
    ScopedEnv failing("TESSAL_ARGDUMP_EXIT", QByteArray("3")); // xdg-open: no handler
    const Result<void> opened = OpenWebAddress(kUrl);
    ASSERT_FALSE(opened);
    // The address whole, so that it can be typed elsewhere.
    EXPECT_TRUE(opened.error().userText.contains(QStringLiteral("\"") + kUrl + QStringLiteral("\"")))
        << opened.error().userText.toStdString();
    EXPECT_TRUE(opened.error().caption.isEmpty()); // the product's name
    EXPECT_EQ(opened.error().icon, platform::PromptIcon::Question);
    // The helper itself shows nothing: that is its caller's part.
    EXPECT_TRUE(recorder.requests().empty());
}

TEST_F(WebAddress, RegisteredBrowserIsStartedWithTheAddress)
{
    // No opener at all; the registered command names the stand-in, in a folder with a space.
    QFile::remove(bin.filePath(QStringLiteral("xdg-open")));
    const QString folder = system.filePath(QStringLiteral("my browser"));
    ASSERT_TRUE(QDir().mkdir(folder));
    ASSERT_TRUE(QFile::link(argdump(), folder + QStringLiteral("/run")));
    ASSERT_TRUE(platform::registry().write(platform::RegRoot::ClassesRoot, QStringLiteral("http\\shell\\open\\command"),
        QString(), platform::RegValue::fromText(QLatin1Char('"') + folder + QStringLiteral("/run\" -nohome \"%1\""))));
    EXPECT_TRUE(OpenWebAddress(kUrl));
    EXPECT_EQ(waitForLines(out()), QStringList{kUrl});
    EXPECT_TRUE(recorder.requests().empty());
}

TEST(ShellHelpers, HelpPagesAreFoundBesideTheBuild)
{
    const QString page = FindHelpPage(QStringLiteral("overview.html"));
    const QString source = QStringLiteral(TESSALINE_TEST_SOURCE_DIR "/help/overview.html");
    if (!QFile::exists(source))
        GTEST_SKIP() << "the help pages are not in the tree yet";
    EXPECT_EQ(page, QFileInfo(source).canonicalFilePath());
    EXPECT_EQ(FindHelpPage(QStringLiteral("no-such-page.html")), QString());
}

} // namespace
