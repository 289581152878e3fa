#include "tests/common/MemoryRegistry.h"
#include "LinkTestHelpers.h"

#include "support/widgets/LinkOpener.h"
#include "support/widgets/HyperLink.h"
#include "support/widgets/LinkClickedEvent.h"

#include <QWidget>

#include <gtest/gtest.h>

#include <memory>

namespace {

using platform::RegRoot;

// A parent that records the click notifications it receives.
class NoticeSink : public QWidget {
public:
    std::vector<int> ids;

protected:
    bool event(QEvent *e) override
    {
        if (e->type() == LinkClickedEvent::registeredType()) {
            ids.push_back(static_cast<LinkClickedEvent *>(e)->controlId());
            return true;
        }
        return QWidget::event(e);
    }
};

// Records what the link asked to open, run and beep.
struct OpenerLog {
    bool desktopAnswer = false;
    StartResult startAnswer = StartResult::Started;
    QStringList desktopOpened;
    std::vector<QStringList> commands;
    int beeps = 0;
    platform::testing::MemoryRegistry registry;

    LinkOpener opener()
    {
        LinkOpener o;
        o.openWithDesktop = [this](const QString &t) { desktopOpened << t; return desktopAnswer; };
        o.startProgram = [this](const QStringList &args) { commands.push_back(args); return startAnswer; };
        o.beep = [this] { ++beeps; };
        o.registry = [this]() -> platform::RegistryStore & { return registry; };
        return o;
    }

    void registerBrowser(const QString &command)
    {
        registry.setText(RegRoot::ClassesRoot, ".htm", "", "htmlfile");
        registry.setText(RegRoot::ClassesRoot, "htmlfile\\shell\\open\\command", "", command);
    }
};

class HyperLinkTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        parent = std::make_unique<NoticeSink>();
        parent->resize(400, 100);
        link = new HyperLink(QStringLiteral("Visit the site"), parent.get());
        link->setGeometry(10, 10, 300, 20);
        link->SetControlId(1004);
        link->SetTarget(QStringLiteral("https://example.org/"));
        link->SetOpener(log.opener());
        link->Attach();
        parent->show();
    }

    OpenerLog log;
    std::unique_ptr<NoticeSink> parent;
    HyperLink *link = nullptr;
};

TEST_F(HyperLinkTest, StartsAsAnUnvisitedLinkWithHandCursorAndTooltip)
{
    EXPECT_EQ(link->LinkColor(), QColor(0, 0, 238));
    EXPECT_EQ(link->VisitedColor(), QColor(85, 26, 139));
    EXPECT_EQ(link->HoverColor(), QColor(255, 0, 0));
    EXPECT_EQ(link->CurrentColor(), QColor(0, 0, 238));
    EXPECT_FALSE(link->IsVisited());
    EXPECT_FALSE(link->font().underline());
    EXPECT_EQ(link->cursor().shape(), Qt::PointingHandCursor);
    EXPECT_EQ(link->toolTip(), QStringLiteral("https://example.org/"));
    const QImage plain = render(link);
    EXPECT_GT(countPixels(plain, QColor(0, 0, 238)), 0);
    EXPECT_FALSE(hasUnderline(plain, QColor(0, 0, 238)));
}

struct HoverCase {
    HyperLink::UnderlineMode mode;
    bool underlinedAfterLeave;
};

class HyperLinkHover : public HyperLinkTest, public ::testing::WithParamInterface<HoverCase> {};

TEST_P(HyperLinkHover, HoverColoursAndUnderlinesLeaveRestoresTheMode)
{
    link->SetUnderlineMode(GetParam().mode);
    const QColor link0(0, 0, 238), hover(255, 0, 0);

    enterLink(link);
    EXPECT_TRUE(link->IsHovering());
    EXPECT_TRUE(link->font().underline());
    const QImage hovered = render(link);
    EXPECT_TRUE(hasUnderline(hovered, hover));
    EXPECT_EQ(countPixels(hovered, link0), 0);

    leaveLink(link);
    EXPECT_FALSE(link->IsHovering());
    EXPECT_EQ(link->font().underline(), GetParam().underlinedAfterLeave);
    const QImage left = render(link);
    EXPECT_EQ(countPixels(left, hover), 0);
    EXPECT_EQ(hasUnderline(left, link0), GetParam().underlinedAfterLeave);
}

