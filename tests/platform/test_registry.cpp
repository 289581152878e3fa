// The registry store kept in regedit-format files.
#include "platform/Registry.h"
#include "platform/linux/RegFileFormat.h"
#include "platform/linux/RegFileStore.h"
#include "tests/common/ScopedEnv.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <chrono>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace platform;

namespace {

// kSection and several expected texts below spell this path out by hand, so a change here has to
// be made there too.
const QString kKey = QStringLiteral("Software\\Corvanta\\vellumkit\\Option");

// A file that cannot be opened gives the same empty array as an empty file, so a before-and-after
// comparison means something only once the first write has been asserted.
QByteArray readFile(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The helper returns void because a fatal assertion needs that. A failed open leaves only this
// helper, and the calling test runs on. The bytes are on disk when it returns, since the QFile
// closes as it goes out of scope.
void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
}

// gtest builds a new fixture for each test, so each starts with an empty folder of its own and no
// registry file in it.
class RegistryFile : public ::testing::Test {
protected:
    QString file() const { return dir.filePath(QStringLiteral("HKEY_CURRENT_USER.reg")); }
    // Every call builds a new store, so a write through one and a read through the next have to
    // meet in the file. Tests that set a hook or a lock timeout keep one store in a local variable
    // instead, because the setting belongs to that object.
    RegFileStore store() const
    {
        QString path = file();
        // The path is captured by value because the store outlives this function. The root is
        // ignored: every root leads to the same file here.
        return RegFileStore([path](RegRoot) { return path; });
    }
    QTemporaryDir dir;
};

struct RoundTrip {
    // Becomes part of the test's name, so it has to be unique in the list and made of letters and
    // digits.
    const char *label;
    RegValue value;
};

class RegistryRoundTrip : public RegistryFile, public ::testing::WithParamInterface<RoundTrip> {};

TEST_P(RegistryRoundTrip, ValueReadsBackFromAFreshStore)
{
    ASSERT_TRUE(store().write(RegRoot::CurrentUser, kKey, QStringLiteral("value"), GetParam().value));
    // A second store reads only what reached the file.
    auto back = store().read(RegRoot::CurrentUser, kKey, QStringLiteral("value"));
    // Fatal, because the next line dereferences the optional.
    ASSERT_TRUE(back.has_value());
    EXPECT_EQ(*back, GetParam().value);
}

// Since 7 is odd, i * 7 modulo 256 runs through every byte value once in the first 256 steps; i =
// 37, for example, gives 259, which is stored as 3. The last 44 bytes repeat the start. At 300
// bytes the value is also long enough to need wrapping.
QByteArray manyBytes()
{
    QByteArray b;
    for (int i = 0; i < 300; ++i)
        b.append(char(i * 7));
    return b;
}

// The values sit where the text format could lose something: a backslash right before the closing
// quote, quotes and doubled backslashes inside the text, line breaks in a format read line by
// line, a character outside the 16-bit range, the two ends of the dword range, and empty text next
// to empty binary, which must each come back as their own type.
INSTANTIATE_TEST_SUITE_P(EachType, RegistryRoundTrip, ::testing::Values(
    RoundTrip{"Text", RegValue::fromText(QStringLiteral("C:\\Users\\ann\\Documents\\"))},
    RoundTrip{"Quotes", RegValue::fromText(QStringLiteral("say \"hi\" \\\\ end\\"))},
    RoundTrip{"EmptyText", RegValue::fromText(QString())},
    RoundTrip{"Unicode", RegValue::fromText(QStringLiteral("Dokumente/\u00e4\u4e2d\U0001F600"))},
    RoundTrip{"LineBreaks", RegValue::fromText(QStringLiteral("one\r\ntwo\n"))},
    RoundTrip{"DwordZero", RegValue::fromDword(0)},
    RoundTrip{"DwordMax", RegValue::fromDword(0xffffffffu)},
    RoundTrip{"EmptyBinary", RegValue::fromBinary(QByteArray())},
    RoundTrip{"LongBinary", RegValue::fromBinary(manyBytes())}),
    [](const auto &info) { return std::string(info.param.label); });

TEST_F(RegistryFile, WritesRegeditText)
{
    auto s = store();
    // This overload takes several values for one key in a single call; the expected text below has
    // them in the order given here.
    ASSERT_TRUE(s.write(RegRoot::CurrentUser, kKey, {
        {QStringLiteral("strFolder"), RegValue::fromText(QStringLiteral("a\\b\"c"))},
        {QStringLiteral("nLevel"), RegValue::fromDword(42)},
        {QStringLiteral("blob"), RegValue::fromBinary(QByteArray("\x01\x02\xff", 3))},
    }));
    // Each parent key gets a section of its own before the key that holds the values. Backslash
    // and quote are escaped, so a\b"c is stored as a\\b\"c, and 42 is written as eight lower-case
    // hex digits, 0000002a. Lines end in a bare LF.
    const QByteArray expected =
        "Windows Registry Editor Version 5.00\n\n"
        "[HKEY_CURRENT_USER\\Software]\n\n"
        "[HKEY_CURRENT_USER\\Software\\Corvanta]\n\n"
        "[HKEY_CURRENT_USER\\Software\\Corvanta\\vellumkit]\n\n"
        "[HKEY_CURRENT_USER\\Software\\Corvanta\\vellumkit\\Option]\n"
        "\"strFolder\"=\"a\\\\b\\\"c\"\n"
        "\"nLevel\"=dword:0000002a\n"
        "\"blob\"=hex:01,02,ff\n\n";
    EXPECT_EQ(readFile(file()), expected);
}

TEST_F(RegistryFile, LongBinaryIsWrappedAsRegeditDoes)
{
    ASSERT_TRUE(store().write(RegRoot::CurrentUser, kKey, QStringLiteral("b"), RegValue::fromBinary(manyBytes())));
    // Splitting at LF is enough because the store writes no CR. With one, no line would end in a
    // backslash and the count below would stay at zero.
    const QList<QByteArray> lines = readFile(file()).split('\n');
    int continued = 0;
    for (const QByteArray &line : lines) {
        EXPECT_LE(line.size(), 80) << line.constData();
        continued += line.endsWith("\\") ? 1 : 0;
    }
    // 300 bytes take 899 characters as two-digit pairs with commas, which needs at least 12 lines
    // of 80. More than 3 continued lines is therefore a loose bound that does not fix the exact
    // wrapping column.
    EXPECT_GT(continued, 3);
}

struct HandWritten {
    const char *label;
    QByteArray file;
    const char *name;
    // Empty means that the read must give no value at all.
    std::optional<RegValue> expected;
};

class RegistryReadsWhatRegeditAccepts : public RegistryFile, public ::testing::WithParamInterface<HandWritten> {};

// The store only reads here, so the file stays as the case wrote it. Both sides are compared as
// optionals, which lets one test cover accepted and refused forms. An empty name asks for the
// key's default value, the one written as @.
TEST_P(RegistryReadsWhatRegeditAccepts, Value)
{
    writeFile(file(), GetParam().file);
    EXPECT_EQ(store().read(RegRoot::CurrentUser, kKey, QString::fromLatin1(GetParam().name)), GetParam().expected);
}

// The hand-written files use CRLF line ends, while the store itself writes LF, so reading has to
// cope with both.
const QByteArray kHeader = "Windows Registry Editor Version 5.00\r\n\r\n";
const QByteArray kSection = "[HKEY_CURRENT_USER\\Software\\Corvanta\\vellumkit\\Option]\r\n";

// FF FE marks little-endian UTF-16. utf16() hands out units in the machine's own byte order, so
// mark and text agree only on a little-endian machine. size() counts 16-bit units, hence twice
// that many bytes.
QByteArray utf16File(const QString &text)
{
    QByteArray bytes("\xff\xfe");
    bytes.append(reinterpret_cast<const char *>(text.utf16()), text.size() * 2);
    return bytes;
}

// The typed hex forms carry raw little-endian data: hex(1) with 41,00,42,00,00,00 is "AB" and its
// terminating zero, and hex(4) with 2a,00,00,00 is 42. Key names, value names and the word dword
// match in either case. A repeated section adds to the earlier one, and the later value wins. The
// cases expecting nothing show that a bad value is dropped rather than guessed at: nine hex digits
// do not fit a dword, so they are not cut down to eight.
INSTANTIATE_TEST_SUITE_P(Forms, RegistryReadsWhatRegeditAccepts, ::testing::Values(
    HandWritten{"CommentsAndBlankLines",
                kHeader + "; written by hand\r\n\r\n" + kSection + "\r\n; a note\r\n\"x\"=\"1\"\r\n", "x",
                RegValue::fromText(QStringLiteral("1"))},
    HandWritten{"UpperCaseHexAndKeyCase",
                kHeader + "[hkey_current_user\\SOFTWARE\\corvanta\\VellumKit\\option]\r\n\"N\"=DWORD:0000002A\r\n", "n",
                RegValue::fromDword(42)},
    HandWritten{"WrappedHex",
                kHeader + kSection + "\"b\"=hex:01,02,\\\r\n  03,FF\r\n", "b",
                RegValue::fromBinary(QByteArray("\x01\x02\x03\xff", 4))},
    HandWritten{"TextAsHex1", kHeader + kSection + "\"t\"=hex(1):41,00,42,00,00,00\r\n", "t",
                RegValue::fromText(QStringLiteral("AB"))},
    HandWritten{"DwordAsHex4", kHeader + kSection + "\"d\"=hex(4):2a,00,00,00\r\n", "d", RegValue::fromDword(42)},
    HandWritten{"DefaultValue", kHeader + kSection + "@=\"def\"\r\n", "", RegValue::fromText(QStringLiteral("def"))},
    HandWritten{"SpacesAroundEquals", kHeader + kSection + "\"s\" = \"v\"\r\n", "s",
                RegValue::fromText(QStringLiteral("v"))},
    HandWritten{"LastOccurrenceWins", kHeader + kSection + "\"x\"=\"old\"\r\n\r\n" + kSection + "\"x\"=\"new\"\r\n", "x",
                RegValue::fromText(QStringLiteral("new"))},
    HandWritten{"Utf16WithByteOrderMark",
                utf16File(QStringLiteral("Windows Registry Editor Version 5.00\r\n\r\n"
                                         "[HKEY_CURRENT_USER\\Software\\Corvanta\\vellumkit\\Option]\r\n"
                                         "\"f\"=\"C:\\\\D\u00f6cs\"\r\n")),
                "f", RegValue::fromText(QStringLiteral("C:\\D\u00f6cs"))},
    HandWritten{"DeletionMark", kHeader + kSection + "\"x\"=-\r\n", "x", std::nullopt},
    HandWritten{"UnclosedQuote", kHeader + kSection + "\"x\"=\"open\r\n", "x", std::nullopt},
    HandWritten{"OversizedDword", kHeader + kSection + "\"x\"=dword:123456789\r\n", "x", std::nullopt},
    HandWritten{"OtherRootIgnored",
                kHeader + "[HKEY_LOCAL_MACHINE\\Software\\Corvanta\\vellumkit\\Option]\r\n\"x\"=\"1\"\r\n", "x",
                std::nullopt}),
    [](const auto &info) { return std::string(info.param.label); });

TEST_F(RegistryFile, DamagedFileIsReadPastTheDamageAndKeptWhenSaving)
{
    // Three kinds of damage lie between good values: a line of stray bytes, a dword without hex
    // digits and a section header without its closing bracket. "after" follows that header and is
    // still expected under kKey, so a header that cannot be parsed must not end the current
    // section.
    const QByteArray damaged = kHeader + "[HKEY_CURRENT_USER\\Other]\r\n\"keep\"=hex(7):41,00,00,00,00,00\r\n"
                               + kSection + "\"before\"=\"1\"\r\n\x01garbage \xff\xfe line\r\n\"bad\"=dword:zz\r\n"
                               + "[broken section\r\n\"after\"=dword:00000002\r\n";
    writeFile(file(), damaged);
    auto s = store();
    EXPECT_EQ(s.read(RegRoot::CurrentUser, kKey, QStringLiteral("before")), RegValue::fromText(QStringLiteral("1")));
    EXPECT_EQ(s.read(RegRoot::CurrentUser, kKey, QStringLiteral("after")), RegValue::fromDword(2));
    EXPECT_EQ(s.read(RegRoot::CurrentUser, kKey, QStringLiteral("bad")), std::nullopt);

    ASSERT_TRUE(s.write(RegRoot::CurrentUser, kKey, QStringLiteral("new"), RegValue::fromDword(7)));
    const QByteArray saved = readFile(file());
    // What the store could not parse has to survive the save word for word, as does the hex(7)
    // type, which a rewrite from the parsed value could lose. Only the presence of each piece is
    // checked, not its place.
    for (const char *kept : {"[HKEY_CURRENT_USER\\Other]", "\"keep\"=hex(7):41,00,00,00,00,00", "garbage",
                             "\"bad\"=dword:zz", "[broken section", "\"before\"=\"1\"", "\"after\"=dword:00000002"})
        EXPECT_TRUE(saved.contains(kept)) << kept;
    EXPECT_EQ(s.read(RegRoot::CurrentUser, kKey, QStringLiteral("new")), RegValue::fromDword(7));
    // A type with no form of its own in RegValue reads as its raw bytes. The explicit length of 6
    // is needed because the data contains zeros.
    EXPECT_EQ(s.read(RegRoot::CurrentUser, QStringLiteral("Other"), QStringLiteral("keep")),
              RegValue::fromBinary(QByteArray("A\0\0\0\0\0", 6)));
}

TEST_F(RegistryFile, WritingInPlaceKeepsOrderAndReplacesDuplicates)
{
    // "b" and "B" are one name to the store, so this key holds a duplicate before the write.
    writeFile(file(), kHeader + kSection + "\"a\"=\"1\"\r\n\"b\"=\"2\"\r\n\"B\"=\"3\"\r\n\"c\"=\"4\"\r\n");
    ASSERT_TRUE(store().write(RegRoot::CurrentUser, kKey, QStringLiteral("b"), RegValue::fromDword(9)));
    const QByteArray saved = readFile(file());
    // One line is left for the pair, in the spelling of the later duplicate and between its old
    // neighbours. The CRLF ends of the input have become LF in the saved file.
    EXPECT_TRUE(saved.contains("\"a\"=\"1\"\n\"B\"=dword:00000009\n\"c\"=\"4\"\n")) << saved.constData();
}

TEST_F(RegistryFile, ValuesOfAKeyComeInStoredOrderWithoutThoseOfSubkeys)
{
    // The subkey's section follows directly, so a lookup that matched keys by prefix would wrongly
    // return "c" as well.
    writeFile(file(), kHeader + kSection + "\"a\"=\"1\"\r\n\"b\"=dword:00000002\r\n\r\n" + "[" +
                          QByteArray("HKEY_CURRENT_USER\\Software\\Corvanta\\vellumkit\\Option\\Sub") +
                          "]\r\n\"c\"=\"3\"\r\n");
    const auto values = store().values(RegRoot::CurrentUser, kKey);
    // Fatal, because the elements are indexed below.
    ASSERT_EQ(values.size(), 2u);
    EXPECT_EQ(values[0].first, QStringLiteral("a"));
    EXPECT_EQ(values[0].second, RegValue::fromText(QStringLiteral("1")));
    EXPECT_EQ(values[1].first, QStringLiteral("b"));
    EXPECT_EQ(values[1].second, RegValue::fromDword(2));
    // An unknown key gives an empty list, the same as a key without values.
    EXPECT_TRUE(store().values(RegRoot::CurrentUser, QStringLiteral("Software\\Nowhere")).empty());
}

TEST_F(RegistryFile, KeysAndRemoval)
{
    auto s = store();
    // No file exists yet; that counts as an empty registry.
    EXPECT_FALSE(s.keyExists(RegRoot::CurrentUser, QStringLiteral("Software")));
    ASSERT_TRUE(s.createKey(RegRoot::CurrentUser, kKey));
    ASSERT_TRUE(s.createKey(RegRoot::CurrentUser, QStringLiteral("Software\\Corvanta\\Other\\Deep")));
    EXPECT_TRUE(s.keyExists(RegRoot::CurrentUser, QStringLiteral("software\\CORVANTA")));
    // Keys match by whole path parts: Software\Corv is a prefix of an existing path as text, but
    // not a key.
    EXPECT_FALSE(s.keyExists(RegRoot::CurrentUser, QStringLiteral("Software\\Corv")));
    // Only direct children are listed, in the order they were created. Other was never created by
    // name; it exists as the parent of Deep, which itself is not listed.
    EXPECT_EQ(s.subkeys(RegRoot::CurrentUser, QStringLiteral("Software\\Corvanta")),
              QStringList({QStringLiteral("vellumkit"), QStringLiteral("Other")}));

    ASSERT_TRUE(s.write(RegRoot::CurrentUser, kKey, QStringLiteral("x"), RegValue::fromDword(1)));
    EXPECT_TRUE(s.remove(RegRoot::CurrentUser, kKey, QStringLiteral("X")));
    EXPECT_EQ(s.read(RegRoot::CurrentUser, kKey, QStringLiteral("x")), std::nullopt);
    // Removing its last value leaves the key in place.
    EXPECT_TRUE(s.keyExists(RegRoot::CurrentUser, kKey));
}

TEST_F(RegistryFile, AbandonedReplaceLeavesTheOldFile)
{
    auto s = store();
    ASSERT_TRUE(s.write(RegRoot::CurrentUser, kKey, QStringLiteral("x"), RegValue::fromDword(1)));
    const QByteArray before = readFile(file());
    // The hook runs when the new content is ready but has not yet taken the file's place;
    // returning false calls the change off, and write reports failure.
    s.setBeforeReplace([] { return false; });
    EXPECT_FALSE(s.write(RegRoot::CurrentUser, kKey, QStringLiteral("x"), RegValue::fromDword(2)));
    EXPECT_EQ(readFile(file()), before);
    // No temporary file may stay behind, while the lock file does remain after a write. entryList
    // sorts by name by default, which makes the order of the comparison reliable.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files),
              QStringList({QStringLiteral("HKEY_CURRENT_USER.reg"), QStringLiteral("HKEY_CURRENT_USER.reg.lock")}));
}

