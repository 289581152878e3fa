#include "tests/common/MemoryRegistry.h"
#include "tests/common/RecordingPrompts.h"
#include "LinkTestHelpers.h"

#include "support/widgets/AboutDialog.h"
#include "support/widgets/DialogUnits.h"
#include "support/widgets/SideBanner.h"
#include "support/widgets/HyperLink.h"
#include "support/widgets/LinkClickedEvent.h"

#include <QLabel>
#include <QPushButton>

#include <gtest/gtest.h>

#include <memory>

namespace {

using platform::RegRoot;

const QColor kBlue(0, 0, 255);
const QColor kHoverBlue(100, 100, 255);

class AboutDialogTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        previous = platform::setRegistry(&registry);
    }
    void TearDown() override
    {
        dialog.reset();
        platform::setRegistry(previous);
    }

    AboutDialog &open()
    {
        dialog = std::make_unique<AboutDialog>();
        dialog->SetHelpOpener([this] { ++helpCalls; });
        LinkOpener opener;
        opener.openWithDesktop = [this](const QString &t) { homeOpened << t; return homeAnswer; };
        opener.startProgram = [](const QStringList &) { return StartResult::CannotStart; };
        opener.beep = [this] { ++beeps; };
        opener.registry = [this]() -> platform::RegistryStore & { return registry; };
        dialog->HomePageLink()->SetOpener(opener);
        dialog->show();
        return *dialog;
    }

    platform::testing::MemoryRegistry registry;
    platform::RegistryStore *previous = nullptr;
    std::unique_ptr<AboutDialog> dialog;
    int helpCalls = 0;
    int beeps = 0;
    bool homeAnswer = true;
    QStringList homeOpened;
};

TEST_F(AboutDialogTest, ShowsTheProductInCaptionFirstLineAndBanner)
{
    AboutDialog &d = open();
    EXPECT_EQ(d.windowTitle(), QStringLiteral("About Tessaline"));
    EXPECT_EQ(d.TitleLine()->text(), QStringLiteral("About Tessaline"));
    EXPECT_EQ(d.Banner()->Title(), QStringLiteral("Tessaline V3.5"));
    EXPECT_EQ(d.Banner()->Caption(), QStringLiteral("Converts Publisher documents into professional-quality PDF files."));
    EXPECT_EQ(d.HomePageLink()->text(), QStringLiteral("Visit the home page"));
    EXPECT_EQ(d.HelpLink()->text(), QStringLiteral("Open the help"));
    EXPECT_EQ(d.Banner()->IconSize(), QSize(32, 32));
    EXPECT_FALSE(d.windowIcon().isNull());
}

TEST_F(AboutDialogTest, ControlsSitBelowTheBannerInATallerBox)
{
    AboutDialog &d = open();
    const DialogUnits du(d.font());
    EXPECT_GE(d.width(), du.x(271));
    EXPECT_GE(d.height(), du.y(140) + 50);
    EXPECT_EQ(d.Banner()->geometry(), QRect(0, 0, d.width(), 50));
    // Top to bottom: title line, versions, the two links, OK at the right.
    auto *ok = d.findChild<QPushButton *>(QStringLiteral("okButton"));
    ASSERT_NE(ok, nullptr);
    const QWidget *order[] = {d.TitleLine(), d.Versions(), d.HomePageLink(), d.HelpLink(), ok};
    EXPECT_GE(d.TitleLine()->y(), 50);
    for (std::size_t i = 1; i < std::size(order); ++i)
        EXPECT_GT(order[i]->y(), order[i - 1]->geometry().bottom()) << order[i]->objectName().toStdString();
    EXPECT_EQ(d.HomePageLink()->x(), d.TitleLine()->x());
    EXPECT_GT(ok->x(), d.width() / 2);
    EXPECT_GE(ok->width(), du.x(54));
}

TEST_F(AboutDialogTest, BannerFollowsTheBoxWidth)
{
    AboutDialog &d = open();
    d.setFixedWidth(d.width() + 40);
    EXPECT_EQ(d.Banner()->width(), d.width());
}

TEST_F(AboutDialogTest, VersionsNameTheGivenPartsAndQt)
{
    AboutDialog &d = open();
    d.SetVersions({QStringLiteral("Ghostscript 10.00.0"), QStringLiteral("libmspub 0.1.4")});
    const QStringList lines = d.Versions()->text().split(u'\n');
    ASSERT_EQ(lines.size(), 3);
    EXPECT_EQ(lines[0], QStringLiteral("Ghostscript 10.00.0"));
    EXPECT_EQ(lines[1], QStringLiteral("libmspub 0.1.4"));
    EXPECT_EQ(lines[2], QStringLiteral("Qt ") + QString::fromLatin1(qVersion()));
    // A bug report copies them from the box.
    EXPECT_TRUE(d.Versions()->textInteractionFlags() & Qt::TextSelectableByMouse);
}

