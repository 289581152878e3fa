// Each document's PostScript in a fresh interpreter of its own process
// (tessal-pdfwrite): what one document does cannot reach the next, and a
// document that loops, grows or is stopped ends with its process.
#include "GsTestSupport.h"
#include "tests/common/PdfCheck.h"
#include "PostScriptFixture.h"

#include "ghostscript/PdfWrite.h"
#include "ghostscript/PdfWriteWorker.h"
#include "platform/SystemPaths.h"

#include <QCoreApplication>
#include <QFile>
#include <QDir>
#include <QFileInfo>

#include <chrono>
#include <thread>

#include <fcntl.h>
#include <unistd.h>

namespace {

using namespace std::chrono_literals;

// A one-page document: `code` runs on the page, then `text` is shown.
QByteArray Page(const QByteArray &text, const QByteArray &code = {})
{
    return "%!PS-Adobe-3.0\n%%Pages: 1\n%%EndComments\n%%Page: 1 1\n" + code +
           "\n/Helvetica findfont 20 scalefont setfont 72 700 moveto (" + text + ") show showpage\n%%EOF\n";
}

// What the next document shows when something of an earlier one is still
// there: a definition in global VM or userdict, a redefined operator, a
// pdfmark hook, a device parameter.
const QByteArray kProbe =
    "/Helvetica findfont 20 scalefont setfont 72 600 moveto\n"
    "globaldict /TessalLeak known { (LEAKED-GLOBAL) show } if\n"
    "userdict /TessalLeak known { (LEAKED-USER) show } if\n"
    "userdict /restore known { (LEAKED-RESTORE) show } if\n"
    "globaldict /pdfmark known userdict /pdfmark known or { (LEAKED-PDFMARK) show } if\n";

// What a hostile document does to the interpreter it runs in.
const QByteArray kTamper =
    "true setglobal globaldict /TessalLeak (x) put false setglobal\n"
    "userdict /TessalLeak (x) put\n"
    "userdict /restore { pop } put\n"
    "true setglobal globaldict /pdfmark { cleartomark } put false setglobal\n"
    "userdict /pdfmark { cleartomark } put\n"
    "[ /Subject (INJECTED) /DOCINFO pdfmark\n"
    "[ /Title (theirs) /Author (theirs) /DOCINFO pdfmark\n";

class Worker : public GsTest {
protected:
    QString Fixture(const QString &name, const QByteArray &ps)
    {
        const QString file = path(name);
        EXPECT_TRUE(fixture::Write(file, ps));
        return file;
    }