TEST_F(RegistryFile, CrashBeforeRenameLeavesTheOldFileAndLaterWritesWork)
{
    ASSERT_TRUE(store().write(RegRoot::CurrentUser, kKey, QStringLiteral("x"), RegValue::fromDword(1)));
    const QByteArray before = readFile(file());
    // The child gets a copy of the fixture, temporary folder included. It must leave through _exit
    // on every path: a normal return would run the destructor and delete the folder under the
    // parent, and would carry on with the remaining tests.
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        auto s = store();
        // Ending the process inside the hook runs no destructors, so nothing is tidied up, just as
        // in a crash.
        s.setBeforeReplace([]() -> bool { _exit(3); });
        s.write(RegRoot::CurrentUser, kKey, QStringLiteral("x"), RegValue::fromDword(2));
        // Reached only if the hook did not run. The parent insists on status 3, so that case fails
        // the test instead of passing unnoticed.
        _exit(0);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    ASSERT_EQ(WEXITSTATUS(status), 3);

    EXPECT_EQ(readFile(file()), before);
    // Whatever the dead child left in the folder must not stop the next writer.
    ASSERT_TRUE(store().write(RegRoot::CurrentUser, kKey, QStringLiteral("y"), RegValue::fromDword(3)));
    EXPECT_EQ(store().read(RegRoot::CurrentUser, kKey, QStringLiteral("x")), RegValue::fromDword(1));
    EXPECT_EQ(store().read(RegRoot::CurrentUser, kKey, QStringLiteral("y")), RegValue::fromDword(3));
}

