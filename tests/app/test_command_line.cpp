#include "app/CommandLine.h"

#include <gtest/gtest.h>

#include <algorithm>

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
        ParseCase{"bare names are skipped", {"a.pub", "b.pdf"}, true, 0, 100000, "", false, false, {"a.pub", "b.pdf"}},
        ParseCase{"a value named like an option is a value", {"-i", "-r", "-f", "2"}, true, 2, 100000, "-r", false, false, {}},
        ParseCase{"a value named like a Qt option", {"-i", "-platformpluginpath", "-h"}, true, 0, 100000, "-platformpluginpath", false, true, {}}));

// A path cut short would name another file; the run refuses one the system cannot take.
TEST(ParseArguments, KeepsALongPathWhole)
{
    commandLineArgs() = CommandLineArgs{};
    const QString longPath(600, u'x');
    const QString longOutput(5000, u'y');
    QStringList argv{"tessal", "-i", longPath, "-o", longOutput};
    EXPECT_TRUE(ParseArguments(argv));
    EXPECT_EQ(commandLineArgs().sourcePath, longPath);
    EXPECT_EQ(commandLineArgs().destPath, longOutput);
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
    // An unknown option is still an option: the command line warns of it.
    EXPECT_EQ(files({"-F", "a.pub"}), std::nullopt);
    // A document and its PDF are a conversion, as the usage line shows.
    EXPECT_EQ(files({"a.pub", "a.PDF"}), std::nullopt);
}

TEST(UsageText, HasItsFourteenLinesWithAlignedColons)
{
    // The one-document lines come first, as they always were.
    const QStringList all = UsageText().split("\r\n");
    ASSERT_GT(all.size(), 14);
    QStringList lines = all.mid(0, 13);
    lines << all.mid(13).join("\r\n").section("\r\n", 0, 0);
    ASSERT_EQ(lines.size(), 14); // the 14th is the empty line after the examples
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
    EXPECT_TRUE(UsageText().endsWith("\r\n"));
}

TEST(UsageText, ListsTheOptionsForManyDocumentsAfterTheOldLines)
{
    const QStringList lines = UsageText().split("\r\n");
    for (const char *option : {"-d <folder>", "-j <number>", "--help", "--version", "--no-tags"}) {
        const auto at = std::find_if(lines.begin(), lines.end(), [&](const QString &l) { return l.startsWith(option); });
        ASSERT_NE(at, lines.end()) << option;
        EXPECT_GT(at - lines.begin(), 13) << option;
        EXPECT_EQ(at->indexOf(':'), 17) << option;
    }
    EXPECT_TRUE(UsageText().contains("\ttessal -d "));
}

TEST(PlanCommandLine, NoTagsReachesThePlanOfOneAndOfManyDocuments)
{
    EXPECT_FALSE(PlanCommandLine({"tessal", "-i", "a.pub"}).noTags);
    const CommandLinePlan one = PlanCommandLine({"tessal", "--no-tags", "-i", "a.pub", "-o", "a.pdf"});
    EXPECT_EQ(one.run, CommandLinePlan::Run::OneDocument);
    EXPECT_TRUE(one.noTags);
    EXPECT_TRUE(one.warnings.isEmpty()) << one.warnings.join('|').toStdString();
    const CommandLinePlan many = PlanCommandLine({"tessal", "-j", "2", "-d", "out", "a.pub", "--no-tags"});
    EXPECT_EQ(many.run, CommandLinePlan::Run::ManyDocuments);
    EXPECT_TRUE(many.noTags);
    // After "--" it is a name like any other.
    const CommandLinePlan named = PlanCommandLine({"tessal", "--", "--no-tags"});
    EXPECT_FALSE(named.noTags);
    EXPECT_EQ(named.documents, QStringList{"--no-tags"});
}

struct PlanCase {
    const char *label;
    QStringList args; // without the program
    CommandLinePlan::Run run;
    QStringList documents;
    QString output;
    QString folder;
    int jobs;
    QStringList warnings; // parts of the warnings, in order
    const char *problem;  // part of the problem, or ""
};

void PrintTo(const PlanCase &c, std::ostream *os) { *os << c.label; }

class PlanTest : public ::testing::TestWithParam<PlanCase> {};

TEST_P(PlanTest, DecidesWhatTheArgumentsAskFor)
{
    const PlanCase &c = GetParam();
    const CommandLinePlan plan = PlanCommandLine(QStringList{"tessal"} + c.args);
    EXPECT_EQ(plan.run, c.run);
    EXPECT_EQ(plan.documents, c.documents);
    EXPECT_EQ(plan.output, c.output);
    EXPECT_EQ(plan.folder, c.folder);
    EXPECT_EQ(plan.jobs, c.jobs);
    ASSERT_EQ(plan.warnings.size(), c.warnings.size()) << plan.warnings.join('|').toStdString();
    for (qsizetype i = 0; i < c.warnings.size(); ++i)
        EXPECT_TRUE(plan.warnings[i].contains(c.warnings[i])) << plan.warnings[i].toStdString();
    EXPECT_TRUE(plan.problem.contains(QString::fromUtf8(c.problem))) << plan.problem.toStdString();
}

