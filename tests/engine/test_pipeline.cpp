// The single-document pipeline against the scripted server and the real
// Ghostscript library.

#include "tests/engine/EngineFixture.h"
#include "tests/common/ScopedEnv.h"

#include <QCoreApplication>
#include <QDir>

#include <gtest/gtest.h>

#include <thread>

using namespace std::chrono_literals;

namespace {

class Pipeline : public EngineFixture {
protected:
    void SetUp() override
    {
        EngineFixture::SetUp();
        source = MakeFile("brochure.pub", "not read by the scripted server");
        output = path("brochure.pdf");
    }

    // Files that a conversion may have left in the output folder.
    QStringList Leftovers() const
    {
        return QDir(m_dir.path()).entryList({".tessal-*"}, QDir::Files | QDir::Hidden);
    }

    std::string PrintCall(int first, int last) const
    {
        return "PrintRange(I4:" + std::to_string(first) + ",I4:" + std::to_string(last) +
               ",BSTR:" + printFile.toStdString() + ",I4:1,BOOL:true)";
    }

    // Converts the test's document with `pages`, noting its print file.
    Result<void> Convert(PageRange pages = {})
    {
        printFile = engine::NextPrintFile(session);
        ConversionRequest request = Request(source, output);
        request.pages = pages;
        return ConvertDocument(request, session);
    }