INSTANTIATE_TEST_SUITE_P(Modes, HyperLinkHover,
                         ::testing::Values(HoverCase{HyperLink::UnderlineMode::OnHover, false},
                                           HoverCase{HyperLink::UnderlineMode::Always, true}));

TEST_F(HyperLinkTest, NotifyWithoutOpenMarksVisitedAndSendsTheId)
{
    link->SetOpenOnClick(false);
    link->SetNotifyOnClick(true);
    clickLink(link);
    EXPECT_TRUE(link->IsVisited());
    EXPECT_EQ(link->CurrentColor(), QColor(85, 26, 139));
    EXPECT_GT(countPixels(render(link), QColor(85, 26, 139)), 0);
    EXPECT_EQ(parent->ids, std::vector<int>{1004});
    EXPECT_TRUE(log.desktopOpened.isEmpty());
    EXPECT_TRUE(log.commands.empty());
    EXPECT_EQ(log.beeps, 0);
}

TEST_F(HyperLinkTest, OpenedByTheDesktopBecomesVisitedWithoutNotice)
{
    log.desktopAnswer = true;
    clickLink(link);
    EXPECT_EQ(log.desktopOpened, QStringList{"https://example.org/"});
    EXPECT_TRUE(log.commands.empty());
    EXPECT_TRUE(link->IsVisited());
    EXPECT_TRUE(parent->ids.empty());
}

TEST_F(HyperLinkTest, BrowserFallbackGetsTheTargetAsItsOwnArgument)
{
    log.registerBrowser(QStringLiteral("\"/opt/web browser/browse\" -nohome \"%1\""));
    clickLink(link);
    ASSERT_EQ(log.commands.size(), 1u);
    EXPECT_EQ(log.commands[0], (QStringList{"/opt/web browser/browse", "-nohome", "https://example.org/"}));
    EXPECT_TRUE(link->IsVisited());
    EXPECT_EQ(log.beeps, 0);
}

struct FailCase {
    const char *name;
    const char *browser; // nullptr: no registration
    StartResult startAnswer;
};

class HyperLinkFailure : public HyperLinkTest, public ::testing::WithParamInterface<FailCase> {};

TEST_P(HyperLinkFailure, BeepsStaysUnvisitedAndStillNotifies)
{
    if (GetParam().browser)
        log.registerBrowser(QString::fromUtf8(GetParam().browser));
    log.startAnswer = GetParam().startAnswer;
    link->SetNotifyOnClick(true);
    clickLink(link);
    EXPECT_EQ(log.beeps, 1);
    EXPECT_FALSE(link->IsVisited());
    EXPECT_EQ(link->CurrentColor(), QColor(0, 0, 238));
    EXPECT_EQ(parent->ids, std::vector<int>{1004});
}

INSTANTIATE_TEST_SUITE_P(Cases, HyperLinkFailure,
                         ::testing::Values(FailCase{"NoBrowser", nullptr, StartResult::Started},
                                           FailCase{"BrowserDidNotStart", "browse \"%1\"", StartResult::CannotStart}),
                         [](const auto &info) { return std::string(info.param.name); });

TEST_F(HyperLinkTest, EmptyTargetCountsAsOpenedWithoutOpeningAnything)
{
    EXPECT_TRUE(link->OpenTarget(QString()));
    EXPECT_TRUE(log.desktopOpened.isEmpty());
    EXPECT_TRUE(log.commands.empty());
}

