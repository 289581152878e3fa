#include "app/CommandLine.h"

#include <gtest/gtest.h>

namespace {

struct ParseCase {
    const char *label;
    QStringList args; // without the program
    bool result;
    int firstPage;
    int lastPage;
    QString source;
    bool overwrite;
    bool showUsage;
    QStringList left; // what stays in argv behind the program
};

void PrintTo(const ParseCase &c, std::ostream *os) { *os << c.label; }

class ParseArgumentsTest : public ::testing::TestWithParam<ParseCase> {};

TEST_P(ParseArgumentsTest, FillsTheArgumentsAndRemovesWhatItConsumes)
{
    const ParseCase &c = GetParam();
    commandLineArgs() = CommandLineArgs{};
    QStringList argv = QStringList{"tessal"} + c.args;
    EXPECT_EQ(ParseArguments(argv), c.result);
    const CommandLineArgs &a = commandLineArgs();
    EXPECT_EQ(a.firstPage, c.firstPage);
    EXPECT_EQ(a.lastPage, c.lastPage);
    EXPECT_EQ(a.sourcePath, c.source);
    EXPECT_EQ(a.overwrite, c.overwrite);
    EXPECT_EQ(a.showUsage, c.showUsage);
    EXPECT_EQ(argv, QStringList{"tessal"} + c.left);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ParseArgumentsTest,
    ::testing::Values(
        ParseCase{"all options", {"-f", "5", "-l", "8", "-r", "-i", "a.pub", "-o", "a.pdf"}, true, 5, 8, "a.pub", true, false, {}},
        ParseCase{"missing value", {"-i"}, false, 0, 100000, "", false, false, {}},
        ParseCase{"other letter case", {"-F", "2", "-i", "a.pub"}, true, 0, 100000, "a.pub", false, false, {"-F", "2"}},
        ParseCase{"double dash ends parsing", {"--", "-i", "a.pub"}, true, 0, 100000, "", false, false, {"-i", "a.pub"}},
        ParseCase{"bad number", {"-f", "abc", "-i", "a.pub"}, false, 0, 100000, "a.pub", false, false, {"abc"}},
        ParseCase{"lone sign reads as zero", {"-f", "+", "-i", "a.pub"}, true, 0, 100000, "a.pub", false, false, {}},
        ParseCase{"negative page", {"-f", "-3"}, true, -3, 100000, "", false, false, {}},
        ParseCase{"number beyond 32 bits", {"-f", "99999999999", "-i", "a.pub"}, false, 0, 100000, "a.pub", false, false, {"99999999999"}},
        ParseCase{"lowest 32-bit number", {"-l", "-2147483648"}, true, 0, -2147483647 - 1, "", false, false, {}},
        ParseCase{"just beyond the highest", {"-l", "2147483648"}, false, 0, 100000, "", false, false, {"2147483648"}},
        ParseCase{"help with a source", {"-h", "-i", "a.pub"}, true, 0, 100000, "a.pub", false, true, {}},
        ParseCase{"question mark", {"-?"}, true, 0, 100000, "", false, true, {}},
        ParseCase{"repeated options, last wins", {"-i", "a.pub", "-f", "1", "-i", "b.pub", "-f", "2"}, true, 2, 100000, "b.pub", false, false, {}},
        ParseCase{"bare names are skipped", {"a.pub", "b.pdf"}, true, 0, 100000, "", false, false, {"a.pub", "b.pdf"}}));

TEST(ParseArguments, CutsALongPathTo519Characters)
{
    commandLineArgs() = CommandLineArgs{};
    QString longPath(600, u'x');
    QStringList argv{"tessal", "-i", longPath};
    EXPECT_TRUE(ParseArguments(argv));
    EXPECT_EQ(commandLineArgs().sourcePath, longPath.left(519));
}

TEST(NumberChecks, IntAndRealSyntax)
{
    struct Case { const char *text; bool isInt; bool isReal; };
    const Case cases[] = {
        {"12", true, true}, {"-12", true, true}, {"+", true, true}, {"", true, true},
        {"1.5", false, true}, {"-.5e+3", false, true}, {"1e", false, false}, {"e5", false, false},
        {"12a", false, false}, {"--1", false, false}, {"1.", false, true}, {"1E-2", false, true},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(IsIntText(QString::fromLatin1(c.text)), c.isInt) << c.text;
        EXPECT_EQ(IsRealText(QString::fromLatin1(c.text)), c.isReal) << c.text;
    }
}

TEST(FindArgOption, MatchesWholeNamesExactly)
{
    ASSERT_NE(FindArgOption("-f"), nullptr);
    EXPECT_EQ(FindArgOption("-f")->kind, ArgKind::Integer);
    EXPECT_EQ(FindArgOption("-F"), nullptr);
    EXPECT_EQ(FindArgOption("-ff"), nullptr);
    EXPECT_EQ(FindArgOption("--"), nullptr);
}

TEST(WindowStartFiles, DocumentsAloneOpenTheWindowAnyOptionMakesACommandLine)
{
    const auto files = [](std::initializer_list<const char *> args) {
        QStringList list;
        for (const char *a : args)
            list << QString::fromUtf8(a);
        return WindowStartFiles(list);
    };
    EXPECT_EQ(files({}), QStringList());
    EXPECT_EQ(files({"/home/me/a.pub", "b.pub"}), (QStringList{"/home/me/a.pub", "b.pub"}));
    // After "--" nothing is an option, so a file may be called "-i".
    EXPECT_EQ(files({"--", "-i", "a.pub"}), (QStringList{"-i", "a.pub"}));
    EXPECT_EQ(files({"-i", "a.pub"}), std::nullopt);
    EXPECT_EQ(files({"a.pub", "-r"}), std::nullopt);
    EXPECT_EQ(files({"-h"}), std::nullopt);
    // Options are matched exactly, as the parser does.
    EXPECT_EQ(files({"-F", "a.pub"}), (QStringList{"-F", "a.pub"}));
}

TEST(UsageText, HasItsFourteenLinesWithAlignedColons)
{
    const QStringList lines = UsageText().split("\r\n");
    ASSERT_EQ(lines.size(), 14); // the last is the empty rest after the final CR LF
    EXPECT_EQ(lines[0], "Usage: tessal [Option] <PUB File> [<PDF File>]");
    for (int i : {1, 2, 3, 4, 8})
        EXPECT_EQ(lines[i].indexOf(':'), 17) << lines[i].toStdString();
    for (int i : {5, 6})
        EXPECT_EQ(lines[i].indexOf(':'), 27) << lines[i].toStdString();
    EXPECT_EQ(lines[8], "For example      : ");
    EXPECT_TRUE(lines[7].isEmpty());
    for (int i = 9; i <= 12; ++i)
        EXPECT_TRUE(lines[i].startsWith("\ttessal -")) << i;
    EXPECT_TRUE(lines[13].isEmpty());
    EXPECT_EQ(lines[10], "\ttessal -i /home/me/a.pub -o /home/me/a.pdf");
    EXPECT_FALSE(UsageText().contains(u'\\'));
    EXPECT_FALSE(UsageText().contains('\n' + QString("\n")));
}

} // namespace