    QString source;
    QString output;
    QString printFile;
};

TEST_F(Pipeline, ConvertsThroughTheServerInTheAgreedOrder)
{
    Script({"pages=3", "printer=Office Laser"});
    ASSERT_TRUE(StartServer());
    ASSERT_TRUE(Convert());

    const std::vector<std::string> expected = {
        "OpenDoc(BSTR:" + source.toStdString() + ",BOOL:true,BOOL:false,I4:3)",
        "ActiveDoc()",
        "GetPrinter()",
        "PutPrinter(BSTR:Inkwell)",
        "PutTagged(BOOL:true)",
        "DocPages()",
        "PageCount()",
        PrintCall(1, 3),
        "PutPrinter(BSTR:Office Laser)",
        "CloseDoc()",
    };
    EXPECT_EQ(Invocations(), expected);
    EXPECT_EQ(PdfPageCount(output), 3);
    EXPECT_FALSE(QFile::exists(printFile));
    EXPECT_TRUE(Leftovers().isEmpty());
    EXPECT_TRUE(prompts.requests().empty());
}

// Untagged is how a document prints: a PDF without tags asks nothing more.
TEST_F(Pipeline, AnUntaggedPdfAsksTheServerForNoTags)
{
    Script({"pages=1"});
    Options().bTaggedPdf = 0;
    ASSERT_TRUE(StartServer());
    ASSERT_TRUE(Convert());
    const auto calls = Invocations();
    EXPECT_EQ(std::count_if(calls.begin(), calls.end(),
                            [](const std::string &c) { return c.rfind("PutTagged(", 0) == 0; }),
              0);
    EXPECT_EQ(PdfPageCount(output), 1);
}

// PDF/A: a print Ghostscript can make conform passes and is kept; one it
// falls back to a plain PDF for, and one it claims PDF/A for while it
// breaks a rule (an opening JavaScript action), fail with the reason and
// leave nothing.
struct ArchivalPrint {
    const char *name;
    const char *ps;
    const char *reason; // a part of the failure's text, or nullptr when it passes
};

void PrintTo(const ArchivalPrint &p, std::ostream *os)
{
    *os << p.name;
}

class ArchivalPipeline : public Pipeline, public ::testing::WithParamInterface<ArchivalPrint> {};

TEST_P(ArchivalPipeline, KeepsOnlyWhatPassesTheCheck)
{
    Script({"pages=1", std::string("ps=") + GetParam().ps});
    Options().nPdfA = 1;
    ASSERT_TRUE(StartServer());
    const Result<void> converted = Convert();
    if (!GetParam().reason) {
        ASSERT_TRUE(converted) << converted.error().logText.toStdString();
        EXPECT_EQ(PdfPageCount(output), 1);
    } else {
        ASSERT_FALSE(converted);
        EXPECT_TRUE(converted.error().logText.contains(QString::fromLatin1(GetParam().reason)))
            << converted.error().logText.toStdString();
        EXPECT_FALSE(QFile::exists(output));
    }
    EXPECT_TRUE(Leftovers().isEmpty());
    EXPECT_FALSE(QFile::exists(printFile));
}

INSTANTIATE_TEST_SUITE_P(
    Prints, ArchivalPipeline,
    ::testing::Values(ArchivalPrint{"Conforming", "valid", nullptr},
                      ArchivalPrint{"GhostscriptFallsBack", "launch",
                                    "Ghostscript could not make the document conform to PDF/A-2b (actions: a Launch action"},
                      ArchivalPrint{"ClaimedButBroken", "javascript",
                                    "The PDF breaks a rule of PDF/A-2b (actions: a JavaScript action"}),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(Pipeline, ADocumentWithoutAPrinterGetsNoneBack)
{
    Script({"pages=1", "printer="});
    ASSERT_TRUE(StartServer());
    ASSERT_TRUE(Convert());
    const auto calls = Invocations();
    ASSERT_GE(calls.size(), 2u);
    EXPECT_EQ(calls[calls.size() - 2], PrintCall(1, 1));
    EXPECT_EQ(calls.back(), "CloseDoc()");
    EXPECT_EQ(std::count_if(calls.begin(), calls.end(),
                            [](const std::string &c) { return c.rfind("PutPrinter(", 0) == 0; }),
              1);
    EXPECT_EQ(PdfPageCount(output), 1);
}

struct RangeCase {
    const char *name;
    int firstPage, lastPage;
    int printedFirst, printedLast;
};

class PageRange : public Pipeline, public ::testing::WithParamInterface<RangeCase> {};

TEST_P(PageRange, PrintsTheAskedPagesOfAFivePageDocument)
{
    const RangeCase &c = GetParam();
    Script({"pages=5"});
    ASSERT_TRUE(StartServer());
    EXPECT_TRUE(Convert({c.firstPage, c.lastPage}));
    const auto calls = Invocations();
    EXPECT_NE(std::find(calls.begin(), calls.end(), PrintCall(c.printedFirst, c.printedLast)), calls.end());
    EXPECT_EQ(PdfPageCount(output), c.printedLast - c.printedFirst + 1);
}

INSTANTIATE_TEST_SUITE_P(Cases, PageRange,
                         ::testing::Values(RangeCase{"batch_defaults", 0, 100000, 1, 5},
                                           RangeCase{"from_two_to_the_end", 2, 100000, 2, 5},
                                           RangeCase{"backwards_means_all", 3, 2, 1, 5},
                                           RangeCase{"zero_first", 0, 3, 1, 5},
                                           RangeCase{"negative_first", -4, 3, 1, 5},
                                           RangeCase{"one_page", 2, 2, 2, 2},
                                           RangeCase{"last_within", 2, 4, 2, 4}),
                         [](const auto &info) { return std::string(info.param.name); });

// A first page beyond the count makes a backwards range that the server
// refuses: a failed document at once, not a wait for a file that never comes.
TEST_F(Pipeline, FirstPageBeyondTheCountFailsAtOnce)
{
    Script({"pages=5"});
    engine::SetPrintWait({600s, 10ms});
    ASSERT_TRUE(StartServer());
    EXPECT_FALSE(Convert({7, 100000}));
    const auto calls = Invocations();
    ASSERT_GE(calls.size(), 3u);
    EXPECT_EQ(calls[calls.size() - 3], PrintCall(7, 5));
    EXPECT_EQ(calls[calls.size() - 2], "PutPrinter(BSTR:Office Laser)");
    EXPECT_EQ(calls.back(), "CloseDoc()");
    EXPECT_FALSE(QFile::exists(output));
}

struct StepFailure {
    const char *name;
    std::vector<std::string> script;
    std::vector<std::string> lastCalls; // what the server saw last
};

class FailingStep : public Pipeline, public ::testing::WithParamInterface<StepFailure> {};

// Whatever step fails, the old output is kept, nothing is left behind, and
// an opened document gets its printer back and is closed.
TEST_P(FailingStep, FailsTheDocumentAndLeavesTheServerClean)
{
    Script(GetParam().script);
    platform::setServerLimits({20s, 1500ms, 2s});
    MakeFile("brochure.pdf", "%PDF old");
    ASSERT_TRUE(StartServer());
    const Result<void> converted = Convert();
    ASSERT_FALSE(converted);

    const auto calls = Invocations();
    // %S stands for the source, %P for the print file.
    std::vector<std::string> tail;
    for (std::string line : GetParam().lastCalls) {
        for (auto [mark, value] : {std::pair{"%S", source}, std::pair{"%P", printFile}})
            if (auto at = line.find(mark); at != std::string::npos) line.replace(at, 2, value.toStdString());
        tail.push_back(line);
    }
    ASSERT_GE(calls.size(), tail.size());
    EXPECT_EQ(std::vector<std::string>(calls.end() - static_cast<long>(tail.size()), calls.end()), tail);
    EXPECT_EQ(Contents(output), QByteArray("%PDF old"));
    EXPECT_TRUE(Leftovers().isEmpty());
    EXPECT_TRUE(prompts.requests().empty());
    // The reason is kept for the command line to tell; no box is asked for.
    EXPECT_FALSE(converted.error().logText.isEmpty()) << GetParam().name;
    EXPECT_TRUE(converted.error().userText.isEmpty()) << GetParam().name;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, FailingStep,
    ::testing::Values(
        StepFailure{"open", {"fail=OpenDoc"}, {"OpenDoc(BSTR:%S,BOOL:true,BOOL:false,I4:3)"}},
        StepFailure{"active_doc", {"fail=ActiveDoc"}, {"ActiveDoc()", "CloseDoc()"}},
        StepFailure{"printer_get", {"fail=GetPrinter"}, {"GetPrinter()", "CloseDoc()"}},
        StepFailure{"printer_put", {"fail=PutPrinter@1"}, {"PutPrinter(BSTR:Inkwell)", "CloseDoc()"}},
        StepFailure{"tagged", {"fail=PutTagged"}, {"PutTagged(BOOL:true)", "PutPrinter(BSTR:Office Laser)", "CloseDoc()"}},
        StepFailure{"pages", {"fail=DocPages"}, {"DocPages()", "PutPrinter(BSTR:Office Laser)", "CloseDoc()"}},
        StepFailure{"page_count", {"fail=PageCount"}, {"PageCount()", "PutPrinter(BSTR:Office Laser)", "CloseDoc()"}},
        StepFailure{"print", {"fail=PrintRange"}, {"PutPrinter(BSTR:Office Laser)", "CloseDoc()"}},
        StepFailure{"printer_back", {"fail=PutPrinter@2"}, {"PutPrinter(BSTR:Office Laser)", "CloseDoc()"}},
        StepFailure{"close", {"fail=CloseDoc"}, {"PutPrinter(BSTR:Office Laser)", "CloseDoc()"}},
        StepFailure{"crash_in_print", {"crash=PrintRange"}, {"PrintRange(I4:1,I4:3,BSTR:%P,I4:1,BOOL:true)"}},
        StepFailure{"hang_in_page_count", {"hang=PageCount"}, {"PageCount()"}},
        StepFailure{"broken_postscript", {"ps=garbage"}, {"CloseDoc()"}}),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(Pipeline, ABrokenServerLeavesNoProcess)
{
    Script({"crash=PrintRange"});
    ASSERT_TRUE(StartServer());
    EXPECT_FALSE(Convert());
    EXPECT_TRUE(NoServerLeft());
}

TEST_F(Pipeline, WaitsForTheServerToFinishWritingThePrintFile)
{
    // The file is written over 1.5 s after PrintRange answered; converting
    // it before the lock is released would lose pages.
    Script({"pages=4", "slow=1500"});
    ASSERT_TRUE(StartServer());
    ASSERT_TRUE(Convert());
    EXPECT_EQ(PdfPageCount(output), 4);
}

struct WaitCase {
    const char *name;
    std::vector<std::string> script;
};

class WaitTimesOut : public Pipeline, public ::testing::WithParamInterface<WaitCase> {};

TEST_P(WaitTimesOut, FailsAndKeepsTheOldOutput)
{
    Script(GetParam().script);
    engine::SetPrintWait({300ms, 10ms});
    MakeFile("brochure.pdf", "%PDF old");
    ASSERT_TRUE(StartServer());
    EXPECT_FALSE(Convert());
    EXPECT_EQ(Contents(output), QByteArray("%PDF old"));
    EXPECT_TRUE(Leftovers().isEmpty());
}

INSTANTIATE_TEST_SUITE_P(Cases, WaitTimesOut,
                         ::testing::Values(WaitCase{"still_writing", {"slow=4000"}},
                                           WaitCase{"never_written", {"ps=none"}}),
                         [](const auto &info) { return std::string(info.param.name); });

TEST_F(Pipeline, AStalePrintFileIsNeverConverted)
{
    // A complete file is in place under the name this conversion takes; this
    // server writes nothing.
    const QString next = engine::NextPrintFile(session);
    QFile stale(next);
    ASSERT_TRUE(stale.open(QIODevice::WriteOnly));
    stale.write("%!PS\n/Helvetica findfont 20 scalefont setfont 72 720 moveto (stale) show showpage\n");
    stale.close();
    Script({"ps=none"});
    engine::SetPrintWait({300ms, 10ms});
    ASSERT_TRUE(StartServer());
    EXPECT_FALSE(Convert());
    EXPECT_FALSE(QFile::exists(output));
    // It failed for want of a new file, not before printing.
    const auto calls = Invocations();
    EXPECT_NE(std::find(calls.begin(), calls.end(), PrintCall(1, 3)), calls.end());
}

TEST_F(Pipeline, APrintFileThatCannotBeRemovedFailsBeforeAnyCall)
{
    const QString next = engine::NextPrintFile(session);
    QDir().mkpath(next + "/blocker");
    ASSERT_TRUE(StartServer());
    EXPECT_FALSE(Convert());
    EXPECT_TRUE(Invocations().empty());
    QDir(next).removeRecursively();
}

TEST_F(Pipeline, ReplacingSwapsInTheNewPdfWhole)
{
    MakeFile("brochure.pdf", "%PDF old");
    Script({"pages=2"});
    ASSERT_TRUE(StartServer());
    ASSERT_TRUE(Convert());
    EXPECT_EQ(PdfPageCount(output), 2);
    EXPECT_TRUE(Leftovers().isEmpty());
}

TEST_F(Pipeline, StopRequestEndsTheWait)
{
    Script({"slow=8000"});
    engine::SetPrintWait({600s, 10ms});
    MakeFile("brochure.pdf", "%PDF old");
    ASSERT_TRUE(StartServer());
    std::thread canceller([this] {
        std::this_thread::sleep_for(1500ms);
        session.stop = true;
    });
    EXPECT_FALSE(Convert());
    canceller.join();
    EXPECT_EQ(Contents(output), QByteArray("%PDF old"));
}

// A document whose PostScript loops is ended by Ghostscript's time limit:
// the conversion fails, saying why, and the old PDF stays.
TEST_F(Pipeline, ALoopingDocumentIsEndedByTheTimeLimit)
{
    platform::testing::ScopedEnv seconds("TESSAL_GS_SECONDS", QByteArray("2"));
    Script({"ps=loop"});
    MakeFile("brochure.pdf", "%PDF old");
    ASSERT_TRUE(StartServer());
    const Result<void> looped = Convert();
    ASSERT_FALSE(looped);
    EXPECT_EQ(looped.error().logText.toStdString(),
              "Ghostscript did not finish this document within 2 s and was stopped; the document may be damaged.");
    EXPECT_EQ(Contents(output), QByteArray("%PDF old"));
    EXPECT_TRUE(Leftovers().isEmpty());
}

// Cancel (the stop flag) ends Ghostscript even inside a loop.
TEST_F(Pipeline, StopEndsGhostscriptInsideALoop)
{
    Script({"ps=loop"});
    ASSERT_TRUE(StartServer());
    std::thread canceller([this] {
        std::this_thread::sleep_for(1500ms);
        session.stop = true;
    });
    const Result<void> stopped = Convert();
    canceller.join();
    ASSERT_FALSE(stopped);
    EXPECT_EQ(stopped.error().logText.toStdString(), "Stopped.");
    EXPECT_FALSE(QFile::exists(output));
    EXPECT_TRUE(Leftovers().isEmpty());
}

// What one document's PostScript does to the interpreter (global VM,
// userdict, a redefined restore or pdfmark) does not reach the next
// document of the same worker.
TEST_F(Pipeline, OneDocumentsPostScriptDoesNotReachTheNext)
{
    Script({"pages=1", "tamperon=hostile"});
    ASSERT_TRUE(StartServer());
    const QString hostile = MakeFile("hostile.pub", "not read");
    ASSERT_TRUE(ConvertDocument(Request(hostile, path("hostile.pdf")), session));
    ASSERT_TRUE(Convert());
    const QString text = RunTool("pdftotext", {output, "-"}).out;
    EXPECT_TRUE(text.contains("Scripted page 1")) << text.toStdString();
    EXPECT_FALSE(text.contains("LEAKED")) << text.toStdString();
    EXPECT_EQ(PdfInfo(output, "Subject"), QString());
    // The hostile document's own PDF shows what it did to itself.
    EXPECT_TRUE(RunTool("pdftotext", {path("hostile.pdf"), "-"}).out.contains("LEAKED"));
}

TEST_F(Pipeline, TraceMarksEachStageInOrder)
{
    qputenv("TESSALINE_TRACE", path("trace.txt").toLocal8Bit());
    ASSERT_TRUE(StartServer());
    const bool converted = Convert().ok();
    qunsetenv("TESSALINE_TRACE");
    ASSERT_TRUE(converted);
    QStringList stages;
    qint64 previous = 0;
    for (const QByteArray &line : Contents(path("trace.txt")).split('\n')) {
        if (line.isEmpty()) continue;
        const auto parts = line.split(' ');
        ASSERT_EQ(parts.size(), 2);
        stages << QString::fromLatin1(parts[0]);
        EXPECT_GE(parts[1].toLongLong(), previous);
        previous = parts[1].toLongLong();
    }
    // A tagged PDF (the default) is finished between Ghostscript and the rename.
    EXPECT_EQ(stages, QStringList({"open", "print", "wait", "ghostscript", "tags", "rename", "done"}));
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