TEST_F(AboutDialogTest, BannerUsesTheBoxColoursAtBothEnds)
{
    AboutDialog &d = open();
    const QImage strip = d.Banner()->grab().toImage().convertToFormat(QImage::Format_RGB32);
    EXPECT_EQ(strip.pixelColor(0, 48), QColor(235, 235, 255));
    EXPECT_EQ(strip.pixelColor(strip.width() - 1, 48), QColor(128, 128, 255));
    EXPECT_EQ(strip.pixelColor(strip.width() / 2, 49), QColor(Qt::black));
}

TEST_F(AboutDialogTest, EachHelpClickCallsTheHelpOpenerAndOpensNothingElse)
{
    AboutDialog &d = open();
    clickLink(d.HelpLink());
    clickLink(d.HelpLink());
    EXPECT_EQ(helpCalls, 2);
    EXPECT_TRUE(homeOpened.isEmpty());
    EXPECT_TRUE(d.HelpLink()->IsVisited());
    // The visited colour equals the link colour here.
    EXPECT_EQ(d.HelpLink()->CurrentColor(), kBlue);
    EXPECT_GT(countPixels(render(d.HelpLink()), kBlue), 0);
}

TEST_F(AboutDialogTest, ClicksOfOtherLinksDoNotOpenHelp)
{
    AboutDialog &d = open();
    LinkClickedEvent other(AboutDialog::kHomePageLinkId);
    QApplication::sendEvent(&d, &other);
    clickLink(d.HomePageLink());
    EXPECT_EQ(helpCalls, 0);
    EXPECT_EQ(homeOpened.size(), 1);
}

TEST_F(AboutDialogTest, BothLinksHoverInLightBlueAndStayUnderlined)
{
    AboutDialog &d = open();
    for (HyperLink *link : {d.HomePageLink(), d.HelpLink()}) {
        enterLink(link);
        EXPECT_EQ(link->CurrentColor(), kHoverBlue);
        EXPECT_TRUE(hasUnderline(render(link), kHoverBlue));
        leaveLink(link);
        EXPECT_EQ(link->CurrentColor(), kBlue);
        EXPECT_TRUE(hasUnderline(render(link), kBlue));
    }
}

TEST_F(AboutDialogTest, OnlyTheHomePageLinkHasATooltip)
{
    AboutDialog &d = open();
    EXPECT_EQ(d.HomePageLink()->toolTip(), QStringLiteral("https://tessaline.example.org/"));
    EXPECT_TRUE(d.HelpLink()->toolTip().isEmpty());
}

struct HomePageCase {
    const char *name;
    const char *stored; // nullptr: no setting
    const char *expected;
};

class AboutHomePage : public AboutDialogTest, public ::testing::WithParamInterface<HomePageCase> {};

TEST_P(AboutHomePage, AddressComesFromTheMachineSettingOrTheDefault)
{
    if (GetParam().stored)
        registry.setText(RegRoot::LocalMachine, "Software\\Corvanta\\vellumkit", "HomePage", GetParam().stored);
    AboutDialog &d = open();
    EXPECT_EQ(d.HomePageLink()->Target(), QString::fromUtf8(GetParam().expected));
    clickLink(d.HomePageLink());
    EXPECT_EQ(homeOpened, QStringList{QString::fromUtf8(GetParam().expected)});
    EXPECT_TRUE(d.HomePageLink()->IsVisited());
}

INSTANTIATE_TEST_SUITE_P(
    Settings, AboutHomePage,
    ::testing::Values(HomePageCase{"Missing", nullptr, "https://tessaline.example.org/"},
                      HomePageCase{"Empty", "  ", "https://tessaline.example.org/"},
                      HomePageCase{"Set", "https://mirror.example.net/tessaline", "https://mirror.example.net/tessaline"}),
    [](const auto &info) { return std::string(info.param.name); });

// Nothing opens web addresses: a beep alone would leave the user guessing,
// so a box names the address to type into a browser.
TEST_F(AboutDialogTest, UnopenableHomePageBeepsStaysUnvisitedAndSaysWhere)
{
    homeAnswer = false;
    platform::testing::RecordingPrompts prompts;
    platform::testing::ScopedPrompts scoped(prompts);
    AboutDialog &d = open();
    clickLink(d.HomePageLink());
    EXPECT_EQ(beeps, 1);
    EXPECT_FALSE(d.HomePageLink()->IsVisited());
    EXPECT_EQ(helpCalls, 0);
    const auto shown = prompts.requests();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_TRUE(shown[0].text.contains(QStringLiteral("https://tessaline.example.org/"))) << shown[0].text.toStdString();
    EXPECT_EQ(shown[0].buttons, platform::PromptButtons::Ok);
}

} // namespace
