// Reading documents into recordings, the print file's lock and the limited
// child that reading and drawing run in.

#include "PsHelpers.h"
#include "pubserver/Confinement.h"
#include "pubserver/ContentsStream.h"
#include "pubserver/DocumentLoader.h"
#include "pubserver/HidingInputStream.h"
#include "pubserver/PrintFile.h"
#include "pubserver/Publisher2.h"
#include "pubserver/Shapes.h"
#include "pubserver/officeart/Drawing.h"
#include "pubserver/Sandbox.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <map>
#include <functional>
#include <sys/file.h>
#include <sys/socket.h>
#include <unistd.h>

using namespace pubserver;

namespace {

TEST(HidingInputStream, HidesOnlyStreamsNamedWithByteFive)
{
    const std::pair<const char *, bool> cases[] = {
        {"\005SummaryInformation", true},
        {"\005DocumentSummaryInformation", true},
        {"Quill/\005Info", true},
        {"Contents", false},
        {"Quill/QuillSub/CONTENTS", false},
        {"Escher/EscherStm", false},
        {"", false},
        {nullptr, false},
    };
    for (auto [name, hidden] : cases)
        EXPECT_EQ(HidingInputStream::hidden(name), hidden) << (name ? name + (name[0] == 5) : "(null)");
}

struct DocCase {
    const char *name;
    LoadStatus status;
    size_t pages;
};

TEST(DocumentLoader, CorpusDocuments)
{
    const DocCase cases[] = {
        {"pub2007_poi_Simple.pub", LoadStatus::Ok, 1},
        {"pub3_libmspubtest_essaiv3.pub", LoadStatus::Ok, 5},
        {"pub98_libmspubtest_pub98t1.pub", LoadStatus::Ok, 3},
        // Parses only with its summary-information streams hidden.
        {"pub2003-07_poi_SampleBrochure.pub", LoadStatus::Ok, 2},
        // Nothing but metadata: one blank page of the default size.
        {"pub2002_libmspubtest_metadata.pub", LoadStatus::Ok, 1},
        {"pub2010_libmspubtest_metadata.pub", LoadStatus::Ok, 1},
        {"pub1_libmspubtest_CALEND1.pub", LoadStatus::UnsupportedVersion, 0},
        {"pub1_libmspubtest_EMPTY1.pub", LoadStatus::UnsupportedVersion, 0},
    };
    for (const DocCase &c : cases) {
        Recording rec;
        EXPECT_EQ(loadDocumentFile(pstest::corpusDoc(c.name), rec), c.status) << c.name;
        EXPECT_EQ(rec.pages.size(), c.pages) << c.name;
    }
}

// The checks that refuse damaged documents must let every document Publisher
// wrote through (Publisher 1.0 aside, which is not read at all).
TEST(DocumentLoader, EveryCorpusDocumentOfPublisher2OrLaterLoads)
{
    int loaded = 0;
    for (const auto &entry : std::filesystem::directory_iterator(pstest::corpusDoc(""))) {
        const std::string name = entry.path().filename().string();
        if (entry.path().extension() != ".pub" || name.rfind("pub1_", 0) == 0)
            continue;
        Recording rec;
        EXPECT_EQ(loadDocumentFile(entry.path().string(), rec), LoadStatus::Ok) << name;
        EXPECT_FALSE(rec.pages.empty()) << name;
        ++loaded;
    }
    EXPECT_GE(loaded, 50);
}

TEST(DocumentLoader, BrochureKeepsAllItsText)
{
    Recording rec;
    ASSERT_EQ(loadDocumentFile(pstest::corpusDoc("pub2003-07_poi_SampleBrochure.pub"), rec), LoadStatus::Ok);
    std::string text;
    size_t shapes = 0;
    for (const RecordedPage &p : rec.pages)
        for (const DrawCall &c : p.calls) {
            if (c.op == DrawCall::Op::Text)
                text += c.text;
            if (c.op == DrawCall::Op::Polygon || c.op == DrawCall::Op::Path || c.op == DrawCall::Op::StartText)
                ++shapes;
        }
    EXPECT_NE(text.find("Contoso"), std::string::npos);
    EXPECT_GE(shapes, 40u);
}

TEST(DocumentLoader, BlankPageOfMetadataDocumentIsA4)
{
    Recording rec;
    ASSERT_EQ(loadDocumentFile(pstest::corpusDoc("pub2002_libmspubtest_metadata.pub"), rec), LoadStatus::Ok);
    double w = 0, h = 0;
    Recording::pageSize(rec.pages.at(0), w, h);
    EXPECT_NEAR(w, 595.3, 0.5);
    EXPECT_NEAR(h, 841.9, 0.5);
}

TEST(DocumentLoader, FilesThatAreNotPublisherDocuments)
{
    pstest::TempDir dir;
    auto make = [&](const std::string &name, const std::string &bytes) {
        std::ofstream(dir.file(name), std::ios::binary) << bytes;
        return dir.file(name);
    };
    const std::string brochure = pstest::readFile(pstest::corpusDoc("pub2003-07_poi_SampleBrochure.pub"));
    const std::pair<std::string, LoadStatus> cases[] = {
        {dir.file("missing.pub"), LoadStatus::NotFound},
        {dir.path(), LoadStatus::NotPublisher},
        {"/dev/null", LoadStatus::NotPublisher},
        {make("empty.pub", ""), LoadStatus::Empty},
        {make("text.pub", "Dear reader, this is plain text and no document.\n"), LoadStatus::NotPublisher},
        {make("pdf.pub", "%PDF-1.4\n%\xe2\xe3\xcf\xd3\n"), LoadStatus::NotPublisher},
        {make("header-only.pub", brochure.substr(0, 512)), LoadStatus::Damaged},
    };
    for (const auto &[path, status] : cases) {
        Recording rec;
        EXPECT_EQ(loadDocumentFile(path, rec), status) << path;
        EXPECT_NE(std::string(statusReason(status)), "");
    }
    EXPECT_STREQ(statusReason(LoadStatus::NotPublisher), "not a Publisher document");
    EXPECT_STREQ(statusReason(LoadStatus::Damaged), "damaged document");
}

// libmspub places shapes from the page's centre: on a page 10 m wide they
// would land off the sheet and print blank, so such a page is refused.
TEST(DocumentLoader, PageWiderThanPublisherMakesIsDamaged)
{
    std::string bytes = pstest::readFile(pstest::corpusDoc("pub2007_poi_Sample.pub"));
    // The document's size block in "Contents": width 7,560,000 EMU (A4), then height.
    const std::string a4Width("\x01\x20\x40\x5b\x73\x00\x02\x20", 8);
    const size_t at = bytes.find(a4Width);
    ASSERT_NE(at, std::string::npos);
    pstest::TempDir dir;
    Recording rec;
    std::ofstream(dir.file("a4.pub"), std::ios::binary) << bytes;
    ASSERT_EQ(loadDocumentFile(dir.file("a4.pub"), rec), LoadStatus::Ok);

    const uint32_t tenMetres = 360000000; // EMU
    for (int i = 0; i < 4; ++i)
        bytes[at + 2 + i] = static_cast<char>(tenMetres >> (8 * i));
    std::ofstream(dir.file("wide.pub"), std::ios::binary) << bytes;
    EXPECT_EQ(loadDocumentFile(dir.file("wide.pub"), rec), LoadStatus::Damaged);
}

// The "Contents" stream of a corpus document.
std::vector<unsigned char> contentsOf(const char *name)
{
    librevenge::RVNGFileStream input(pstest::corpusDoc(name).c_str());
    return officeart::readSubStream(input, "Contents", 16u << 20);
}

TEST(DocumentLoader, PagesWithShapesAsContentsListsThem)
{
    const std::pair<const char *, int> cases[] = {
        {"pub2007_poi_Sample.pub", 2},
        {"pub2003-07_poi_SampleBrochure.pub", 2},
        {"pub2007_libmspubtest_REG-TST2-pub97-to-pub2007-with-pub2007.pub", 4},
        // Only properties: its pages list no shapes, and it prints one blank page.
        {"pub2002_libmspubtest_metadata.pub", 0},
        // Publisher 98 lays its stream out otherwise.
        {"pub98_libmspubtest_essai98.pub", 0},
    };
    for (const auto &[name, count] : cases) {
        std::vector<unsigned char> bytes = contentsOf(name);
        EXPECT_EQ(contents::pagesWithShapes(officeart::Bytes(bytes.data(), bytes.size())), count) << name;
        // A trailer that points nowhere cannot be read.
        if (count > 0) {
            bytes[0x1a] = bytes[0x1b] = bytes[0x1c] = bytes[0x1d] = 0xff;
            EXPECT_EQ(contents::pagesWithShapes(officeart::Bytes(bytes.data(), bytes.size())), -1) << name;
        }
    }
}

// An older "Contents": the directory's offset at 0x16, then chunks of the
// given kinds (two bytes each), then the directory (a count, then flags,
// number, parent and offset of each chunk).
std::vector<unsigned char> olderContents(const std::vector<std::array<uint16_t, 3>> &chunks)
{
    std::vector<unsigned char> out(0x1a, 0);
    auto put16 = [&](uint16_t v) { out.push_back(v & 0xff), out.push_back(v >> 8); };
    auto put32 = [&](uint32_t v) { put16(v & 0xffff), put16(v >> 16); };
    std::vector<uint32_t> offsets;
    for (const auto &c : chunks) {
        offsets.push_back(uint32_t(out.size()));
        put16(c[2]);
    }
    const uint32_t directory = uint32_t(out.size());
    for (int i = 0; i < 4; ++i)
        out[0x16 + i] = (directory >> (8 * i)) & 0xff;
    put16(uint16_t(chunks.size()));
    for (size_t i = 0; i < chunks.size(); ++i) {
        put16(0x1640);
        put16(chunks[i][0]);
        put16(chunks[i][1]);
        put32(offsets[i]);
    }
    return out;
}

TEST(DocumentLoader, GroupDepthOfOlderDocuments)
{
    const std::pair<const char *, int> corpus[] = {
        {"pub97_libmspubtest_test97.pub", 1},
        {"pub97_libmspubtest_wizard97.pub", 2},
        {"pub98_libmspubtest_pub98.t2.pub", 1},
        {"pub2000fmt_poi_Sample2000.pub", 0},
        // Groups of Publisher 2002 and later are in the drawing stream.
        {"pub2007_poi_Sample.pub", 0},
    };
    for (const auto &[name, depth] : corpus) {
        const std::vector<unsigned char> bytes = contentsOf(name);
        EXPECT_EQ(contents::groupDepth(officeart::Bytes(bytes.data(), bytes.size()), 10), depth) << name;
    }

    constexpr uint16_t page = 0x14, group = 0x0f, shape = 0x05;
    // Page 1 holds group 2 holding group 3 holding a shape; groups 5 and 6
    // are each other's parent and on no page.
    const std::vector<std::array<uint16_t, 3>> nested = {
        {1, 0, page}, {2, 1, group}, {3, 2, group}, {4, 3, shape}, {5, 6, group}, {6, 5, group}};
    std::vector<unsigned char> bytes = olderContents(nested);
    EXPECT_EQ(contents::groupDepth(officeart::Bytes(bytes.data(), bytes.size()), 10), 2);

    // Counting stops one past the limit, however deep the groups go.
    std::vector<std::array<uint16_t, 3>> deep = {{1, 0, page}};
    for (uint16_t n = 2; n < 60000; ++n)
        deep.push_back({n, uint16_t(n - 1), group});
    bytes = olderContents(deep);
    EXPECT_EQ(contents::groupDepth(officeart::Bytes(bytes.data(), bytes.size()), 10), 11);
    EXPECT_EQ(contents::groupDepth(officeart::Bytes(bytes.data(), bytes.size()), 100000), 59998);

    // A directory that runs past the stream is read as far as it goes.
    bytes.resize(bytes.size() - 10 * 59000);
    EXPECT_EQ(contents::groupDepth(officeart::Bytes(bytes.data(), bytes.size()), 100000), 998);
}

uint32_t le32(const std::string &bytes, size_t at)
{
    return uint32_t(uint8_t(bytes[at])) | uint32_t(uint8_t(bytes[at + 1])) << 8
           | uint32_t(uint8_t(bytes[at + 2])) << 16 | uint32_t(uint8_t(bytes[at + 3])) << 24;
}

// The directory entry of the stream `name` in a compound file of 512-byte
// sectors: entries are 128 bytes, the name in UTF-16 with its length at 64.
size_t directoryEntry(const std::string &file, const std::string &name)
{
    std::string utf16;
    for (char c : name)
        utf16 += std::string{c, '\0'};
    for (size_t at = file.find(utf16); at != std::string::npos; at = file.find(utf16, at + 1))
        if (at % 128 == 0 && uint8_t(file[at + 64]) == (name.size() + 1) * 2)
            return at;
    return std::string::npos;
}

// Writes `data` over the stream whose entry is at `entry` (one of 4096 bytes
// or more, in 512-byte sectors), from byte `at` of the stream, in place.
void writeIntoStream(std::string &file, size_t entry, size_t at, const std::string &data)
{
    uint32_t sector = le32(file, entry + 116);
    for (size_t from = 0; sector < 0xfffffffa && from < at + data.size(); from += 512) {
        for (size_t i = std::max(from, at); i < std::min(from + 512, at + data.size()); ++i)
            file[(size_t(sector) + 1) * 512 + (i - from)] = data[i - at];
        // The next sector, from the sector table whose sectors the header lists.
        sector = le32(file, (size_t(le32(file, 76 + 4 * (sector / 128))) + 1) * 512 + (sector % 128) * 4);
    }
}

// libmspub leaves out pages whose shapes it cannot read and reports
// success; a document that lists shapes and comes out as nothing is damaged.
TEST(DocumentLoader, ShapesThatCannotBeReadMakeADamagedDocumentNotBlankPages)
{
    std::string bytes = pstest::readFile(pstest::corpusDoc("pub2003-07_poi_SampleBrochure.pub"));
    const size_t entry = directoryEntry(bytes, "EscherStm");
    ASSERT_NE(entry, std::string::npos);
    writeIntoStream(bytes, entry, 0, std::string(le32(bytes, entry + 120), '\0'));
    pstest::TempDir dir;
    std::ofstream(dir.file("blank.pub"), std::ios::binary) << bytes;
    Recording rec;
    EXPECT_EQ(loadDocumentFile(dir.file("blank.pub"), rec), LoadStatus::Damaged);
}

// In the older formats libmspub also leaves out the text boxes it cannot
// read: text in the text stream with neither it nor anything else on a
// page is a damaged document.
TEST(DocumentLoader, TextThatNoPageShowsMakesADamagedDocument)
{
    const std::string original = pstest::readFile(pstest::corpusDoc("pub2000fmt_poi_Sample2000.pub"));
    const size_t entry = directoryEntry(original, "Contents");
    ASSERT_NE(entry, std::string::npos);
    ASSERT_EQ(le32(original, entry + 120), 6042u);
    // Bytes of another document's drawing stream over its shape chunks
    // leave one ellipse, drawn 147 inches right of the page; zeros leave
    // nothing at all.
    librevenge::RVNGFileStream other(
        pstest::corpusDoc("pub2007_libmspubtest_REG-TST2-pub97-to-pub2007-with-pub2007.pub").c_str());
    const std::vector<unsigned char> drawing = officeart::readSubStream(other, "Escher/EscherStm", 1u << 20);
    ASSERT_GE(drawing.size(), 4324u + 3087u);
    const std::string spliced(drawing.begin() + 4324, drawing.begin() + 4324 + 3087);
    const auto zeros = [](size_t from, size_t to) { return std::make_pair(from, std::string(to - from, '\0')); };
    const struct {
        const char *what;
        std::vector<std::pair<size_t, std::string>> writes; // offset in "Contents", bytes
        LoadStatus status;
    } cases[] = {
        {"drawing stream spliced in", {{2879, spliced}}, LoadStatus::Damaged},
        {"zeros", {zeros(2879, 5966)}, LoadStatus::Damaged},
        // Its five text boxes lost, a rectangle still on its page: what is
        // left is not refused.
        {"text boxes zeroed", {zeros(4474, 4730), zeros(4804, 4932), zeros(5594, 5850)}, LoadStatus::Ok},
    };
    pstest::TempDir dir;
    for (const auto &c : cases) {
        std::string bytes = original;
        for (const auto &[at, data] : c.writes)
            writeIntoStream(bytes, entry, at, data);
        std::ofstream(dir.file("mutant.pub"), std::ios::binary | std::ios::trunc) << bytes;
        Recording rec;
        EXPECT_EQ(loadDocumentFile(dir.file("mutant.pub"), rec), c.status) << c.what;
    }
}

// Zeros over a text stream's text keep the stories' lengths adding up;
// libmspub then draws empty text boxes.
TEST(DocumentLoader, TextOfZerosMakesADamagedDocument)
{
    const char *name = "pub2007_poi_LinkAt10Longer.pub";
    const std::string original = pstest::readFile(pstest::corpusDoc(name));
    librevenge::RVNGFileStream input(pstest::corpusDoc(name).c_str());
    const std::vector<unsigned char> quill = officeart::readSubStream(input, "Quill/QuillSub/CONTENTS", 1u << 20);
    const std::string stream(quill.begin(), quill.end());
    std::string text;
    for (char c : std::string("1234567890LINK\r\n"))
        text += std::string{c, '\0'};
    const size_t at = stream.find(text);
    ASSERT_NE(at, std::string::npos);
    const size_t entry = directoryEntry(original, "CONTENTS");
    ASSERT_NE(entry, std::string::npos);
    const std::pair<size_t, LoadStatus> cases[] = {
        {text.size(), LoadStatus::Damaged}, // all of it
        {20, LoadStatus::Ok},               // the digits; "LINK" is left
    };
    pstest::TempDir dir;
    for (const auto &[zeros, status] : cases) {
        std::string bytes = original;
        writeIntoStream(bytes, entry, at, std::string(zeros, '\0'));
        std::ofstream(dir.file("zeros.pub"), std::ios::binary | std::ios::trunc) << bytes;
        Recording rec;
        EXPECT_EQ(loadDocumentFile(dir.file("zeros.pub"), rec), status) << zeros << " bytes of zeros";
    }
}

// The shape chunks of a "Contents" stream in the layout of Publisher 3 and
// later, by their coordinates (the kinds libmspub reads as shapes).
std::map<std::string, std::string> shapesByPlace(const std::vector<unsigned char> &contents)
{
    const std::string bytes(contents.begin(), contents.end());
    const uint32_t directory = le32(bytes, 0x16);
    const unsigned count = uint8_t(bytes[directory]) | uint8_t(bytes[directory + 1]) << 8;
    std::vector<uint32_t> starts{directory, uint32_t(bytes.size())};
    for (unsigned i = 0; i < count; ++i)
        starts.push_back(le32(bytes, directory + 2 + 10 * i + 6));
    std::sort(starts.begin(), starts.end());
    std::map<std::string, std::string> out;
    for (unsigned i = 0; i < count; ++i) {
        const uint32_t at = le32(bytes, directory + 2 + 10 * i + 6);
        const uint32_t end = *std::upper_bound(starts.begin(), starts.end(), at);
        const int kind = uint8_t(bytes[at]) | uint8_t(bytes[at + 1]) << 8;
        const std::string place = bytes.substr(at + 6, 16);
        if ((kind == 0 || kind == 2 || (kind >= 4 && kind <= 7)) && end - at >= 22 && place != std::string(16, '\0'))
            out.emplace(place, bytes.substr(at, end - at));
    }
    return out;
}

// The same documents saved by Publisher 2 and by Publisher 3 or 97: every
// field libmspub reads of a shape comes out of the rewriting as the later
// version saved it.
TEST(Publisher2, ShapeChunksTakeTheLayoutOfLaterVersions)
{
    const struct {
        const char *publisher2, *later;
        size_t shapes;
    } twins[] = {
        {"pub2_libmspubtest_essai3.pub", "pub3_libmspubtest_essai3A.pub", 38},
        {"pub2_libmspubtest_wizard3.pub", "pub97_libmspubtest_wizard97.pub", 22},
    };
    // Kind, coordinates, fill colour and kind, line width and colour, the
    // rectangle's other sides, a shape's type and flips, a text box's story.
    const std::pair<size_t, size_t> fields[] = {{0, 2},       {6, 22},      {0x18, 0x1c}, {0x20, 0x21},
                                                {0x22, 0x27}, {0x2d, 0x3e}, {0x31, 0x34}, {0x46, 0x48}};
    for (const auto &t : twins) {
        const std::vector<unsigned char> original = contentsOf(t.publisher2);
        const std::vector<unsigned char> relaid
            = publisher2AsPublisher3(officeart::Bytes(original.data(), original.size()));
        ASSERT_FALSE(relaid.empty()) << t.publisher2;
        const auto ours = shapesByPlace(relaid), theirs = shapesByPlace(contentsOf(t.later));
        size_t compared = 0;
        for (const auto &[place, chunk] : ours) {
            auto twin = theirs.find(place);
            if (twin == theirs.end())
                continue;
            ++compared;
            const int kind = uint8_t(chunk[0]);
            for (auto [from, to] : fields) {
                // Lines keep their flips past the end of the chunk; only
                // rectangles, pictures and text boxes have other sides;
                // only shapes a type; only text boxes a story.
                if ((from == 0x2d && kind != 5 && kind != 2 && kind != 0) || (from == 0x31 && kind != 6)
                    || (from == 0x46 && kind != 0) || to > twin->second.size())
                    continue;
                EXPECT_EQ(chunk.substr(from, to - from), twin->second.substr(from, to - from))
                    << t.publisher2 << ": kind " << kind << ", bytes " << from << " to " << to;
            }
        }
        EXPECT_GE(compared, t.shapes) << t.publisher2;
    }
}

TEST(Publisher2, OnlyPublisher2IsRewritten)
{
    for (const char *name : {"pub3_libmspubtest_essai3A.pub", "pub97_libmspubtest_test97.pub",
                             "pub98_libmspubtest_pub98t1.pub", "pub2007_poi_Sample.pub"}) {
        const std::vector<unsigned char> bytes = contentsOf(name);
        EXPECT_TRUE(publisher2AsPublisher3(officeart::Bytes(bytes.data(), bytes.size())).empty()) << name;
    }
    std::vector<unsigned char> bytes = contentsOf("pub2_libmspubtest_reg-txt1.pub");
    const std::vector<unsigned char> relaid = publisher2AsPublisher3(officeart::Bytes(bytes.data(), bytes.size()));
    ASSERT_GT(relaid.size(), bytes.size());
    // What was there stays, but for the offset of the directory.
    EXPECT_TRUE(std::equal(bytes.begin(), bytes.begin() + 0x16, relaid.begin()));
    EXPECT_TRUE(std::equal(bytes.begin() + 0x1a, bytes.end(), relaid.begin() + 0x1a));
    // A directory that runs past the stream is not rewritten.
    bytes.resize(le32(std::string(bytes.begin(), bytes.end()), 0x16) + 12);
    EXPECT_TRUE(publisher2AsPublisher3(officeart::Bytes(bytes.data(), bytes.size())).empty());
}

// What a page draws, call by call.
std::vector<std::string> calls(const RecordedPage &page)
{
    std::vector<std::string> out;
    for (const DrawCall &c : page.calls)
        out.push_back(std::to_string(int(c.op)) + " " + c.props.getPropString().cstr() + " " + c.text);
    return out;
}

TEST(DocumentLoader, Publisher2DocumentsDrawOnTheirPages)
{
    for (const char *name : {"pub2_libmspubtest_empty3.pub", "pub2_libmspubtest_empty3A.pub",
                             "pub2_libmspubtest_essai3.pub", "pub2_libmspubtest_origami.pub",
                             "pub2_libmspubtest_reg-txt1.pub", "pub2_libmspubtest_wizard3.pub"}) {
        Recording rec;
        ASSERT_EQ(loadDocumentFile(pstest::corpusDoc(name), rec), LoadStatus::Ok) << name;
        cairo_surface_t *surface = cairo_image_surface_create(CAIRO_FORMAT_A8, 1, 1);
        cairo_t *scratch = cairo_create(surface);
        size_t onPage = 0, drawn = 0;
        for (const RecordedPage &page : rec.pages) {
            double w = 0, h = 0;
            Recording::pageSize(page, w, h);
            for (const DrawCall &c : page.calls) {
                Extents e;
                if (!callExtents(scratch, c, e))
                    continue;
                ++drawn;
                onPage += e.x0 >= -1 && e.y0 >= -1 && e.x1 <= w + 1 && e.y1 <= h + 1;
            }
        }
        cairo_destroy(scratch);
        cairo_surface_destroy(surface);
        EXPECT_GT(drawn, 0u) << name;
        EXPECT_EQ(onPage, drawn) << name;
    }
    // The wizard saved by Publisher 2 draws as the one saved by Publisher 97.
    Recording two, ninetySeven;
    ASSERT_EQ(loadDocumentFile(pstest::corpusDoc("pub2_libmspubtest_wizard3.pub"), two), LoadStatus::Ok);
    ASSERT_EQ(loadDocumentFile(pstest::corpusDoc("pub97_libmspubtest_wizard97.pub"), ninetySeven), LoadStatus::Ok);
    ASSERT_EQ(two.pages.size(), ninetySeven.pages.size());
    for (size_t i = 0; i < two.pages.size(); ++i)
        EXPECT_EQ(calls(two.pages[i]), calls(ninetySeven.pages[i])) << "page " << i + 1;
}

TEST(PrintFile, LockIsHeldWhileWritingAndReleasedAfter)
{
    pstest::TempDir dir;
    const std::string path = dir.file("print.ps");
    int seenWhileWriting = 0;
    const Result<> written = writeLocked(path, [&](int fd) -> Result<> {
        // Another open of the file, as the waiter makes it, must not get the lock now.
        int other = open(path.c_str(), O_RDWR);
        seenWhileWriting = flock(other, LOCK_EX | LOCK_NB) == 0 ? 0 : errno;
        close(other);
        if (write(fd, "%!PS\n", 5) != 5)
            return "short write";
        return {};
    });
    EXPECT_TRUE(written) << written.error();
    EXPECT_EQ(seenWhileWriting, EWOULDBLOCK);
    int after = open(path.c_str(), O_RDWR);
    EXPECT_EQ(flock(after, LOCK_EX | LOCK_NB), 0);
    close(after);
    EXPECT_EQ(pstest::readFile(path), "%!PS\n");
}

TEST(PrintFile, ReplacesOldContentAndRemovesAFailedFile)
{
    pstest::TempDir dir;
    const std::string path = dir.file("print.ps");
    std::ofstream(path) << "an older and much longer print file";
    EXPECT_TRUE(writeLocked(path, [](int fd) -> Result<> {
        if (write(fd, "new", 3) != 3)
            return "short";
        return {};
    }));
    EXPECT_EQ(pstest::readFile(path), "new");
    const Result<> failed = writeLocked(path, [](int) -> Result<> { return "drawing failed"; });
    ASSERT_FALSE(failed);
    EXPECT_EQ(failed.error(), "drawing failed");
    EXPECT_NE(access(path.c_str(), F_OK), 0);
}

TEST(PrintFile, ReportsFilesItCannotWrite)
{
    pstest::TempDir dir;
    const auto nothing = [](int) -> Result<> { return {}; };
    for (const std::string &path : {std::string(), dir.path(), dir.file("no/such/folder.ps")}) {
        const Result<> written = writeLocked(path, nothing);
        ASSERT_FALSE(written) << path;
        EXPECT_FALSE(written.error().empty()) << path;
    }
}

TEST(PrintFile, WaitsForAnotherHolderThenGivesUp)
{
    pstest::TempDir dir;
    const std::string path = dir.file("print.ps");
    int holder = open(path.c_str(), O_RDWR | O_CREAT, 0644);
    ASSERT_EQ(flock(holder, LOCK_EX), 0);
    bool called = false;
    const Result<> written = writeLocked(path, [&](int) -> Result<> { called = true; return {}; }, 1);
    ASSERT_FALSE(written);
    EXPECT_NE(written.error().find("in use"), std::string::npos) << written.error();
    EXPECT_FALSE(called);
    close(holder);
}

TEST(Sandbox, ReturnsExitCodeAndOutput)
{
    ChildOutcome out = runLimited(Limits {}, [](int fd) { return write(fd, "hello", 5) == 5 ? 7 : 1; });
    EXPECT_TRUE(out.exited);
    EXPECT_EQ(out.exitCode, 7);
    EXPECT_EQ(out.output, "hello");
}

TEST(Sandbox, ChildThatCrashesDoesNotTakeTheParent)
{
    ChildOutcome out = runLimited(Limits {}, [](int) {
        std::raise(SIGSEGV);
        return 0;
    });
    EXPECT_FALSE(out.exited);
    EXPECT_FALSE(out.timedOut);
}

// A reader that a hostile document breaks into may read, and write what it
// was handed; anything else ends it, and the parent hears which call.
TEST(Sandbox, AForbiddenCallEndsTheChildAndIsNamed)
{
    pstest::TempDir dir;
    const std::string elsewhere = dir.file("written-by-the-child");
    const struct {
        const char *what;
        std::function<int(int)> work;
        const char *call;
    } cases[] = {
        {"a file opened for writing", [&](int) { return open(elsewhere.c_str(), O_WRONLY | O_CREAT, 0644) >= 0 ? 0 : 5; },
         "openat"},
        {"a file created by rename", [&](int) { return rename("/dev/null", elsewhere.c_str()) == 0 ? 0 : 5; }, "rename"},
        {"a network socket", [](int) { return socket(AF_INET, SOCK_STREAM, 0) >= 0 ? 0 : 5; }, "socket"},
        {"a program started", [](int) {
             char *argv[] = {const_cast<char *>("/bin/true"), nullptr};
             execv("/bin/true", argv);
             return 5;
         },
         "execve"},
        {"a process forked", [](int) { return fork() >= 0 ? 0 : 5; }, "clone"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        const ChildOutcome out = runLimited(Limits {}, c.work);
        EXPECT_TRUE(out.forbidden);
        EXPECT_EQ(systemCallName(out.forbiddenCall).rfind(c.call, 0), 0u) << systemCallName(out.forbiddenCall);
        EXPECT_FALSE(std::filesystem::exists(elsewhere));
    }
}

TEST(Sandbox, TheChildReadsFilesAndWritesOnlyWhatItWasHanded)
{
    pstest::TempDir dir;
    const std::string handed = dir.file("handed"), other = dir.file("other");
    const int handedFd = open(handed.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
    const int otherFd = open(other.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
    ASSERT_GE(handedFd, 0);
    ASSERT_GE(otherFd, 0);
    const ChildOutcome out = runLimited(
        Limits {},
        [&](int result) {
            // Reading is allowed; a descriptor not handed over is closed.
            char buffer[16];
            const int passwd = open("/etc/passwd", O_RDONLY | O_CLOEXEC);
            const bool read = passwd >= 0 && ::read(passwd, buffer, sizeof buffer) > 0;
            const bool wroteHanded = write(handedFd, "ok", 2) == 2;
            const bool wroteOther = write(otherFd, "no", 2) == 2;
            const std::string said = std::string(read ? "read " : "") + (wroteHanded ? "handed " : "")
                                   + (wroteOther ? "other" : "");
            return write(result, said.data(), said.size()) >= 0 ? 0 : 1;
        },
        {handedFd});
    close(handedFd);
    close(otherFd);
    EXPECT_TRUE(out.exited);
    EXPECT_EQ(out.exitCode, 0);
    EXPECT_EQ(out.output, "read handed ");
    EXPECT_EQ(std::filesystem::file_size(handed), 2u);
    EXPECT_EQ(std::filesystem::file_size(other), 0u);
}

TEST(Sandbox, MemoryAndTimeAreLimited)
{
    Limits small;
    small.memoryBytes = 256ull << 20;
    ChildOutcome big = runLimited(small, [](int) {
        void *p = std::malloc(1ull << 30);
        return p ? 0 : 3;
    });
    EXPECT_TRUE(big.exited);
    EXPECT_EQ(big.exitCode, 3);

    Limits brief;
    brief.seconds = 1;
    ChildOutcome slow = runLimited(brief, [](int) {
        for (;;)
            pause();
        return 0;
    });
    EXPECT_TRUE(slow.timedOut);
    EXPECT_FALSE(slow.exited);
}

} // namespace
