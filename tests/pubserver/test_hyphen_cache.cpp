// Built hyphenation dictionaries kept between processes: the copy must
// hyphenate exactly as the dictionary libhyphen builds, and a stale or
// damaged copy must never be used.

#include "pubserver/HyphenCache.h"
#include "pubserver/Hyphenation.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

using namespace pubserver;
namespace fs = std::filesystem;

namespace {

// What libhyphen builds, and what we read or load: packed, freed our way.
struct BuiltFree {
    void operator()(HyphenDict *d) const { hnj_hyphen_free(d); }
};
using Built = std::unique_ptr<HyphenDict, BuiltFree>;
struct DictFree {
    void operator()(HyphenDict *d) const { freeHyphenDictionary(d); }
};
using Dict = std::unique_ptr<HyphenDict, DictFree>;

const char *const kFolder = "/usr/share/hyphen";

std::string nullable(const char *s)
{
    return s ? "\"" + std::string(s) + "\"" : "null";
}

// Every field of every level, so that a difference names itself.
void expectSame(const HyphenDict &a, const HyphenDict &b, const std::string &where)
{
    SCOPED_TRACE(where);
    EXPECT_EQ(a.lhmin, b.lhmin);
    EXPECT_EQ(a.rhmin, b.rhmin);
    EXPECT_EQ(a.clhmin, b.clhmin);
    EXPECT_EQ(a.crhmin, b.crhmin);
    ASSERT_EQ(a.nohyphenl, b.nohyphenl);
    ASSERT_EQ(a.nohyphen != nullptr, b.nohyphen != nullptr);
    for (int i = 0, at = 0; a.nohyphen && i <= a.nohyphenl; ++i) { // nohyphenl counts the commas
        EXPECT_STREQ(a.nohyphen + at, b.nohyphen + at);
        at += static_cast<int>(std::strlen(a.nohyphen + at)) + 1;
    }
    EXPECT_STREQ(a.cset, b.cset);
    EXPECT_EQ(a.utf8, b.utf8);
    ASSERT_EQ(a.num_states, b.num_states);
    int differing = 0;
    for (int i = 0; i < a.num_states && differing < 5; ++i) {
        const HyphenState &s = a.states[i], &t = b.states[i];
        bool same = nullable(s.match) == nullable(t.match) && nullable(s.repl) == nullable(t.repl)
                    // libhyphen leaves the index and cut unset where nothing is replaced
                    && (!s.repl || (s.replindex == t.replindex && s.replcut == t.replcut))
                    && s.fallback_state == t.fallback_state
                    && s.num_trans == t.num_trans;
        for (int k = 0; same && k < s.num_trans; ++k)
            same = s.trans[k].ch == t.trans[k].ch && s.trans[k].new_state == t.trans[k].new_state;
        EXPECT_TRUE(same) << "state " << i << " match " << nullable(s.match) << " vs " << nullable(t.match);
        differing += same ? 0 : 1;
    }
    ASSERT_EQ(a.nextlevel != nullptr, b.nextlevel != nullptr);
    if (a.nextlevel)
        expectSame(*a.nextlevel, *b.nextlevel, where + " next level");
}

std::string hyphenated(HyphenDict *dict, const std::string &word)
{
    std::vector<char> hyphens(word.size() + 5, 0);
    char **rep = nullptr;
    int *pos = nullptr, *cut = nullptr;
    std::vector<char> out(word.size() * 2 + 1, 0);
    hnj_hyphen_hyphenate2(dict, word.c_str(), static_cast<int>(word.size()), hyphens.data(), out.data(), &rep, &pos,
                          &cut);
    if (rep) {
        for (size_t i = 0; i < word.size(); ++i)
            std::free(rep[i]);
        std::free(rep);
    }
    std::free(pos);
    std::free(cut);
    return out.data();
}

class HyphenCache : public ::testing::Test {
protected:
    void SetUp() override
    {
        folder_ = fs::temp_directory_path() / ("tessal-hyphen-" + std::to_string(::getpid()));
        fs::remove_all(folder_);
        fs::create_directories(folder_);
    }
    void TearDown() override
    {
        fs::remove_all(folder_);
        setHyphenationCacheFolder(defaultHyphenCacheFolder());
        setHyphenationFolder(kFolder);
    }
    static struct stat statOf(const std::string &path)
    {
        struct stat st {};
        EXPECT_EQ(::stat(path.c_str(), &st), 0) << path;
        return st;
    }
    fs::path folder_;
};

} // namespace

TEST_F(HyphenCache, CopyIsTheMachineLibhyphenBuilds)
{
    struct Case {
        const char *file;
        std::vector<std::string> words; // in the dictionary's own character set
    };
    // German has two levels (compounds, then syllables), French a NOHYPHEN
    // list, English the plain form.
    for (const Case &c : {Case {"hyph_en_US.dic", {"documentation", "hyphenation", "converting"}},
                          Case {"hyph_de_DE.dic", {"silbentrennung", "donaudampfschifffahrt", "druckvorlage"}},
                          Case {"hyph_fr.dic", {"anticonstitutionnellement", "bibliothèque", "typographie"}}}) {
        const std::string path = std::string(kFolder) + "/" + c.file;
        SCOPED_TRACE(path);
        Built built(hnj_hyphen_load(path.c_str()));
        ASSERT_TRUE(built) << "install the hyphen-* dictionaries (scripts/install-deps)";
        const std::string copy = (folder_ / "copy").string();
        ASSERT_TRUE(writeHyphenCache(*built, copy, statOf(path)));
        Dict read(readHyphenCache(copy, statOf(path)));
        ASSERT_TRUE(read);
        expectSame(*built, *read, c.file);
        for (const std::string &word : c.words) {
            EXPECT_EQ(hyphenated(read.get(), word), hyphenated(built.get(), word));
            EXPECT_NE(hyphenated(read.get(), word).find('='), std::string::npos) << word; // some point at all
        }
    }
}