TEST_F(RegistryFile, TwoProcessesWritingAtOnceLoseNothing)
{
    // Each write puts one value into a file that both processes share, 120 in the end. If reading
    // the old content and replacing the file were not one locked step, one process would save a
    // stale copy and drop the other's latest value.
    constexpr int kEach = 60;
    std::vector<pid_t> children;
    for (int p = 0; p < 2; ++p) {
        pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            // Created after the fork, so the two processes share no open descriptor. That matters
            // because a flock lock belongs to the open file, and an inherited descriptor would
            // share it instead of competing for it.
            auto s = store();
            bool ok = true;
            for (int i = 0; i < kEach; ++i)
                ok &= s.write(RegRoot::CurrentUser, kKey, QStringLiteral("p%1_%2").arg(p).arg(i), RegValue::fromDword(i));
            _exit(ok ? 0 : 1);
        }
        children.push_back(child);
    }
    // Both children must have finished before the values are counted.
    for (pid_t child : children) {
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
    auto s = store();
    for (int p = 0; p < 2; ++p)
        for (int i = 0; i < kEach; ++i)
            EXPECT_EQ(s.read(RegRoot::CurrentUser, kKey, QStringLiteral("p%1_%2").arg(p).arg(i)), RegValue::fromDword(i));
}

TEST_F(RegistryFile, UnreadableFileIsNeverReplaced)
{
    // A folder where the file should be cannot be read as one; nothing may overwrite it.
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("HKEY_CURRENT_USER.reg")));
    EXPECT_FALSE(store().write(RegRoot::CurrentUser, kKey, QStringLiteral("x"), RegValue::fromDword(1)));
    EXPECT_TRUE(QFileInfo(file()).isDir());
}

