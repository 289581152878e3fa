// Where pages and text boxes put things: the paper the document prints on,
// checked on built streams and on a corpus document through Ghostscript and
// pdftotext.

#include "PsHelpers.h"
#include "pubserver/ContentsStream.h"
#include "pubserver/DocumentLoader.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

using namespace pubserver;

namespace {

// A "Contents" stream as Publisher 2002 and later write it: a header whose
// 0x1a holds the trailer's offset, chunks, and a trailer whose directory
// lists each chunk's type and offset.
class ContentsBuilder {
public:
    ContentsBuilder() : m_bytes(0x1e, 0)
    {
        const unsigned char magic[] = {0xe8, 0xac, 0x2c, 0x00};
        std::copy(magic, magic + 4, m_bytes.begin());
    }
    /// A chunk of `type` holding four-byte blocks (id, value).
    void chunk(uint32_t type, const std::vector<std::pair<uint8_t, uint32_t>> &fields)
    {
        const size_t at = m_bytes.size();
        u32(0);
        for (auto [id, value] : fields) {
            m_bytes.push_back(id);
            m_bytes.push_back(0x20);
            u32(value);
        }
        put32(at, static_cast<uint32_t>(m_bytes.size() - at));
        m_refs.emplace_back(type, static_cast<uint32_t>(at));
    }
    std::vector<unsigned char> finish()
    {
        const size_t trailer = m_bytes.size();
        put32(0x1a, static_cast<uint32_t>(trailer));
        u32(0);
        m_bytes.push_back(0);
        m_bytes.push_back(0x90); // the directory
        const size_t directory = m_bytes.size();
        u32(0);
        for (auto [type, offset] : m_refs) {
            m_bytes.push_back(0);
            m_bytes.push_back(0x88);
            u32(4 + 12);
            for (auto [id, value] : {std::pair<uint8_t, uint32_t>(0x02, type), {0x04, offset}}) {
                m_bytes.push_back(id);
                m_bytes.push_back(0x20);
                u32(value);
            }
        }
        put32(directory, static_cast<uint32_t>(m_bytes.size() - directory));
        put32(trailer, static_cast<uint32_t>(m_bytes.size() - trailer));
        return m_bytes;
    }

private:
    void u32(uint32_t v)
    {
        for (int i = 0; i < 4; ++i)
            m_bytes.push_back(static_cast<unsigned char>(v >> (8 * i)));
    }
    void put32(size_t at, uint32_t v)
    {
        for (int i = 0; i < 4; ++i)
            m_bytes[at + i] = static_cast<unsigned char>(v >> (8 * i));
    }
    std::vector<unsigned char> m_bytes;
    std::vector<std::pair<uint32_t, uint32_t>> m_refs;
};

constexpr uint32_t kA4Long = 10692000, kA4Short = 7560000; // EMUs

contents::Paper paperOf(const std::vector<unsigned char> &bytes)
{
    return contents::paper(officeart::Bytes(bytes.data(), bytes.size()));
}

TEST(ContentsStream, PaperOfThePrintSettings)
{
    ContentsBuilder b;
    b.chunk(0x44, {{0x01, 7}});
    b.chunk(0x8f, {{0x06, 300}, {0x0b, kA4Long}, {0x0c, kA4Short}});
    const contents::Paper p = paperOf(b.finish());
    EXPECT_NEAR(p.width, 841.89, 0.01);
    EXPECT_NEAR(p.height, 595.28, 0.01);
}

TEST(ContentsStream, NoPaperWhereTheStreamNamesNoneOrIsDamaged)
{
    ContentsBuilder none;
    none.chunk(0x44, {{0x0b, kA4Long}, {0x0c, kA4Short}}); // the same ids in another chunk
    ContentsBuilder zero;
    zero.chunk(0x8f, {{0x0b, 0}, {0x0c, kA4Short}});
    ContentsBuilder good;
    good.chunk(0x8f, {{0x0b, kA4Long}, {0x0c, kA4Short}});
    const std::vector<unsigned char> whole = good.finish();

    std::vector<unsigned char> oldVersion = whole;
    oldVersion[2] = 0x22; // Publisher 2000 lays the stream out otherwise
    std::vector<unsigned char> trailerOutside = whole;
    trailerOutside[0x1a + 3] = 0x7f;
    std::vector<unsigned char> chunkTooLong = whole;
    chunkTooLong[0x1e + 2] = 0x10; // the chunk claims 1 MiB more than there is
    const std::vector<unsigned char> cut(whole.begin(), whole.begin() + 0x30);

    const std::pair<const char *, std::vector<unsigned char>> cases[] = {
        {"no print settings", none.finish()},
        {"zero width", zero.finish()},
        {"older version", oldVersion},
        {"trailer past the end", trailerOutside},
        {"chunk longer than the stream", chunkTooLong},
        {"cut short", cut},
        {"empty", {}},
    };
    for (const auto &[name, bytes] : cases)
        EXPECT_FALSE(paperOf(bytes).known()) << name;
    EXPECT_TRUE(paperOf(whole).known());
}

const pstest::PdfWord *findWord(const std::vector<pstest::PdfWord> &words, const std::string &text)
{
    for (const pstest::PdfWord &w : words)
        if (w.text == text)
            return &w;
    return nullptr;
}

TEST(PageLayout, LetterBrochureOnA4PaperPrintsOnA4WithThePageCentred)
{
    // The brochure's pages are Letter landscape, its print settings A4
    // landscape: Publisher's own PDF is A4, the page centred on it.
    Recording rec;
    ASSERT_EQ(loadDocumentFile(pstest::corpusDoc("pub2010_hackpsu_brochure.pub"), rec), LoadStatus::Ok);
    pstest::TempDir dir;
    const std::string ps = dir.file("brochure.ps"), pdf = dir.file("brochure.pdf");
    ASSERT_EQ(pstest::writePages(rec, {0}, ps), "");
    ASSERT_TRUE(pstest::makePdf(ps, pdf));
    std::string info;
    ASSERT_EQ(pstest::run({"pdfinfo", pdf}, &info), 0);
    double width = 0, height = 0;
    const size_t at = info.find("Page size:");
    ASSERT_NE(at, std::string::npos) << info;
    ASSERT_EQ(std::sscanf(info.c_str() + at, "Page size: %lf x %lf", &width, &height), 2) << info;
    // PostScript page sizes are whole points.
    EXPECT_NEAR(width, 841.9, 1);
    EXPECT_NEAR(height, 595.3, 1);
    // Where Publisher's PDF has the list's first word: 25 pt further right
    // than on a Letter page.
    const pstest::PdfWord *w = findWord(pstest::pdfWords(pdf, 1), "Regular");
    ASSERT_NE(w, nullptr);
    EXPECT_NEAR(w->x0, 97.6, 2);
}

} // namespace