TEST_F(HyphenCache, StaleOrDamagedCopyIsNotUsed)
{
    const std::string path = std::string(kFolder) + "/hyph_en_US.dic";
    const struct stat source = statOf(path);
    Built built(hnj_hyphen_load(path.c_str()));
    ASSERT_TRUE(built);
    const std::string copy = (folder_ / "copy").string();
    ASSERT_TRUE(writeHyphenCache(*built, copy, source));
    std::string whole;
    {
        std::ifstream in(copy, std::ios::binary);
        whole.assign(std::istreambuf_iterator<char>(in), {});
    }
    ASSERT_GT(whole.size(), 1000u);

    struct Case {
        const char *name;
        std::string bytes;
        struct stat of;
    };
    struct stat touched = source;
    touched.st_mtim.tv_sec += 1;
    struct stat grown = source;
    grown.st_size += 1;
    std::vector<Case> cases {{"dictionary changed since", whole, touched},
                             {"dictionary of another size", whole, grown},
                             {"empty", "", source},
                             {"header only", whole.substr(0, 48), source},
                             {"cut in the states", whole.substr(0, whole.size() / 2), source},
                             {"one byte short", whole.substr(0, whole.size() - 1), source},
                             {"one byte more", whole + '\0', source}};
    // A byte changed anywhere: in the stamp, in the states, in the sum.
    for (size_t at : {size_t {3}, size_t {60}, whole.size() / 3, whole.size() - 20, whole.size() - 2}) {
        std::string flipped = whole;
        flipped[at] = static_cast<char>(flipped[at] ^ 0x20);
        cases.push_back({"byte changed", flipped, source});
    }
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        std::ofstream(copy, std::ios::binary | std::ios::trunc) << c.bytes;
        EXPECT_EQ(Dict(readHyphenCache(copy, c.of)), nullptr);
    }
    // A damaged copy costs only its time: the dictionary is built again and
    // the copy written anew.
    ASSERT_TRUE(fs::exists(copy));
    const std::string named = (folder_ / "hyph_en_US.dic.built").string();
    std::ofstream(named, std::ios::binary | std::ios::trunc) << whole.substr(0, whole.size() / 2);
    Dict loaded(loadHyphenDictionary(path, folder_.string()));
    ASSERT_TRUE(loaded);
    expectSame(*built, *loaded, "loaded over a damaged copy");
    EXPECT_TRUE(Dict(readHyphenCache(named, source)));
    // Without a folder for the copy, the machine is packed all the same.
    Dict uncached(loadHyphenDictionary(path, ""));
    ASSERT_TRUE(uncached);
    expectSame(*built, *uncached, "loaded with no copy kept");
}

TEST_F(HyphenCache, HyphenationGoesOnWhereNoCopyCanBeKept)
{
    // A cache folder under a plain file cannot be made.
    std::ofstream(folder_ / "file") << "x";
    for (const std::string &cache : {(folder_ / "file" / "hyphen").string(), std::string()}) {
        SCOPED_TRACE(cache);
        setHyphenationCacheFolder(cache);
        EXPECT_EQ(hyphenationPoints("documentation", "en", "US"), (std::vector<size_t> {3, 4, 7, 9}));
    }
    // Through the server's own path, the copy is made where it can be.
    setHyphenationCacheFolder((folder_ / "made" / "here").string());
    EXPECT_EQ(hyphenationPoints("Silbentrennung", "de", "DE"), (std::vector<size_t> {3, 6, 10}));
    EXPECT_TRUE(fs::exists(folder_ / "made" / "here" / "hyph_de_DE.dic.built"));
    setHyphenationCacheFolder((folder_ / "made" / "here").string()); // forget the loaded ones
    EXPECT_EQ(hyphenationPoints("Silbentrennung", "de", "DE"), (std::vector<size_t> {3, 6, 10}));
}

// Confined children write no copy: the server makes the missing ones for
// the languages a document uses, leaves a current one as it is, and opens
// older copies to the other user a child of root runs as.
TEST_F(HyphenCache, TheServerPreparesCopiesThatChildrenOnlyRead)
{
    const std::string path = std::string(kFolder) + "/hyph_en_US.dic";
    const fs::path cache = folder_ / "cache";
    const fs::path copy = cache / "hyph_en_US.dic.built";
    setHyphenationCacheFolder(cache.string());
    prepareHyphenation("en", "US");
    ASSERT_TRUE(fs::exists(copy));
    EXPECT_EQ(statOf(copy.string()).st_mode & 0777, 0644u);
    EXPECT_EQ(statOf(cache.string()).st_mode & 0777, 0711u);
    EXPECT_TRUE(Dict(readHyphenCache(copy.string(), statOf(path))));

    // A current copy stays as it was made; one of an earlier version is opened.
    fs::permissions(copy, fs::perms::owner_read | fs::perms::owner_write);
    const auto written = fs::last_write_time(copy);
    prepareHyphenation("en", "US");
    EXPECT_EQ(fs::last_write_time(copy), written);
    EXPECT_EQ(statOf(copy.string()).st_mode & 0777, 0644u);

    // A name that is not letters reaches no file.
    prepareHyphenation("../en", "US");
    EXPECT_EQ(std::distance(fs::directory_iterator(cache), fs::directory_iterator()), 1);
}
