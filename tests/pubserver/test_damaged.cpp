// A crash-proof run: truncated and byte-flipped copies of corpus documents,
// made here, are opened and printed; every call must be answered.

#include "PsHelpers.h"
#include "ServerProcess.h"
#include "tests/common/CorpusDamage.h"

#include <gtest/gtest.h>

#include <fstream>
#include <random>

using pstest::ServerProcess;
using pstest::text;
using wire::Kind;
using wire::Value;

namespace {

TEST(DamagedDocuments, EveryCallIsAnsweredAndTheServerLives)
{
    pstest::TempDir dir;
    const char *sources[] = {"pub2007_poi_Sample.pub", "pub2003-07_poi_SampleBrochure.pub",
                             "pub98_libmspubtest_essai98.pub", "pub2000_libmspubtest_text-format.pub"};
    std::vector<std::string> files;
    std::mt19937 random(20260515);
    for (const char *name : sources) {
        const std::string bytes = pstest::readFile(pstest::corpusDoc(name));
        ASSERT_FALSE(bytes.empty()) << name;
        for (double share : {0.05, 0.3, 0.6, 0.9, 0.99}) {
            files.push_back(dir.file(std::string("cut") + std::to_string(files.size()) + ".pub"));
            std::ofstream(files.back(), std::ios::binary) << bytes.substr(0, static_cast<size_t>(bytes.size() * share));
        }
        for (int copy = 0; copy < 8; ++copy) {
            std::string flipped = bytes;
            // A few bytes past the OLE header, where libmspub's structures live.
            std::uniform_int_distribution<size_t> at(512, flipped.size() - 1);
            for (int i = 0; i < 4 + copy * 8; ++i)
                flipped[at(random)] ^= static_cast<char>(1 + random() % 255);
            files.push_back(dir.file(std::string("flip") + std::to_string(files.size()) + ".pub"));
            std::ofstream(files.back(), std::ios::binary) << flipped;
        }
    }

    ServerProcess server(std::map<std::string, std::string> {{"TESSAL_PUBSERVER_SECONDS", "30"}});
    ASSERT_TRUE(server.started());
    int opened = 0, refused = 0;
    for (const std::string &f : files) {
        auto r = server.call(0, 38, Kind::Method, {text(f), Value::fromBool(true), Value::fromBool(false), Value::fromInt(3)});
        ASSERT_TRUE(r) << "no answer for " << f;
        if (!r->ok) {
            ++refused;
            EXPECT_EQ(r->error.hresult, wire::E_DispException);
            const std::string why = wire::toUtf8(r->error.description);
            EXPECT_TRUE(why.find("damaged document") != std::string::npos
                        || why.find("not a Publisher document") != std::string::npos)
                << f << ": " << why;
            continue;
        }
        ++opened;
        const uint32_t doc = r->result.object;
        auto pages = server.call(doc, 17, Kind::Get);
        ASSERT_TRUE(pages && pages->ok) << f;
        auto count = server.call(pages->result.object, 3, Kind::Get);
        ASSERT_TRUE(count && count->ok) << f;
        EXPECT_GE(count->result.i4, 1);
        const std::string ps = dir.file("out.ps");
        auto printed = server.call(doc, 54, Kind::Method, {Value::fromInt(1), Value::fromInt(count->result.i4), text(ps),
                                                           Value::fromInt(1), Value::fromBool(true)});
        ASSERT_TRUE(printed) << "no answer printing " << f;
        if (printed->ok) {
            EXPECT_EQ(pstest::countPages(ps), count->result.i4) << f;
        }
        ASSERT_TRUE(server.call(doc, 48, Kind::Method));
    }
    EXPECT_EQ(opened + refused, static_cast<int>(files.size()));
    EXPECT_GT(refused, 0);
    auto quit = server.call(0, 39, Kind::Method);
    ASSERT_TRUE(quit);
    EXPECT_EQ(server.wait(), 0);
}


// A document cut short, or one whose structures no longer agree, is
// refused as damaged, never drawn as blank pages.
using corpusdamage::cutTo;
using corpusdamage::Damage;

class DamagedDocument : public ::testing::TestWithParam<Damage> {};

TEST_P(DamagedDocument, IsRefusedAsDamaged)
{
    const std::string bytes =
        corpusdamage::damaged(GetParam(), pstest::readFile(pstest::corpusDoc(GetParam().document)));
    ASSERT_FALSE(bytes.empty());
    pstest::TempDir dir;
    const std::string cut = dir.file("damaged.pub");
    std::ofstream(cut, std::ios::binary) << bytes;

    ServerProcess server;
    ASSERT_TRUE(server.started());
    auto r = server.call(0, 38, Kind::Method, {text(cut), Value::fromBool(true), Value::fromBool(false), Value::fromInt(3)});
    ASSERT_TRUE(r);
    ASSERT_FALSE(r->ok) << "opened";
    EXPECT_EQ(r->error.hresult, wire::E_DispException);
    const std::string why = wire::toUtf8(r->error.description);
    EXPECT_NE(why.find("damaged document"), std::string::npos) << why;
    EXPECT_NE(why.find("truncated or corrupted"), std::string::npos) << why;
    // The server goes on answering: the whole document opens afterwards.
    auto whole = server.call(0, 38, Kind::Method, {text(pstest::corpusDoc(GetParam().document)), Value::fromBool(true),
                                                   Value::fromBool(false), Value::fromInt(3)});
    ASSERT_TRUE(whole);
    EXPECT_TRUE(whole->ok) << wire::toUtf8(whole->error.description);
    ASSERT_TRUE(server.call(0, 39, Kind::Method));
    EXPECT_EQ(server.wait(), 0);
}

INSTANTIATE_TEST_SUITE_P(CorpusCuts, DamagedDocument,
                         ::testing::Values(cutTo("pub98_libmspubtest_essai98.pub", 0.3),
                                           cutTo("pub98_libmspubtest_essai98.pub", 0.5),
                                           cutTo("pub98_libmspubtest_essai98.pub", 0.9),
                                           cutTo("pub97_libmspubtest_test97.pub", 0.5),
                                           cutTo("pub2000_libmspubtest_text-format.pub", 0.7),
                                           cutTo("pub2003-07_poi_SampleBrochure.pub", 0.95),
                                           cutTo("pub2007_poi_Sample.pub", 0.1),
                                           cutTo("pub2007_poi_Sample.pub", 0.99),
                                           cutTo("pub2016_thegamma_poster.pub", 0.9)));

INSTANTIATE_TEST_SUITE_P(CorpusChanges, DamagedDocument, ::testing::Values(corpusdamage::kStoryLengthShifted));

} // namespace
