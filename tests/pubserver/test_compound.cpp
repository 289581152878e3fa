// The check of the compound file around a document: every corpus document
// passes it, and copies of one, cut or with one field of the container
// changed, are refused with the reason.

#include "PsHelpers.h"
#include "pubserver/CompoundFile.h"
#include "pubserver/DocumentLoader.h"

#include <gtest/gtest.h>

#include <cstring>
#include <dirent.h>
#include <fstream>
#include <functional>

using namespace pubserver;

namespace {

// pub2007_poi_Sample.pub, 512-byte sectors: its "Contents" stream (11,490
// bytes, from sector 94) is a regular stream, "EscherStm" (3,094 bytes) lives
// among the small streams.
const char kSample[] = "pub2007_poi_Sample.pub";
constexpr size_t kContentsEntry = 1920, kEscherEntry = 2432;
constexpr uint32_t kContentsStart = 94;

Result<> checkBytes(const std::string &bytes)
{
    librevenge::RVNGStringStream input(reinterpret_cast<const unsigned char *>(bytes.data()),
                                       static_cast<unsigned>(bytes.size()));
    return compound::check(input);
}

void put32(std::string &bytes, size_t at, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        bytes[at + i] = static_cast<char>(v >> (8 * i));
}

uint32_t get32(const std::string &bytes, size_t at)
{
    uint32_t v = 0;
    for (int i = 3; i >= 0; --i)
        v = v << 8 | static_cast<unsigned char>(bytes[at + i]);
    return v;
}

// Where the allocation table keeps the successor of `sector`.
size_t fatEntry(const std::string &bytes, uint32_t sector)
{
    const uint32_t fatSector = get32(bytes, 76 + 4 * (sector / 128));
    return (size_t(fatSector) + 1) * 512 + (sector % 128) * 4;
}

struct Damage {
    const char *name;
    std::function<void(std::string &)> apply;
    const char *reason; // part of the reason given
};

std::ostream &operator<<(std::ostream &os, const Damage &d) { return os << d.name; }

class DamagedContainer : public ::testing::TestWithParam<Damage> {};

TEST_P(DamagedContainer, IsRefusedWithItsReason)
{
    std::string bytes = pstest::readFile(pstest::corpusDoc(kSample));
    ASSERT_EQ(bytes.size(), 72192u);
    ASSERT_EQ(std::memcmp(bytes.data() + kContentsEntry, "C\0o\0n\0t\0e\0n\0t\0s\0", 16), 0);
    ASSERT_TRUE(checkBytes(bytes)) << checkBytes(bytes).error();
    GetParam().apply(bytes);
    const Result<> checked = checkBytes(bytes);
    ASSERT_FALSE(checked);
    EXPECT_NE(checked.error().find(GetParam().reason), std::string::npos) << checked.error();

    // The loader says so as "damaged document" instead of reading on.
    pstest::TempDir dir;
    const std::string path = dir.file("damaged.pub");
    std::ofstream(path, std::ios::binary) << bytes;
    Recording rec;
    EXPECT_EQ(loadDocumentFile(path, rec), LoadStatus::Damaged);
}

auto cutTo(double share)
{
    return [share](std::string &b) { b.resize(static_cast<size_t>(b.size() * share)); };
}

INSTANTIATE_TEST_SUITE_P(
    Cases, DamagedContainer,
    ::testing::Values(
        Damage {"InsideTheHeader", cutTo(0.005), "header"},
        Damage {"CutToATenth", cutTo(0.1), "table of sectors"},
        Damage {"CutToHalf", cutTo(0.5), "table of sectors"},
        Damage {"CutToNineTenths", cutTo(0.9), "past the end of the file"},
        Damage {"LastSectorMissing", [](std::string &b) { b.resize(b.size() - 512); }, "past the end of the file"},
        Damage {"ByteOrderMark", [](std::string &b) { b[28] = 0; }, "header"},
        Damage {"StreamDeclares2GiB", [](std::string &b) { put32(b, kContentsEntry + 120, 0x80000000u); },
                "\"Contents\" is declared larger than the whole file"},
        Damage {"StreamStartsPastTheEnd", [](std::string &b) { put32(b, kContentsEntry + 116, 100000); },
                "\"Contents\" points past the end of the file"},
        Damage {"ChainEndsEarly", [](std::string &b) { put32(b, fatEntry(b, kContentsStart), 0xfffffffeu); },
                "\"Contents\" ends before its declared size"},
        Damage {"ChainLoops", [](std::string &b) { put32(b, fatEntry(b, kContentsStart), kContentsStart); },
                "\"Contents\" runs in a loop"},
        Damage {"SmallStreamPastItsStorage", [](std::string &b) { put32(b, kEscherEntry + 116, 60000); },
                "\"EscherStm\" points past the end"},
        Damage {"SiblingPastTheDirectory", [](std::string &b) { put32(b, kContentsEntry + 72, 5000); },
                "entry of the directory points past its end"},
        Damage {"FatSectorPastTheEnd", [](std::string &b) { put32(b, 76, 1000000); }, "table of sectors"}),
    [](const auto &info) { return std::string(info.param.name); });

// Documents that Publisher and LibreOffice open must not be refused.
TEST(CompoundFile, EveryCorpusDocumentPasses)
{
    const std::string folder = pstest::corpusDoc("");
    DIR *d = opendir(folder.c_str());
    ASSERT_NE(d, nullptr) << folder;
    int checked = 0;
    while (dirent *e = readdir(d)) {
        const std::string name = e->d_name;
        if (name.size() < 4 || name.substr(name.size() - 4) != ".pub")
            continue;
        const std::string bytes = pstest::readFile(folder + name);
        // Publisher 1.0 wrote no compound file.
        if (bytes.compare(0, 4, "\xd0\xcf\x11\xe0") != 0)
            continue;
        const Result<> r = checkBytes(bytes);
        EXPECT_TRUE(r) << name << ": " << r.error();
        ++checked;
    }
    closedir(d);
    EXPECT_GE(checked, 50);
}

} // namespace
