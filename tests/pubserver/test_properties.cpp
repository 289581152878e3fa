// The document's properties: read from OLE property sets with libgsf (well
// formed, damaged, in odd code pages, absurdly long), and handed to
// Ghostscript's pdfwrite through the print file, where pdfinfo must show
// exactly them whatever characters they hold.

#include "PsHelpers.h"
#include "tests/common/OleFixture.h"

#include "pubserver/DocumentProperties.h"
#include "pubserver/PageRenderer.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

using namespace pubserver;
using namespace olefixture;

namespace {

// [MS-OLEPS] 2.25.1: the summary information's property ids.
enum : uint32_t { Title = 2, Subject = 3, Author = 4, Keywords = 5, Created = 12, Saved = 13 };

struct ReadCase {
    const char *name;
    std::vector<std::pair<std::string, std::string>> streams;
    DocumentProperties expected;
};

std::string cut(const std::string &s, std::size_t keep) { return s.substr(0, keep); }

const std::string kFull = propertySet({codePage(1252), text(Title, "Caf\xe9 menu"), text(Subject, "Food"),
                                       text(Author, "Pat Watson"), text(Keywords, "caf\xe9; menu"),
                                       fileTime(Created, ticksOf(1446599829)), fileTime(Saved, ticksOf(1446600000))});

std::vector<ReadCase> readCases()
{
    DocumentProperties full;
    full.title = "Caf\xc3\xa9 menu";
    full.subject = "Food";
    full.author = "Pat Watson";
    full.keywords = "caf\xc3\xa9; menu";
    full.created = "D:20151104011709Z";
    full.modified = "D:20151104012000Z";

    auto titled = [](const char *utf8) {
        DocumentProperties p;
        p.title = utf8;
        return p;
    };
    auto author = [](const char *utf8) {
        DocumentProperties p;
        p.author = utf8;
        return p;
    };
    DocumentProperties longTitle;
    longTitle.title.assign(kMaxPropertyChars, 'x');

    return {
        {"Windows1252WithDates", {{kSummary, kFull}}, full},
        {"Cyrillic1251", {{kSummary, propertySet({codePage(1251), text(Title, "\xcf\xf0\xe8\xe2\xe5\xf2")})}},
         titled("\xd0\x9f\xd1\x80\xd0\xb8\xd0\xb2\xd0\xb5\xd1\x82")},
        {"ShiftJis932", {{kSummary, propertySet({codePage(932), text(Title, "\x93\xfa\x96\x7b")})}},
         titled("\xe6\x97\xa5\xe6\x9c\xac")},
        {"Utf8", {{kSummary, propertySet({codePage(65001), text(Title, "\xe2\x82\xac 5")})}}, titled("\xe2\x82\xac 5")},
        // Bytes that are not text in the section's code page: left out, never raw.
        {"DamagedUtf8", {{kSummary, propertySet({codePage(65001), text(Title, "ab\xff"), text(Author, "Ann")})}},
         author("Ann")},
        {"BlankTitleIsNone", {{kSummary, propertySet({codePage(1252), text(Title, "  \t ")})}}, {}},
        {"LongTitleIsCut", {{kSummary, propertySet({codePage(1252), text(Title, std::string(5000, 'x'))})}},
         longTitle},
        // libgsf refuses strings of 64 KiB and more; the rest stays.
        {"TitleOfAMegabyteIsLeftOut",
         {{kSummary, propertySet({codePage(1252), text(Title, std::string(1 << 20, 'x')), text(Author, "Ann")})}},
         author("Ann")},
        // A section shorter than it claims is not read at all.
        {"TruncatedInsideAProperty", {{kSummary, cut(kFull, kFull.size() - 60)}}, {}},
        {"TruncatedHeader", {{kSummary, cut(kFull, 30)}}, {}},
        {"EmptyStream", {{kSummary, ""}}, {}},
        {"NotAPropertySet", {{kSummary, std::string(400, '\x7f')}}, {}},
        // A FILETIME of 0 is "never", not a date.
        {"ZeroDates", {{kSummary, propertySet({codePage(1252), fileTime(Created, 0), fileTime(Saved, 0)})}}, {}},
        {"NoSummaryStreams", {{"Contents", "not a property set"}}, {}},
    };
}

void PrintTo(const ReadCase &c, std::ostream *os) { *os << c.name; }

class ReadProperties : public ::testing::TestWithParam<ReadCase> {};

TEST_P(ReadProperties, GivesWhatTheStreamHolds)
{
    pstest::TempDir dir;
    const std::string doc = dir.file("doc.ole");
    ASSERT_TRUE(writeOle(doc, GetParam().streams));
    const DocumentProperties got = readDocumentProperties(doc);
    EXPECT_EQ(got.title, GetParam().expected.title);
    EXPECT_EQ(got.author, GetParam().expected.author);
    EXPECT_EQ(got.subject, GetParam().expected.subject);
    EXPECT_EQ(got.keywords, GetParam().expected.keywords);
    EXPECT_EQ(got.created, GetParam().expected.created);
    EXPECT_EQ(got.modified, GetParam().expected.modified);
    EXPECT_EQ(got.language, GetParam().expected.language);
}

INSTANTIATE_TEST_SUITE_P(Cases, ReadProperties, ::testing::ValuesIn(readCases()),
                         [](const auto &info) { return std::string(info.param.name); });

TEST(ReadPropertiesFiles, NoOleFileOrNoFileGivesNone)
{
    pstest::TempDir dir;
    const std::string plain = dir.file("plain.pub");
    const int fd = open(plain.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(write(fd, "not an OLE file at all", 22), 22);
    close(fd);
    EXPECT_EQ(readDocumentProperties(plain), DocumentProperties {});
    EXPECT_EQ(readDocumentProperties(dir.file("missing.pub")), DocumentProperties {});
    EXPECT_EQ(readDocumentProperties(dir.path()), DocumentProperties {});
}

TEST(ReadPropertiesFiles, CodePageLibgsfCannotConvertGivesValidTextOrNone)
{
    pstest::TempDir dir;
    const std::string doc = dir.file("odd.ole");
    ASSERT_TRUE(writeOle(doc, {{kSummary, propertySet({codePage(4242), text(Title, "\xe9t\xe9"),
                                                       text(Author, "Ann")})}}));
    const DocumentProperties got = readDocumentProperties(doc);
    EXPECT_TRUE(g_utf8_validate(got.title.data(), static_cast<gssize>(got.title.size()), nullptr)) << got.title;
    EXPECT_TRUE(got.author.empty() || got.author == "Ann") << got.author;
}

TEST(ReadPropertiesFiles, CorpusDocumentsGiveTheirAuthors)
{
    EXPECT_EQ(readDocumentProperties(pstest::corpusDoc("pub2010_mharper_Brochure.pub")).author, "Pat Watson");
    const DocumentProperties metadata = readDocumentProperties(pstest::corpusDoc("pub2002_libmspubtest_metadata.pub"));
    EXPECT_EQ(metadata.title, "Title");
    EXPECT_EQ(metadata.subject, "Subject");
    EXPECT_EQ(metadata.keywords, "Keywords");
    // Publisher 98 keeps only a thumbnail there, which libgsf finds short.
    EXPECT_EQ(readDocumentProperties(pstest::corpusDoc("pub98_libmspubtest_essai98.pub")), DocumentProperties {});
}

TEST(Language, MostTextDecidesAndUntaggedTextDoesNotCount)
{
    auto span = [](const char *language, const char *country) {
        librevenge::RVNGPropertyList p;
        if (*language)
            p.insert("fo:language", language);
        if (*country)
            p.insert("fo:country", country);
        return DrawCall {DrawCall::Op::OpenSpan, p, {}};
    };
    auto words = [](std::size_t n) { return DrawCall {DrawCall::Op::Text, {}, std::string(n, 'w')}; };
    const DrawCall close {DrawCall::Op::CloseSpan, {}, {}};

    Recording rec;
    rec.pages.push_back({});
    rec.pages[0].calls = {span("en", "US"), words(30), close, span("en", "AU"), words(20), close,
                          span("", ""),     words(500), close, words(500)};
    rec.masters.push_back({});
    rec.masters[0].calls = {span("en", "AU"), words(20), close};
    EXPECT_EQ(mainLanguage(rec), "en-AU");

    rec.masters.clear();
    EXPECT_EQ(mainLanguage(rec), "en-US");

    rec.pages[0].calls = {span("de", ""), words(5), close};
    EXPECT_EQ(mainLanguage(rec), "de");

    rec.pages[0].calls = {span("", ""), words(5), close, span("e n", "US"), words(50), close};
    EXPECT_EQ(mainLanguage(rec), "");

    DocumentProperties fromSet;
    fromSet.language = "fr-FR";
    EXPECT_EQ(withTextLanguage(fromSet, rec).language, "fr-FR");
    rec.pages[0].calls = {span("nb", "NO"), words(5), close};
    EXPECT_EQ(withTextLanguage(fromSet, rec).language, "nb-NO");
}

TEST(Language, TagsAreWellFormedOrRefused)
{
    for (const char *good : {"en", "en-AU", "zh-Hant-TW", "de-CH-1996", "gsw"})
        EXPECT_TRUE(isLanguageTag(good)) << good;
    for (const char *bad : {"", "e", "Klingon language", "en_AU", "en-", "-en", "en--AU", "12", "en-AU) /Title (x",
                            "en-abcdefghi", "abcdefghi"})
        EXPECT_FALSE(isLanguageTag(bad)) << bad;
}

TEST(PropertiesText, RoundTripsAndRefusesWhatItDidNotMake)
{
    DocumentProperties p;
    p.title = "3:4 ratio\n";
    p.author = std::string("a\0b", 3);
    p.keywords = "12:";
    p.modified = "D:20200101000000Z";
    p.language = "en-GB";
    DocumentProperties back;
    ASSERT_TRUE(decodeProperties(encodeProperties(p), back));
    EXPECT_EQ(back, p);
    ASSERT_TRUE(decodeProperties(encodeProperties({}), back));
    EXPECT_EQ(back, DocumentProperties {});

    const std::string text = encodeProperties(p);
    for (const std::string &bad : {std::string(), text.substr(0, text.size() - 1), text + "x", std::string("99:abc"),
                                   std::string("x:0:0:0:0:0:0:"), std::string("99999999999:")})
        EXPECT_FALSE(decodeProperties(bad, back)) << bad;
}

// What pdfinfo shows for each property of a PDF that Ghostscript made from
// our print file, as the converter runs it.
struct PdfCase {
    const char *name;
    std::string value;    // UTF-8 as read from the document
    std::string expected; // what pdfinfo must show
};

void PrintTo(const PdfCase &c, std::ostream *os) { *os << c.name; }

class PdfInfoFromPrintFile : public ::testing::TestWithParam<PdfCase> {
protected:
    // Prints one blank page with `props`; returns pdfinfo's report.
    std::string convert(const DocumentProperties &props, std::string *lang = nullptr)
    {
        Recording rec;
        rec.pages.push_back({});
        const std::string ps = dir.file("doc.ps"), pdf = dir.file("doc.pdf");
        const int fd = open(ps.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        EXPECT_GE(fd, 0);
        const Result<> written =
            writePostScript(rec, {0}, fd, docInfoPostScript(props, "Tessaline 9.8.7", "file name.pub"));
        EXPECT_TRUE(written) << written.error();
        close(fd);
        EXPECT_EQ(pstest::run({"gs", "-q", "-dNOPAUSE", "-dBATCH", "-dSAFER", "-sDEVICE=pdfwrite",
                               "-dParseDSCCommentsForDocInfo=true", "-dParseDSCComments=true",
                               "-sOutputFile=" + pdf, ps}),
                  0);
        EXPECT_EQ(pstest::run({"qpdf", "--check", pdf}), 0);
        if (lang)
            pstest::run({"qpdf", "--show-object=1", pdf}, lang);
        std::string info;
        EXPECT_EQ(pstest::run({"pdfinfo", "-isodates", pdf}, &info), 0);
        return info;
    }
    static std::string field(std::string info, const std::string &key)
    {
        info.insert(0, "\n");
        const std::size_t at = info.find("\n" + key + ":");
        const std::size_t from = info.find_first_not_of(' ', at + key.size() + 2);
        return at == std::string::npos ? std::string("<none>") : info.substr(from, info.find('\n', from) - from);
    }
    pstest::TempDir dir;
};

TEST_P(PdfInfoFromPrintFile, ShowsEachTextExactly)
{
    DocumentProperties props;
    props.title = props.author = props.subject = props.keywords = GetParam().value;
    const std::string info = convert(props);
    for (const char *key : {"Title", "Author", "Subject", "Keywords"})
        EXPECT_EQ(field(info, key), GetParam().expected) << key << "\n" << info;
    EXPECT_EQ(field(info, "Creator"), "Tessaline 9.8.7");
    EXPECT_EQ(field(info, "Pages"), "1");
}

INSTANTIATE_TEST_SUITE_P(
    Texts, PdfInfoFromPrintFile,
    ::testing::Values(
        PdfCase {"Ascii", "Annual report 2024", "Annual report 2024"},
        PdfCase {"Delimiters", "a) /Author (evil) /DOCINFO pdfmark [ (b\\", "a) /Author (evil) /DOCINFO pdfmark [ (b\\"},
        PdfCase {"Unbalanced", "((( )", "((( )"},
        PdfCase {"Latin1", "K\xc3\xb6rner & S\xc3\xb8n", "K\xc3\xb6rner & S\xc3\xb8n"},
        PdfCase {"Cyrillic", "\xd0\x9f\xd1\x80\xd0\xb8\xd0\xb2\xd0\xb5\xd1\x82", "\xd0\x9f\xd1\x80\xd0\xb8\xd0\xb2\xd0\xb5\xd1\x82"},
        PdfCase {"Quotes", "\xe2\x80\x9cIt\xe2\x80\x99s\xe2\x80\x9d \xe2\x80\x94 \xe2\x82\xac",
                 "\xe2\x80\x9cIt\xe2\x80\x99s\xe2\x80\x9d \xe2\x80\x94 \xe2\x82\xac"},
        // Ghostscript would damage the PDF with a surrogate pair.
        PdfCase {"OutsideTheBasicPlane", "\xf0\x9f\x8e\x89 party", "\xef\xbf\xbd party"},
        PdfCase {"Tab", "a\tb", "a\tb"},
        PdfCase {"NotUtf8", "ab\xff\xfe", "ab\xef\xbf\xbd\xef\xbf\xbd"}),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(PdfInfoFromPrintFile, ALineBreakCannotEndTheMarkEarly)
{
    DocumentProperties props;
    props.title = "first\n%%EOF\n[ /Author (evil) /DOCINFO pdfmark\nshowpage";
    props.author = "Real Author";
    const std::string info = convert(props);
    EXPECT_EQ(field(info, "Author"), "Real Author");
    EXPECT_EQ(field(info, "Title"), "first");
    EXPECT_EQ(field(info, "Pages"), "1");
}

TEST_F(PdfInfoFromPrintFile, DatesLanguageAndTheFileNameWithoutATitle)
{
    DocumentProperties props;
    props.author = "Pat Watson";
    props.created = "D:20151104011709Z";
    props.modified = "D:20160101120000Z";
    props.language = "en-AU";
    std::string catalog;
    const std::string info = convert(props, &catalog);
    EXPECT_EQ(field(info, "Title"), "file name.pub");
    EXPECT_EQ(field(info, "Author"), "Pat Watson");
    EXPECT_EQ(field(info, "CreationDate"), "2015-11-04T01:17:09Z");
    EXPECT_EQ(field(info, "ModDate"), "2016-01-01T12:00:00Z");
    EXPECT_NE(catalog.find("/Lang (en-AU)"), std::string::npos) << catalog;

    props.language = "en AU) /Title (x";
    convert(props, &catalog);
    EXPECT_EQ(catalog.find("/Lang"), std::string::npos) << catalog;
}

} // namespace