TEST_F(HyperLinkTest, TooltipFollowsTheTargetAndCanBeTurnedOff)
{
    link->SetTarget(QStringLiteral("https://example.org/other"));
    EXPECT_EQ(link->toolTip(), QStringLiteral("https://example.org/other"));
    link->ShowTip(false);
    EXPECT_TRUE(link->toolTip().isEmpty());
}

TEST(HyperLinkAttach, EmptyTextShowsTheTargetSizedToFit)
{
    QWidget parent;
    auto *link = new HyperLink(&parent);
    link->setGeometry(10, 10, 300, 40);
    link->SetTarget(QStringLiteral("https://example.org/a"));
    link->Attach();
    EXPECT_EQ(link->text(), QStringLiteral("https://example.org/a"));
    QFont underlined = link->font();
    underlined.setUnderline(true);
    const QSize text = QFontMetrics(underlined).size(Qt::TextSingleLine, link->text());
    EXPECT_EQ(link->geometry(), QRect(10, 10, text.width(), text.height()));
}

TEST(HyperLinkAttach, TextBecomesTheTargetWhenNoneIsSet)
{
    QWidget parent;
    auto *link = new HyperLink(QStringLiteral("https://example.org/b"), &parent);
    link->Attach();
    EXPECT_EQ(link->Target(), QStringLiteral("https://example.org/b"));
    EXPECT_EQ(link->toolTip(), QStringLiteral("https://example.org/b"));
}

struct FitCase {
    const char *name;
    Qt::Alignment alignment;
    bool keepsLeft, keepsRight, centredHorizontally, centredVertically;
};

class HyperLinkFit : public ::testing::TestWithParam<FitCase> {};

TEST_P(HyperLinkFit, KeepsTheEdgeItsAlignmentAnchors)
{
    QWidget parent;
    auto *link = new HyperLink(QStringLiteral("Fit"), &parent);
    link->setAlignment(GetParam().alignment);
    const QRect before(100, 100, 200, 41);
    link->setGeometry(before);
    link->Attach();
    const QRect after = link->geometry();
    ASSERT_LT(after.width(), before.width());
    if (GetParam().keepsLeft) {
        EXPECT_EQ(after.left(), before.left());
    }
    if (GetParam().keepsRight) {
        EXPECT_EQ(after.right(), before.right());
    }
    if (GetParam().centredHorizontally) {
        EXPECT_EQ(after.left() - before.left(), before.right() - after.right());
    }
    if (GetParam().centredVertically) {
        EXPECT_EQ(after.top() - before.top(), before.bottom() - after.bottom());
    } else {
        EXPECT_EQ(after.top(), before.top());
    }
}