// Settings take a few kilobytes; a huge file is not read (the defaults
// apply) and, not being understood, is never replaced.
TEST_F(RegistryFile, FileOverOneMegabyteIsNeitherReadNorReplaced)
{
    // The small file is read first to show that its text is good, so the refusal further down can
    // only come from the size.
    QByteArray text = "Windows Registry Editor Version 5.00\n\n[HKEY_CURRENT_USER\\" + kKey.toUtf8() + "]\n\"x\"=dword:00000001\n";
    writeFile(file(), text);
    EXPECT_EQ(store().read(RegRoot::CurrentUser, kKey, QStringLiteral("x")), RegValue::fromDword(1));

    // The padding alone is as long as the limit, so with the rest the file is over it. It sits in
    // a comment line, which keeps the content valid.
    text += ";" + QByteArray(RegFileStore::kMaxFileBytes, 'p') + "\n";
    writeFile(file(), text);
    EXPECT_FALSE(store().read(RegRoot::CurrentUser, kKey, QStringLiteral("x")));
    EXPECT_FALSE(store().write(RegRoot::CurrentUser, kKey, QStringLiteral("y"), RegValue::fromDword(2)));
    EXPECT_EQ(readFile(file()), text);
}

// Another program that holds the lock delays a change only so long; the
// file stays as it was.
TEST_F(RegistryFile, HeldLockGivesUpAfterItsTimeOut)
{
    // This first write also creates the lock file, which the read-only open below would not do.
    ASSERT_TRUE(store().write(RegRoot::CurrentUser, kKey, QStringLiteral("x"), RegValue::fromDword(1)));
    const QByteArray before = readFile(file());
    QFile lock(file() + ".lock");
    ASSERT_TRUE(lock.open(QIODevice::ReadOnly));
    // flock ties the lock to this open file, not to the process, so it shuts out a store in the
    // same process that opens the lock file itself.
    ASSERT_EQ(::flock(lock.handle(), LOCK_EX), 0);

    auto s = store();
    s.setLockTimeout(std::chrono::milliseconds(300));
    const auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(s.write(RegRoot::CurrentUser, kKey, QStringLiteral("x"), RegValue::fromDword(2)));
    // A steady clock is immune to changes of the system time. Only the lower bound is checked, so
    // a slow machine cannot fail the test.
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(300));
    EXPECT_EQ(readFile(file()), before);
    // From then on each change tries the lock once.
    EXPECT_FALSE(s.write(RegRoot::CurrentUser, kKey, QStringLiteral("x"), RegValue::fromDword(3)));

    ::flock(lock.handle(), LOCK_UN);
    // Having given up before does not disable the store: the same object succeeds once the lock is
    // free.
    EXPECT_TRUE(s.write(RegRoot::CurrentUser, kKey, QStringLiteral("x"), RegValue::fromDword(2)));
}

