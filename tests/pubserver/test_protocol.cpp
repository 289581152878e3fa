// tessal-pubserver through its real protocol on corpus documents: the object
// model, page ranges, the print file's lock, the errors and the end.

#include "PsHelpers.h"
#include "ServerProcess.h"
#include "pubserver/Server.h"

#include <gtest/gtest.h>

#include <cups/cups.h>

#include <atomic>
#include <fstream>
#include <fcntl.h>
#include <sys/file.h>
#include <thread>
#include <unistd.h>

using pstest::ServerProcess;
using pstest::text;
using wire::Kind;
using wire::Value;

namespace {

constexpr int32_t OpenDoc = 38, ActiveDoc = 1, QuitServer = 39;
constexpr int32_t DocPrinter = 1, DocPages = 17, PrintRange = 54, CloseDoc = 48, PageCount = 3;
const std::u16string kSource = u"Tessaline Publisher Server";

// Opens a document the way tessal does; returns the document's object id or 0.
uint32_t open(ServerProcess &s, const std::string &path, wire::Response *failure = nullptr)
{
    auto r = s.call(0, OpenDoc, Kind::Method, {text(path), Value::fromBool(true), Value::fromBool(false), Value::fromInt(3)});
    if (!r)
        return 0;
    if (!r->ok) {
        if (failure)
            *failure = *r;
        return 0;
    }
    EXPECT_EQ(r->result.type, wire::Type::Object);
    auto active = s.call(0, ActiveDoc, Kind::Get);
    EXPECT_TRUE(active && active->ok);
    return active ? active->result.object : 0;
}

int pageCount(ServerProcess &s, uint32_t doc)
{
    auto pages = s.call(doc, DocPages, Kind::Get);
    if (!pages || !pages->ok)
        return -1;
    auto n = s.call(pages->result.object, PageCount, Kind::Get);
    return n && n->ok && n->result.type == wire::Type::I4 ? n->result.i4 : -1;
}

std::optional<wire::Response> print(ServerProcess &s, uint32_t doc, int first, int last, const std::string &file,
                                    int copies = 1, bool collate = true)
{
    return s.call(doc, PrintRange, Kind::Method, {Value::fromInt(first), Value::fromInt(last), text(file),
                                                  Value::fromInt(copies), Value::fromBool(collate)});
}

std::string description(const std::optional<wire::Response> &r)
{
    return r ? wire::toUtf8(r->error.description) : "(no response)";
}

bool cupsHasInkwell()
{
    cups_dest_t *dests = nullptr;
    int n = cupsGetDests2(CUPS_HTTP_DEFAULT, &dests);
    bool found = cupsGetDest("Inkwell", nullptr, n, dests) != nullptr;
    cupsFreeDests(n, dests);
    return found;
}

class Protocol : public ::testing::Test {
protected:
    ServerProcess server;
    pstest::TempDir dir;
};

TEST_F(Protocol, PageCountsOfCorpusDocuments)
{
    ASSERT_TRUE(server.started());
    const std::pair<const char *, int> cases[] = {
        {"pub2007_poi_Simple.pub", 1},
        {"pub2003-07_poi_SampleBrochure.pub", 2},
        {"pub98fmt_poi_Sample98.pub", 3},
        {"pub3_libmspubtest_essaiv3.pub", 5},
        {"pub2002_libmspubtest_metadata.pub", 1},
        {"pub365_samplecard_Publication1.pub", 1},
    };
    for (auto [name, pages] : cases) {
        uint32_t doc = open(server, pstest::corpusDoc(name));
        ASSERT_NE(doc, 0u) << name;
        EXPECT_EQ(pageCount(server, doc), pages) << name;
        EXPECT_TRUE(server.call(doc, CloseDoc, Kind::Method)->ok);
    }
}

TEST_F(Protocol, PrintsOnlyTheAskedPages)
{
    uint32_t doc = open(server, pstest::corpusDoc("pub3_libmspubtest_essaiv3.pub"));
    ASSERT_NE(doc, 0u);
    struct Case {
        int first, last, copies;
        bool collate;
        int pages;
    } cases[] = {
        {1, 5, 1, true, 5},
        {2, 4, 1, true, 3},
        {5, 5, 1, true, 1},
        {4, 100000, 1, true, 2}, // a last page past the end prints to the end
        {1, 2, 2, true, 4},
        {1, 2, 3, false, 6},
    };
    for (const Case &c : cases) {
        const std::string ps = dir.file("range.ps");
        auto r = print(server, doc, c.first, c.last, ps, c.copies, c.collate);
        ASSERT_TRUE(r && r->ok) << c.first << ".." << c.last << ": " << description(r);
        EXPECT_EQ(pstest::countPages(ps), c.pages) << c.first << ".." << c.last << " x" << c.copies;
        const std::string body = pstest::readFile(ps);
        EXPECT_EQ(body.rfind("%!PS", 0), 0u);
        EXPECT_NE(body.find("%%Pages: " + std::to_string(c.pages)), std::string::npos);
        EXPECT_NE(body.find("%%EOF"), std::string::npos);
    }
}

TEST_F(Protocol, TextStaysTextInThePrintFile)
{
    uint32_t doc = open(server, pstest::corpusDoc("pub2003-07_poi_SampleBrochure.pub"));
    ASSERT_NE(doc, 0u);
    const std::string ps = dir.file("brochure.ps");
    ASSERT_TRUE(print(server, doc, 1, 2, ps)->ok);
    const std::string found = pstest::extractText(ps, dir.path());
    for (const char *words : {"Contoso", "Gallery", "Opening hours"})
        EXPECT_NE(found.find(words), std::string::npos) << words;
}

TEST_F(Protocol, BadPageRangesAreRefusedWithClearReasons)
{
    uint32_t doc = open(server, pstest::corpusDoc("pub3_libmspubtest_essaiv3.pub"));
    ASSERT_NE(doc, 0u);
    const std::string ps = dir.file("bad.ps");
    const std::tuple<int, int, int, const char *> cases[] = {
        {3, 2, 1, "backwards"},
        {6, 6, 1, "beyond the end: the document has 5 pages"},
        {0, 2, 1, "counted from 1"},
        {-1, 2, 1, "counted from 1"},
        {1, 2, 0, "copies"},
    };
    for (auto [first, last, copies, why] : cases) {
        auto r = print(server, doc, first, last, ps, copies);
        ASSERT_TRUE(r) << first << ".." << last;
        EXPECT_FALSE(r->ok);
        EXPECT_EQ(r->error.hresult, wire::E_DispException);
        EXPECT_EQ(r->error.source, kSource);
        EXPECT_EQ(r->error.helpContext, 0u);
        EXPECT_NE(description(r).find(why), std::string::npos) << description(r);
        EXPECT_NE(access(ps.c_str(), F_OK), 0) << "no file for a refused range";
    }
    auto r = print(server, doc, 1, 1, "");
    EXPECT_NE(description(r).find("No print file"), std::string::npos) << description(r);
}

TEST_F(Protocol, RefusesToPrintIntoTheDocumentItself)
{
    const std::string copy = dir.file("copy.pub");
    const std::string original = pstest::readFile(pstest::corpusDoc("pub2007_poi_Simple.pub"));
    std::ofstream(copy, std::ios::binary) << original;
    uint32_t doc = open(server, copy);
    ASSERT_NE(doc, 0u);
    auto r = print(server, doc, 1, 1, copy);
    ASSERT_TRUE(r);
    EXPECT_FALSE(r->ok);
    EXPECT_NE(description(r).find("is the document itself"), std::string::npos) << description(r);
    EXPECT_EQ(pstest::readFile(copy), original);
}

TEST_F(Protocol, WaitsForTheLockOfAnotherHolderAndReleasesItsOwn)
{
    uint32_t doc = open(server, pstest::corpusDoc("pub2007_poi_Sample.pub"));
    ASSERT_NE(doc, 0u);
    const std::string ps = dir.file("locked.ps");
    int holder = ::open(ps.c_str(), O_RDWR | O_CREAT, 0644);
    ASSERT_EQ(flock(holder, LOCK_EX), 0);
    std::atomic<bool> answered {false};
    std::optional<wire::Response> result;
    std::thread caller([&] {
        result = print(server, doc, 1, 2, ps);
        answered = true;
    });
    usleep(600 * 1000);
    EXPECT_FALSE(answered) << "the server wrote while another held the lock";
    EXPECT_EQ(pstest::readFile(ps), "");
    close(holder);
    caller.join();
    ASSERT_TRUE(result && result->ok) << description(result);
    EXPECT_EQ(pstest::countPages(ps), 2);
    // Answered means written and unlocked: the waiter's test succeeds at once.
    int waiter = ::open(ps.c_str(), O_RDWR);
    EXPECT_EQ(flock(waiter, LOCK_EX | LOCK_NB), 0);
    close(waiter);
}

TEST_F(Protocol, OpenErrorsDescribeTheProblem)
{
    std::ofstream(dir.file("letter.pub")) << "Dear reader,\nthis is a letter.\n";
    std::ofstream(dir.file("empty.pub")).flush();
    const std::string brochure = pstest::readFile(pstest::corpusDoc("pub2003-07_poi_SampleBrochure.pub"));
    std::ofstream(dir.file("cut.pub"), std::ios::binary) << brochure.substr(0, 1024);
    const std::pair<std::string, const char *> cases[] = {
        {dir.file("missing.pub"), "does not exist"},
        {dir.file("letter.pub"), "not a Publisher document"},
        {dir.file("empty.pub"), "empty"},
        {dir.file("cut.pub"), "damaged document"},
        {pstest::corpusDoc("pub1_libmspubtest_CALEND1.pub"), "unsupported Publisher version"},
        {"", "No document was named"},
    };
    for (const auto &[path, why] : cases) {
        wire::Response failure;
        EXPECT_EQ(open(server, path, &failure), 0u) << path;
        EXPECT_EQ(failure.error.hresult, wire::E_DispException);
        EXPECT_EQ(failure.error.source, kSource);
        EXPECT_EQ(failure.error.helpContext, 0u);
        EXPECT_NE(wire::toUtf8(failure.error.description).find(why), std::string::npos)
            << path << ": " << wire::toUtf8(failure.error.description);
    }
    // A failed open leaves no document behind.
    auto active = server.call(0, ActiveDoc, Kind::Get);
    ASSERT_TRUE(active);
    EXPECT_FALSE(active->ok);
}

TEST_F(Protocol, CallsWithWrongMembersOrArguments)
{
    uint32_t doc = open(server, pstest::corpusDoc("pub2007_poi_Simple.pub"));
    ASSERT_NE(doc, 0u);
    const std::tuple<uint32_t, int32_t, Kind, std::vector<Value>, int32_t> cases[] = {
        {0, 99, Kind::Method, {}, wire::E_MemberNotFound},
        {0, ActiveDoc, Kind::Put, {Value::fromInt(1)}, wire::E_MemberNotFound},
        {doc, PageCount, Kind::Get, {}, wire::E_MemberNotFound},
        {0, OpenDoc, Kind::Method, {text("x.pub")}, wire::E_BadParamCount},
        {0, OpenDoc, Kind::Method, {Value::fromInt(1), Value::fromBool(true), Value::fromBool(false), Value::fromInt(3)},
         wire::E_TypeMismatch},
        {doc, PrintRange, Kind::Method, {text("1"), Value::fromInt(1), text("f"), Value::fromInt(1), Value::fromBool(true)},
         wire::E_TypeMismatch},
        {doc, DocPrinter, Kind::Put, {}, wire::E_BadParamCount},
        {doc, DocPrinter, Kind::Put, {Value::fromInt(5)}, wire::E_TypeMismatch},
        {4242, PageCount, Kind::Get, {}, wire::E_Fail},
    };
    for (const auto &[object, dispid, kind, args, hresult] : cases) {
        auto r = server.call(object, dispid, kind, args);
        ASSERT_TRUE(r) << "server went away at " << dispid;
        EXPECT_FALSE(r->ok);
        EXPECT_EQ(r->error.hresult, hresult) << "object " << object << " member " << dispid;
        EXPECT_EQ(r->error.source, kSource);
        EXPECT_FALSE(r->error.description.empty());
    }
}

TEST_F(Protocol, ClosedDocumentAndReleasedObjects)
{
    uint32_t doc = open(server, pstest::corpusDoc("pub2007_poi_Simple.pub"));
    ASSERT_NE(doc, 0u);
    auto pages = server.call(doc, DocPages, Kind::Get);
    ASSERT_TRUE(pages && pages->ok);
    ASSERT_TRUE(server.call(doc, CloseDoc, Kind::Method)->ok);
    auto after = server.call(pages->result.object, PageCount, Kind::Get);
    ASSERT_TRUE(after);
    EXPECT_FALSE(after->ok);
    EXPECT_NE(description(after).find("closed"), std::string::npos);
    EXPECT_TRUE(server.release(doc)->ok);
    EXPECT_TRUE(server.release(0)->ok);
    EXPECT_TRUE(server.release(9999)->ok);
    auto gone = server.call(doc, DocPrinter, Kind::Get);
    ASSERT_TRUE(gone);
    EXPECT_EQ(gone->error.hresult, wire::E_Fail);
}

TEST_F(Protocol, PrinterMustBeInstalled)
{
    if (!cupsHasInkwell())
        GTEST_SKIP() << "no CUPS scheduler with the queue \"Inkwell\" (scripts/install-driver creates it)";
    uint32_t doc = open(server, pstest::corpusDoc("pub2007_poi_Simple.pub"));
    ASSERT_NE(doc, 0u);
    auto before = server.call(doc, DocPrinter, Kind::Get);
    ASSERT_TRUE(before && before->ok);
    EXPECT_EQ(before->result.type, wire::Type::BStr);
    // Letter case does not matter; the installed spelling is kept.
    ASSERT_TRUE(server.call(doc, DocPrinter, Kind::Put, {text("iNKWELL")})->ok);
    EXPECT_EQ(server.call(doc, DocPrinter, Kind::Get)->result.str, u"Inkwell");
    for (const char *bad : {"No Such Printer", "Inkwell 2", "Ink", ""}) {
        auto r = server.call(doc, DocPrinter, Kind::Put, {text(bad)});
        ASSERT_TRUE(r);
        EXPECT_FALSE(r->ok) << bad;
        EXPECT_NE(description(r).find("is not an installed printer"), std::string::npos) << description(r);
    }
    // The printer name is kept per document.
    EXPECT_EQ(server.call(doc, DocPrinter, Kind::Get)->result.str, u"Inkwell");
    uint32_t other = open(server, pstest::corpusDoc("pub2007_poi_Sample.pub"));
    EXPECT_EQ(server.call(other, DocPrinter, Kind::Get)->result.str, before->result.str);
}

// The child that read a document at its opening prints it, so a print shows
// the document as it was opened; a document opened before another one, or
// printed once already, is read again from its file.
TEST_F(Protocol, PrintsTheDocumentAsOpened)
{
    struct Case {
        const char *what;
        bool openAnother; // another document is opened before the print
        bool printBefore; // the document was printed once already
        bool printed;     // the print, after the file was replaced with other bytes
    } cases[] = {
        {"right after opening", false, false, true},
        {"printed a second time", false, true, false},
        {"after another document was opened", true, false, false},
    };
    const std::string source = pstest::readFile(pstest::corpusDoc("pub2003-07_poi_SampleBrochure.pub"));
    for (const Case &c : cases) {
        const std::string path = dir.file("brochure.pub"), ps = dir.file("brochure.ps");
        std::ofstream(path, std::ios::binary) << source;
        const uint32_t doc = open(server, path);
        ASSERT_NE(doc, 0u) << c.what;
        if (c.printBefore)
            ASSERT_TRUE(print(server, doc, 1, 2, ps)->ok) << c.what;
        if (c.openAnother)
            ASSERT_NE(open(server, pstest::corpusDoc("pub2007_poi_Simple.pub")), 0u) << c.what;
        std::ofstream(path, std::ios::binary | std::ios::trunc) << "not a document any more";
        auto r = print(server, doc, 1, 2, ps);
        ASSERT_TRUE(r) << c.what;
        EXPECT_EQ(r->ok, c.printed) << c.what << ": " << description(r);
        if (c.printed) {
            EXPECT_EQ(pstest::countPages(ps), 2) << c.what;
            EXPECT_NE(pstest::extractText(ps, dir.path()).find("Contoso"), std::string::npos) << c.what;
        } else {
            EXPECT_NE(description(r).find("again"), std::string::npos) << c.what << ": " << description(r);
        }
    }
}

// "Tagged:" as pdfinfo reads it from the PDF that Ghostscript makes of `ps`.
std::string taggedAfterGhostscript(const std::string &ps, const std::string &pdf)
{
    if (!pstest::makePdf(ps, pdf))
        return "no PDF";
    std::string info;
    pstest::run({"pdfinfo", pdf}, &info);
    const size_t at = info.find("Tagged:");
    if (at == std::string::npos)
        return "?";
    const size_t value = info.find_first_not_of(' ', at + 7);
    return info.substr(value, info.find('\n', value) - value);
}

// DocTagged, our own member: off until put, a print is as it always was;
// put, every print of the document (by the child that read it, or read
// again) carries its structure, until it is put back off.
TEST_F(Protocol, DocTaggedAsksForPrintsThatMakeATaggedPdf)
{
    constexpr int32_t DocTagged = 0x6001;
    const uint32_t doc = open(server, pstest::corpusDoc("pub2007_poi_Sample.pub"));
    ASSERT_NE(doc, 0u);
    auto initially = server.call(doc, DocTagged, Kind::Get);
    ASSERT_TRUE(initially && initially->ok);
    EXPECT_EQ(initially->result.type, wire::Type::Bool);
    EXPECT_FALSE(initially->result.b);
    auto wrong = server.call(doc, DocTagged, Kind::Put, {Value::fromInt(1)});
    ASSERT_TRUE(wrong);
    EXPECT_FALSE(wrong->ok);
    EXPECT_EQ(uint32_t(wrong->error.hresult), uint32_t(wire::E_TypeMismatch));

    ASSERT_TRUE(server.call(doc, DocTagged, Kind::Put, {Value::fromBool(true)})->ok);
    EXPECT_TRUE(server.call(doc, DocTagged, Kind::Get)->result.b);
    const std::string ps = dir.file("sample.ps"), pdf = dir.file("sample.pdf");
    ASSERT_TRUE(print(server, doc, 1, 1, ps)->ok); // drawn by the child that read it
    EXPECT_EQ(taggedAfterGhostscript(ps, pdf), "yes");
    ASSERT_TRUE(print(server, doc, 1, 1, ps)->ok); // read again
    EXPECT_EQ(taggedAfterGhostscript(ps, pdf), "yes");
    ASSERT_TRUE(server.call(doc, DocTagged, Kind::Put, {Value::fromBool(false)})->ok);
    ASSERT_TRUE(print(server, doc, 1, 1, ps)->ok);
    EXPECT_EQ(taggedAfterGhostscript(ps, pdf), "no");
}

// The properties are read at the opening, with the pages, and every print
// carries them: the one the reading child draws, a second one and one after
// another document was opened, both drawn by a child of their own.
TEST_F(Protocol, EveryPrintCarriesThePropertiesReadAtOpening)
{
    const uint32_t doc = open(server, pstest::corpusDoc("pub2010_mharper_Brochure.pub"));
    ASSERT_NE(doc, 0u);
    for (const char *what : {"right after opening", "printed a second time", "after another document was opened"}) {
        if (std::string(what) == "after another document was opened")
            ASSERT_NE(open(server, pstest::corpusDoc("pub2007_poi_Simple.pub")), 0u);
        const std::string ps = dir.file("brochure.ps");
        auto r = print(server, doc, 1, 2, ps);
        ASSERT_TRUE(r && r->ok) << what << ": " << description(r);
        const std::string body = pstest::readFile(ps);
        EXPECT_NE(body.find("/Author (Pat Watson)"), std::string::npos) << what;
        EXPECT_NE(body.find("/Lang (en-US)"), std::string::npos) << what;
        EXPECT_EQ(pstest::countPages(ps), 2) << what;
    }
}

// The reading child answers with its status line, then the properties. One
// that died or ran out of time after its status line did so on the
// properties: the document still opens, without them.
TEST(OpenAnswer, PagesOpenEvenWhenThePropertiesAreLost)
{
    using pubserver::LoadStatus;
    pubserver::DocumentProperties props;
    props.author = "Pat Watson";
    props.title = "Line one\nline two";
    const std::string whole = "0 3\n" + pubserver::encodeProperties(props);
    struct Case {
        const char *what;
        bool exited, timedOut;
        std::string output;
        LoadStatus status;
        int pages;
        bool withProperties, lost;
    } cases[] = {
        {"a whole answer", true, false, whole, LoadStatus::Ok, 3, true, false},
        {"died on the properties", false, false, "0 3\n", LoadStatus::Ok, 3, false, true},
        {"died while writing them", false, false, whole.substr(0, whole.size() - 3), LoadStatus::Ok, 3, false, true},
        {"ran out of time on them", false, true, "0 3\n", LoadStatus::Ok, 3, false, true},
        {"properties it did not write", true, false, "0 3\n12:short", LoadStatus::Ok, 3, false, false},
        {"a damaged document", true, false, "6 0\n", LoadStatus::Damaged, 0, false, false},
        {"not a Publisher document", true, false, "4 0\n", LoadStatus::NotPublisher, 0, false, false},
        {"died on the pages", false, false, "", LoadStatus::Crashed, 0, false, false},
        {"died after a failed reading", false, false, "6 0\n", LoadStatus::Crashed, 0, false, false},
        {"died in the middle of its status line", false, false, "0 3", LoadStatus::Crashed, 0, false, false},
        {"a status no reader gives", true, false, "42 1\n", LoadStatus::Crashed, 0, false, false},
    };
    for (const Case &c : cases) {
        pubserver::ChildOutcome out;
        out.exited = c.exited;
        out.exitCode = c.exited ? 0 : -1;
        out.timedOut = c.timedOut;
        out.output = c.output;
        const pubserver::OpenAnswer a = pubserver::decodeOpenAnswer(out);
        EXPECT_EQ(a.status, c.status) << c.what;
        EXPECT_EQ(a.pages, c.pages) << c.what;
        EXPECT_EQ(a.properties, c.withProperties ? props : pubserver::DocumentProperties {}) << c.what;
        EXPECT_EQ(a.propertiesLost, c.lost) << c.what;
    }
}

// A document's waiting child ends when the document is closed, when another
// is opened, and with the server.
TEST_F(Protocol, NoReadingChildOutlivesItsDocument)
{
    ASSERT_TRUE(server.started());
    auto children = [&] {
        std::ifstream in("/proc/" + std::to_string(server.pid()) + "/task/" + std::to_string(server.pid())
                         + "/children");
        int n = 0;
        for (pid_t pid; in >> pid;)
            ++n;
        return n;
    };
    const uint32_t first = open(server, pstest::corpusDoc("pub2007_poi_Simple.pub"));
    ASSERT_NE(first, 0u);
    EXPECT_EQ(children(), 1);
    const uint32_t second = open(server, pstest::corpusDoc("pub98fmt_poi_Sample98.pub"));
    ASSERT_NE(second, 0u);
    EXPECT_EQ(children(), 1);
    ASSERT_TRUE(server.call(second, CloseDoc, Kind::Method)->ok);
    EXPECT_EQ(children(), 0);
    wire::Response failure;
    EXPECT_EQ(open(server, dir.file("missing.pub"), &failure), 0u);
    EXPECT_EQ(children(), 0);
}

TEST_F(Protocol, QuitServerAnswersThenExits)
{
    ASSERT_TRUE(server.started());
    auto r = server.call(0, QuitServer, Kind::Method);
    ASSERT_TRUE(r);
    EXPECT_TRUE(r->ok);
    EXPECT_EQ(server.wait(), 0);
}

TEST_F(Protocol, EndOfInputEndsTheServer)
{
    ASSERT_TRUE(server.started());
    ASSERT_NE(open(server, pstest::corpusDoc("pub2007_poi_Simple.pub")), 0u);
    EXPECT_EQ(server.closeAndWait(), 0);
}

TEST(ProtocolLimits, ReaderOverItsMemoryLimitIsAnErrorNotACrash)
{
    ServerProcess tight(std::map<std::string, std::string> {{"TESSAL_PUBSERVER_MEMORY_MB", "1"}});
    ASSERT_TRUE(tight.started());
    wire::Response failure;
    EXPECT_EQ(open(tight, pstest::corpusDoc("pub2007_poi_Simple.pub"), &failure), 0u);
    EXPECT_NE(wire::toUtf8(failure.error.description).find("damaged document"), std::string::npos)
        << wire::toUtf8(failure.error.description);
    auto quit = tight.call(0, QuitServer, Kind::Method);
    ASSERT_TRUE(quit);
    EXPECT_TRUE(quit->ok);
}

} // namespace