INSTANTIATE_TEST_SUITE_P(
    Alignments, HyperLinkFit,
    ::testing::Values(FitCase{"TopLeft", Qt::AlignLeft | Qt::AlignTop, true, false, false, false},
                      FitCase{"Right", Qt::AlignRight | Qt::AlignTop, false, true, false, false},
                      FitCase{"Centre", Qt::AlignHCenter | Qt::AlignTop, false, false, true, false},
                      FitCase{"VerticalCentre", Qt::AlignLeft | Qt::AlignVCenter, true, false, false, true}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(HyperLinkEvent, IsRegisteredOnceForTheProcess)
{
    const QEvent::Type type = LinkClickedEvent::registeredType();
    EXPECT_GE(int(type), int(QEvent::User));
    EXPECT_EQ(LinkClickedEvent::registeredType(), type);
    EXPECT_EQ(LinkClickedEvent(7).type(), type);
    EXPECT_EQ(LinkClickedEvent(7).controlId(), 7);
}

struct BrowserCase {
    const char *name;
    const char *command;
    const char *commandLine; // nullptr: no command
    QStringList arguments;
};

class BrowserCommandTest : public ::testing::TestWithParam<BrowserCase> {};

TEST_P(BrowserCommandTest, CutsAtThePlaceholderAndAppendsTheTarget)
{
    platform::testing::MemoryRegistry registry;
    registry.setText(RegRoot::ClassesRoot, ".htm", "", "htmlfile");
    registry.setText(RegRoot::ClassesRoot, "htmlfile\\shell\\open\\command", "", QString::fromUtf8(GetParam().command));
    const auto command = BrowserCommandFor(QStringLiteral("https://x.org/"), registry);
    if (!GetParam().commandLine) {
        EXPECT_FALSE(command.has_value());
        return;
    }
    ASSERT_TRUE(command.has_value());
    EXPECT_EQ(command->commandLine, QString::fromUtf8(GetParam().commandLine));
    EXPECT_EQ(command->arguments, GetParam().arguments);
}

INSTANTIATE_TEST_SUITE_P(
    Commands, BrowserCommandTest,
    ::testing::Values(
        BrowserCase{"QuotedPlaceholderAfterSwitch", "/usr/bin/browse -nohome \"%1\"",
                    "/usr/bin/browse -nohome  https://x.org/", {"/usr/bin/browse", "-nohome", "https://x.org/"}},
        BrowserCase{"QuotedProgramWithSpace", "\"/opt/my browser/run\" \"%1\" -new",
                    "\"/opt/my browser/run\"  https://x.org/", {"/opt/my browser/run", "https://x.org/"}},
        BrowserCase{"BarePlaceholder", "/usr/bin/browse %1", "/usr/bin/browse  https://x.org/",
                    {"/usr/bin/browse", "https://x.org/"}},
        BrowserCase{"QuotedWinsOverEarlierBare", "/usr/bin/browse --%1x \"%1\"",
                    "/usr/bin/browse --%1x  https://x.org/", {"/usr/bin/browse", "--%1x", "https://x.org/"}},
        BrowserCase{"NoPlaceholder", "/usr/bin/browse", "/usr/bin/browse https://x.org/",
                    {"/usr/bin/browse", "https://x.org/"}},
        BrowserCase{"TargetIsNeverSplit", "/usr/bin/browse \"%1\"", "/usr/bin/browse  https://x.org/",
                    {"/usr/bin/browse", "https://x.org/"}},
        BrowserCase{"EmptyCommand", "", nullptr, {}},
        BrowserCase{"OnlyPlaceholder", "\"%1\"", nullptr, {}}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(BrowserCommandLimits, MissingKeysAndOverlongCommandsFail)
{
    platform::testing::MemoryRegistry registry;
    EXPECT_FALSE(BrowserCommandFor("https://x.org/", registry).has_value()) << "no .htm";
    registry.setText(RegRoot::ClassesRoot, ".htm", "", "htmlfile");
    EXPECT_FALSE(BrowserCommandFor("https://x.org/", registry).has_value()) << "no command key";

    registry.setText(RegRoot::ClassesRoot, "htmlfile\\shell\\open\\command", "", "/b \"%1\"");
    // "/b " + blank + target: 4 characters before the target.
    const QString fits(kMaxBrowserCommandLine - 4, QLatin1Char('a'));
    EXPECT_TRUE(BrowserCommandFor(fits, registry).has_value());
    EXPECT_FALSE(BrowserCommandFor(fits + QLatin1Char('a'), registry).has_value());

    registry.setText(RegRoot::ClassesRoot, ".htm", "", QString(130, QLatin1Char('t')));
    EXPECT_FALSE(BrowserCommandFor("https://x.org/", registry).has_value()) << "file type too long";
}

TEST(BrowserCommandLimits, TargetWithQuotesAndBlanksStaysOneArgument)
{
    platform::testing::MemoryRegistry registry;
    registry.setText(RegRoot::ClassesRoot, ".htm", "", "htmlfile");
    registry.setText(RegRoot::ClassesRoot, "htmlfile\\shell\\open\\command", "", "/usr/bin/browse \"%1\"");
    const QString target = QStringLiteral("a\" --evil \"b; rm -rf ~");
    const auto command = BrowserCommandFor(target, registry);
    ASSERT_TRUE(command.has_value());
    EXPECT_EQ(command->arguments, (QStringList{"/usr/bin/browse", target}));
}

} // namespace