    // Converts `ps` into `pdf` through `worker` as the pipeline does.
    Result<void> Convert(PdfWriteWorker &worker, const QString &ps, const QString &pdf)
    {
        const int fd = ::open(QFile::encodeName(pdf).constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        EXPECT_GE(fd, 0);
        Result<void> started = worker.Start(Options(), fd);
        ::close(fd);
        if (!started)
            return started;
        Result<void> finished = worker.Finish(ps);
        return finished ? CheckPdfComplete(pdf) : finished;
    }

    static QString Text(const QString &pdf) { return RunTool(QStringLiteral("pdftotext"), {pdf, QStringLiteral("-")}).out; }

    std::atomic<bool> stop{false};
};

TEST_F(Worker, NothingOfOneDocumentReachesTheNext)
{
    PdfWriteWorker worker(&stop);
    const QString hostile = Fixture(QStringLiteral("hostile.ps"), Page("Hostile page", kTamper));
    const QString clean = Fixture(QStringLiteral("clean.ps"), Page("Clean page", kProbe + "[ /Title (Clean) /DOCINFO pdfmark\n"));
    ASSERT_TRUE(Convert(worker, clean, path(QStringLiteral("before.pdf"))));
    ASSERT_TRUE(Convert(worker, hostile, path(QStringLiteral("hostile.pdf"))));
    ASSERT_TRUE(Convert(worker, clean, path(QStringLiteral("after.pdf"))));
    for (const QString &name : {QStringLiteral("before.pdf"), QStringLiteral("after.pdf")}) {
        SCOPED_TRACE(name.toStdString());
        const QString text = Text(path(name));
        EXPECT_TRUE(text.contains(QStringLiteral("Clean page"))) << text.toStdString();
        EXPECT_FALSE(text.contains(QStringLiteral("LEAKED"))) << text.toStdString();
        EXPECT_EQ(PdfInfo(path(name), QStringLiteral("Title")), QStringLiteral("Clean"));
        EXPECT_EQ(PdfInfo(path(name), QStringLiteral("Subject")), QString());
        EXPECT_EQ(PdfInfo(path(name), QStringLiteral("Author")), QString());
    }
    // One process serves the worker; every document had its own beneath it.
    EXPECT_EQ(worker.Starts(), 1);
}

TEST_F(Worker, ALoopIsEndedByTheTimeLimitAndTheNextDocumentConverts)
{
    PdfWriteLimits limits;
    limits.wall = 2s;
    PdfWriteWorker worker(&stop, limits);
    const QString loop = Fixture(QStringLiteral("loop.ps"), Page("Never", "{} loop"));
    const Result<void> looped = Convert(worker, loop, path(QStringLiteral("loop.pdf")));
    ASSERT_FALSE(looped);
    EXPECT_EQ(looped.error().logText.toStdString(),
              "Ghostscript did not finish this document within 2 s and was stopped; the document may be damaged.");
    ASSERT_TRUE(Convert(worker, Fixture(QStringLiteral("next.ps"), Page("Next page")), path(QStringLiteral("next.pdf"))));
    EXPECT_TRUE(Text(path(QStringLiteral("next.pdf"))).contains(QStringLiteral("Next page")));
}

TEST_F(Worker, ADocumentThatGrowsIsEndedByTheMemoryLimit)
{
    PdfWriteLimits limits;
    limits.memoryBytes = 300ull << 20;
    PdfWriteWorker worker(&stop, limits);
    const QString hungry = Fixture(QStringLiteral("hungry.ps"),
                                   Page("Never", "/d 10 dict def 0 1 100000 { d exch 1000000 string put } for"));
    const Result<void> grown = Convert(worker, hungry, path(QStringLiteral("hungry.pdf")));
    ASSERT_FALSE(grown);
    EXPECT_EQ(grown.error().logText.toStdString(),
              "Ghostscript ran out of its 300 MB of memory on this document and was stopped; the document may be "
              "damaged.");
}

TEST_F(Worker, TheStopFlagEndsARunningDocument)
{
    PdfWriteWorker worker(&stop);
    const QString loop = Fixture(QStringLiteral("loop.ps"), Page("Never", "{} loop"));
    std::thread stopper([this] {
        std::this_thread::sleep_for(1s);
        stop = true;
    });
    const Result<void> stopped = Convert(worker, loop, path(QStringLiteral("stopped.pdf")));
    stopper.join();
    ASSERT_FALSE(stopped);
    EXPECT_EQ(stopped.error().logText.toStdString(), "Stopped.");
    stop = false;
    ASSERT_TRUE(Convert(worker, Fixture(QStringLiteral("next.ps"), Page("Next page")), path(QStringLiteral("next.pdf"))));
}

// The interpreter reads its print file through the descriptor it is handed:
// it may open no other print file by name, nor write any file but its PDF.
TEST_F(Worker, ADocumentReadsAndWritesNoOtherFile)
{
    PdfWriteWorker worker(&stop);
    // Another worker's print file, where print files live: in the run folder,
    // beside this worker's own folders.
    const Result<QString> run = platform::runFolder();
    ASSERT_TRUE(run);
    ASSERT_TRUE(QDir().mkpath(*run + QStringLiteral("print-other")));
    const QString secret = *run + QStringLiteral("print-other/temp0001.ps");
    ASSERT_TRUE(fixture::Write(secret, "SECRET-CONTENT"));
    const QString target = path(QStringLiteral("written-by-the-document.txt"));
    const QByteArray reader = "/Helvetica findfont 20 scalefont setfont 72 650 moveto\n"
                              "{ (" + QFile::encodeName(secret) + ") (r) file 100 string readstring pop show }"
                              " stopped { (READ-REFUSED) show } if\n";
    const QByteArray writer = "{ (" + QFile::encodeName(target) + ") (w) file closefile } stopped pop\n";
    const QString document = Fixture(QStringLiteral("prying.ps"), Page("Prying page", reader + writer));
    ASSERT_TRUE(Convert(worker, document, path(QStringLiteral("prying.pdf"))));
    const QString text = Text(path(QStringLiteral("prying.pdf")));
    EXPECT_TRUE(text.contains(QStringLiteral("READ-REFUSED"))) << text.toStdString();
    EXPECT_FALSE(text.contains(QStringLiteral("SECRET"))) << text.toStdString();
    EXPECT_FALSE(QFileInfo::exists(target));
}

TEST_F(Worker, OptionsThatCannotBeProducedStartNothing)
{
    Options().bUseSecurity = 1;
    Options().strOwnerPassword = QString();
    PdfWriteWorker worker(&stop);
    const Result<void> refused = Convert(worker, Fixture(QStringLiteral("any.ps"), Page("Any")), path(QStringLiteral("any.pdf")));
    ASSERT_FALSE(refused);
    EXPECT_TRUE(worker.OptionsRefused());
    EXPECT_FALSE(refused.error().userText.isEmpty());
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    const int result = RUN_ALL_TESTS();
    platform::removeRunFolder();
    return result;
}