using Run = CommandLinePlan::Run;
INSTANTIATE_TEST_SUITE_P(
    Cases, PlanTest,
    ::testing::Values(
        PlanCase{"nothing", {"-f", "2"}, Run::Nothing, {}, "", "", 0, {}, ""},
        PlanCase{"input option", {"-i", "a.pub", "-o", "b.pdf"}, Run::OneDocument, {"a.pub"}, "b.pdf", "", 0, {}, ""},
        // The usage line's own form: a bare document, and a bare PDF after it.
        PlanCase{"one bare name", {"a.pub"}, Run::OneDocument, {"a.pub"}, "", "", 0, {}, ""},
        PlanCase{"two bare names", {"-r", "a.pub", "b.pdf"}, Run::OneDocument, {"a.pub"}, "b.pdf", "", 0, {}, ""},
        PlanCase{"bare name and -o", {"a.pub", "-o", "b.pdf"}, Run::OneDocument, {"a.pub"}, "b.pdf", "", 0, {}, ""},
        PlanCase{"three bare names", {"a.pub", "b.pub", "c.pub"}, Run::Usage, {}, "", "", 0, {}, "-d"},
        PlanCase{"two names and -o", {"a.pub", "b.pdf", "-o", "c.pdf"}, Run::Usage, {}, "", "", 0, {}, "twice"},
        PlanCase{"-i wins over bare names", {"-F", "2", "-i", "a.pub"}, Run::OneDocument, {"a.pub"}, "", "", 0,
                 {"-F", "2 is ignored"}, ""},
        PlanCase{"unknown option still converts", {"--colour", "a.pub"}, Run::OneDocument, {"a.pub"}, "", "", 0,
                 {"unknown option --colour"}, ""},
        PlanCase{"names after --", {"--", "-a.pub", "-b.pdf"}, Run::OneDocument, {"-a.pub"}, "-b.pdf", "", 0, {}, ""},
        PlanCase{"many documents", {"-d", "out", "a.pub", "folder", "-j", "3"}, Run::ManyDocuments,
                 {"a.pub", "folder"}, "", "out", 3, {}, ""},
        PlanCase{"-i joins the documents", {"-d", "out", "-i", "a.pub", "b.pub"}, Run::ManyDocuments,
                 {"a.pub", "b.pub"}, "", "out", 0, {}, ""},
        PlanCase{"folder without documents", {"-d", "out"}, Run::Nothing, {}, "", "out", 0, {}, ""},
        PlanCase{"-o with -d", {"-d", "out", "-o", "x.pdf", "a.pub"}, Run::Usage, {}, "", "", 0, {}, "-o"},
        PlanCase{"no workers", {"-d", "out", "-j", "0", "a.pub"}, Run::Usage, {}, "", "", 0, {}, "-j"},
        PlanCase{"negative workers", {"-j", "-2", "a.pub"}, Run::Usage, {}, "", "", 0, {}, "-j"},
        PlanCase{"help wins", {"-f", "abc", "--help"}, Run::Help, {}, "", "", 0, {}, ""},
        PlanCase{"version", {"--version", "a.pub"}, Run::Version, {}, "", "", 0, {}, ""},
        PlanCase{"-h is the usage box", {"-h"}, Run::Usage, {}, "", "", 0, {}, ""},
        PlanCase{"bad number", {"-f", "abc", "a.pub"}, Run::Usage, {}, "", "", 0, {}, "-f abc: \"abc\" is not a whole number."},
        PlanCase{"bad number of jobs", {"-j", "abc", "-d", "out", "a.pub"}, Run::Usage, {}, "", "", 0, {}, "-j abc"},
        PlanCase{"number too large", {"-l", "99999999999", "a.pub"}, Run::Usage, {}, "", "", 0, {}, "too large"},
        PlanCase{"value missing", {"-i"}, Run::Usage, {}, "", "", 0, {}, "-i needs the name of the PUB file"},
        PlanCase{"pages backwards", {"-f", "5", "-l", "2", "a.pub"}, Run::Refused, {}, "", "", 0, {},
                 "The first page (5) comes after the last page (2)"}));

// The page range a plan carries: "-l" alone counts from page 1, which the
// engine would otherwise take as no range at all; a first page alone runs to
// the end.
TEST(PlanPages, ALastPageAloneStartsAtTheFirst)
{
    struct Case {
        QStringList args;
        int first;
        int last;
    };
    const Case cases[] = {
        {{"-l", "3", "a.pub"}, 1, 3},
        {{"-f", "0", "-l", "3", "a.pub"}, 1, 3},
        {{"-f", "2", "a.pub"}, 2, 100000},
        {{"a.pub"}, 0, 100000},
    };
    for (const Case &c : cases) {
        const CommandLinePlan plan = PlanCommandLine(QStringList{"tessal"} + c.args);
        EXPECT_EQ(plan.run, CommandLinePlan::Run::OneDocument) << c.args.join(' ').toStdString();
        EXPECT_EQ(plan.firstPage, c.first) << c.args.join(' ').toStdString();
        EXPECT_EQ(plan.lastPage, c.last) << c.args.join(' ').toStdString();
    }
}

TEST(VersionText, NamesTheProgramAndItsVersion)
{
    EXPECT_EQ(VersionText(), QStringLiteral("tessal " TESSALINE_VERSION "\n"));
}

} // namespace