// No one but its owner may open the lock, or they could hold it against him.
TEST_F(RegistryFile, LockIsOpenToItsOwnerAlone)
{
    // The lock file is there beforehand with wider rights, so the store has to tighten an existing
    // file and not merely create new ones correctly.
    writeFile(file() + ".lock", QByteArray());
    ASSERT_EQ(::chmod(QFile::encodeName(file() + ".lock").constData(), 0644), 0);
    ASSERT_TRUE(store().write(RegRoot::CurrentUser, kKey, QStringLiteral("x"), RegValue::fromDword(1)));
    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(file() + ".lock").constData(), &st), 0);
    // The mask drops the file type bits that st_mode also holds.
    EXPECT_EQ(st.st_mode & 0777, 0600u);
}

TEST(RegistryPlaces, FollowTheEnvironment)
{
    QTemporaryDir config, system;
    platform::testing::ScopedEnv configEnv("XDG_CONFIG_HOME", config.path().toLocal8Bit());
    platform::testing::ScopedEnv systemEnv("TESSALINE_SYSTEM_DIR", system.path().toLocal8Bit());
    // The user's root follows XDG_CONFIG_HOME, while the other two share the system folder. Each
    // root has a file of its own, named after it.
    EXPECT_EQ(RegFileStore::standardPath(RegRoot::CurrentUser), config.path() + "/tessaline/HKEY_CURRENT_USER.reg");
    EXPECT_EQ(RegFileStore::standardPath(RegRoot::LocalMachine), system.path() + "/tessaline/HKEY_LOCAL_MACHINE.reg");
    EXPECT_EQ(RegFileStore::standardPath(RegRoot::ClassesRoot), system.path() + "/tessaline/HKEY_CLASSES_ROOT.reg");

    // The process-wide store writes there, and a test's own store replaces it.
    ASSERT_TRUE(registry().write(RegRoot::ClassesRoot, QStringLiteral("http\\shell\\open\\command"), QString(),
                                 RegValue::fromText(QStringLiteral("x"))));
    // The empty value name is the key's default value and is written as @.
    EXPECT_TRUE(readFile(system.path() + "/tessaline/HKEY_CLASSES_ROOT.reg")
                    .contains("[HKEY_CLASSES_ROOT\\http\\shell\\open\\command]\n@=\"x\"\n"));
    // The store refers to config by reference and so must not be used after it.
    RegFileStore other([&](RegRoot) { return config.filePath(QStringLiteral("other.reg")); });
    // setRegistry hands back the store it replaces. It has to be put back before this function
    // ends, or registry() would go on referring to a destroyed local.
    RegistryStore *previous = setRegistry(&other);
    EXPECT_EQ(&registry(), &other);
    // The replacement reads another file, which does not exist yet, so the key written above must
    // not show through.
    EXPECT_FALSE(registry().keyExists(RegRoot::ClassesRoot, QStringLiteral("http")));
    setRegistry(previous);
    EXPECT_TRUE(registry().keyExists(RegRoot::ClassesRoot, QStringLiteral("http")));
}

} // namespace
