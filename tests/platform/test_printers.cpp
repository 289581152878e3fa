// The one listing of the print system's destinations, which the window's
// prerequisites and the Publisher server share. Needs the CUPS queue
// "Inkwell" that scripts/install-driver adds; a saved instance of it comes
// from a private lpoptions file.
#include "platform/Printers.h"
#include "platform/linux/cups/CupsDestinations.h"
#include "tests/common/ScopedEnv.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <thread>

using platform::testing::ScopedEnv;

namespace {

class Destinations : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(home.isValid());
        ASSERT_TRUE(QDir(home.path()).mkpath(QStringLiteral(".cups")));
        QFile options(home.filePath(QStringLiteral(".cups/lpoptions")));
        ASSERT_TRUE(options.open(QIODevice::WriteOnly));
        options.write("Dest Inkwell/draft\n");
    }

    // libcups reads HOME once per thread, so every question runs on a new one.
    template <typename F>
    static auto OnFreshThread(F ask)
    {
        decltype(ask()) answer{};
        std::thread([&] { answer = ask(); }).join();
        return answer;
    }

    QTemporaryDir home;
    ScopedEnv homeEnv{"HOME", QFile::encodeName(home.path())};
};

TEST_F(Destinations, QueuesAndTheirInstancesAreListedOnceEach)
{
    const QStringList printers = OnFreshThread([] { return platform::InstalledPrinters(); });
    ASSERT_TRUE(printers.contains(QStringLiteral("Inkwell"))) << "needs the CUPS queue of scripts/install-driver";
    EXPECT_TRUE(printers.contains(QStringLiteral("Inkwell/draft")));
    EXPECT_EQ(printers.count(QStringLiteral("Inkwell")), 1);
    EXPECT_EQ(printers.count(QStringLiteral("Inkwell/draft")), 1);
}

struct FindCase {
    const char *asked;
    const char *found; // nullptr: none
};

class FindDestination : public Destinations, public ::testing::WithParamInterface<FindCase> {};

TEST_P(FindDestination, MatchesWholeNamesIgnoringCase)
{
    const std::string asked = GetParam().asked;
    const std::optional<std::string> found = OnFreshThread([&] { return platform::cups::findDestination(asked); });
    if (GetParam().found) {
        ASSERT_TRUE(found) << asked;
        EXPECT_EQ(*found, GetParam().found);
    } else {
        EXPECT_FALSE(found) << asked;
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, FindDestination,
                         ::testing::Values(FindCase{"Inkwell", "Inkwell"}, FindCase{"INKWELL", "Inkwell"},
                                           FindCase{"inkwell/DRAFT", "Inkwell/draft"}, FindCase{"Inkwell/", nullptr},
                                           FindCase{"Inkwell/other", nullptr}, FindCase{"Ink", nullptr},
                                           FindCase{"", nullptr}),
                         [](const auto &info) { return "case" + std::to_string(info.index); });

} // namespace
