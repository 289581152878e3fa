#include "support/widgets/SideBanner.h"

#include <QImage>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <memory>

namespace {

using Path = SideBanner::GradientPath;

const QColor kStart(235, 235, 255);
const QColor kEnd(128, 128, 255);
const QColor kIconRed(255, 0, 0);

// A 300 x 200 dialog with one control at (10, 10) and the banner attached.
struct BannerDialog {
    std::unique_ptr<QWidget> dialog = std::make_unique<QWidget>();
    QPushButton *button = nullptr;
    SideBanner *banner = new SideBanner;

    BannerDialog()
    {
        dialog->resize(300, 200);
        button = new QPushButton(QStringLiteral("OK"), dialog.get());
        button->setGeometry(10, 10, 80, 24);
        banner->AttachToDialog(dialog.get());
        banner->SetStartColor(kStart);
        banner->SetEndColor(kEnd);
    }

    QImage render() const { return banner->grab().toImage().convertToFormat(QImage::Format_RGB32); }
};

QIcon solidIcon(int size, const QColor &color)
{
    QPixmap pixmap(size, size);
    pixmap.fill(color);
    return QIcon(pixmap);
}

bool isDark(const QColor &c)
{
    return c.red() < 110 && c.green() < 110 && c.blue() < 160;
}

// Leftmost x at or right of `fromX` with a dark (text) pixel in rows [top, bottom).
int leftmostDark(const QImage &image, int fromX, int top, int bottom)
{
    for (int x = fromX; x < image.width(); ++x)
        for (int y = top; y < bottom; ++y)
            if (isDark(image.pixelColor(x, y)))
                return x;
    return -1;
}

TEST(SideBanner, AttachingGrowsTheDialogAndMovesItsControlsDown)
{
    BannerDialog d;
    EXPECT_EQ(d.dialog->size(), QSize(300, 250));
    EXPECT_EQ(d.button->geometry(), QRect(10, 60, 80, 24));
    EXPECT_EQ(d.banner->parentWidget(), d.dialog.get());
    EXPECT_EQ(d.banner->geometry(), QRect(0, 0, 300, 50));
    EXPECT_EQ(d.banner->ControlId(), 0xFFF0);
    EXPECT_EQ(d.banner->Owner(), d.dialog.get());
}

TEST(SideBanner, AttachingToNothingFails)
{
    SideBanner banner;
    EXPECT_FALSE(banner.AttachToDialog(nullptr));
    EXPECT_EQ(banner.Owner(), nullptr);
}

TEST(SideBanner, LaidOutDialogGetsTheRoomThroughItsLayout)
{
    QWidget dialog;
    auto *layout = new QVBoxLayout(&dialog);
    layout->setContentsMargins(9, 9, 9, 9);
    layout->addWidget(new QPushButton(QStringLiteral("OK")));
    dialog.resize(300, 200);
    auto *banner = new SideBanner;
    ASSERT_TRUE(banner->AttachToDialog(&dialog));
    EXPECT_EQ(dialog.height(), 250);
    EXPECT_EQ(layout->contentsMargins().top(), 59);
}

TEST(SideBanner, FixedSizeDialogStaysFixedAtTheNewHeight)
{
    QWidget dialog;
    dialog.setFixedSize(300, 200);
    auto *banner = new SideBanner;
    banner->AttachToDialog(&dialog);
    EXPECT_EQ(dialog.size(), QSize(300, 250));
    EXPECT_EQ(dialog.minimumHeight(), 250);
    EXPECT_EQ(dialog.maximumHeight(), 250);
}

class GradientPaths : public ::testing::TestWithParam<Path> {};

TEST_P(GradientPaths, StripRunsFromStartToEndColourAboveTheEdgeLine)
{
    BannerDialog d;
    d.banner->SetGradientPath(GetParam());
    const QImage image = d.render();
    ASSERT_EQ(image.size(), QSize(300, 50));
    const int last = image.width() - 1;
    for (int y : {0, 20, 48}) {
        EXPECT_EQ(image.pixelColor(0, y), kStart) << "row " << y;
        EXPECT_EQ(image.pixelColor(last, y), kEnd) << "row " << y;
    }
    // Monotonic from left to right, in between the two ends.
    for (int x = 1; x <= last; ++x)
        ASSERT_LE(image.pixelColor(x, 48).red(), image.pixelColor(x - 1, 48).red()) << "column " << x;
    const int middleRed = image.pixelColor(last / 2, 48).red();
    EXPECT_NEAR(middleRed, (235 + 128) / 2, 2);
    for (int x = 0; x <= last; ++x)
        ASSERT_EQ(image.pixelColor(x, 49), QColor(Qt::black)) << "edge line, column " << x;
}

INSTANTIATE_TEST_SUITE_P(BothPaths, GradientPaths, ::testing::Values(Path::Toolkit, Path::Columns));

TEST(SideBanner, ColumnPathMixesEachColumnTruncatingTowardZero)
{
    BannerDialog d;
    d.banner->SetGradientPath(Path::Columns);
    const QImage image = d.render();
    const int n = image.width() - 1;
    for (int i : {1, 77, 150, 298}) {
        const double t = double(i) / n;
        const QColor expected(int(235 * (1 - t) + 128 * t), int(235 * (1 - t) + 128 * t), 255);
        EXPECT_EQ(image.pixelColor(i, 30), expected) << "column " << i;
    }
}

TEST(SideBanner, ShallowDisplayOnTheColumnPathGetsThePlainEndColour)
{
    BannerDialog d;
    d.banner->SetGradientPath(Path::Columns);
    d.banner->SetDisplayDepth(8);
    d.banner->SetTitle(QString());
    d.banner->SetCaption(QString());
    const QImage image = d.render();
    for (int x : {0, 150, 299})
        for (int y : {0, 25, 48})
            EXPECT_EQ(image.pixelColor(x, y), kEnd) << x << "," << y;
    EXPECT_EQ(image.pixelColor(0, 49), QColor(Qt::black));
}

TEST_P(GradientPaths, EqualColoursGiveAPlainStrip)
{
    BannerDialog d;
    d.banner->SetGradientPath(GetParam());
    d.banner->SetEndColor(kStart);
    d.banner->SetTitle(QString());
    d.banner->SetCaption(QString());
    const QImage image = d.render();
    for (int y = 0; y < 49; ++y)
        for (int x = 0; x < image.width(); ++x)
            ASSERT_EQ(image.pixelColor(x, y), kStart) << x << "," << y;
}

TEST(SideBanner, IconTitleAndCaptionPositionsWithA32PixelIcon)
{
    BannerDialog d;
    d.banner->SetStartColor(Qt::white);
    d.banner->SetEndColor(Qt::white);
    ASSERT_TRUE(d.banner->SetBannerIcon(solidIcon(32, kIconRed)));
    EXPECT_EQ(d.banner->IconSize(), QSize(32, 32));
    const QRect strip(0, 0, 300, 50);
    EXPECT_EQ(d.banner->TitlePosition(strip), QPoint(42, 3));
    EXPECT_EQ(d.banner->CaptionPosition(strip).x(), 46);

    const QImage image = d.render();
    // The icon covers (5, 9) to (36, 40) and nothing around it.
    EXPECT_EQ(image.pixelColor(5, 9), kIconRed);
    EXPECT_EQ(image.pixelColor(36, 40), kIconRed);
    EXPECT_NE(image.pixelColor(4, 9), kIconRed);
    EXPECT_NE(image.pixelColor(5, 8), kIconRed);
    EXPECT_NE(image.pixelColor(37, 40), kIconRed);
    EXPECT_NE(image.pixelColor(36, 41), kIconRed);

    // The text starts at its position (allowing the glyph's side bearing).
    const int captionY = d.banner->CaptionPosition(strip).y();
    const int titleX = leftmostDark(image, 37, 3, captionY);
    EXPECT_GE(titleX, 42);
    EXPECT_LE(titleX, 44);
    const int captionX = leftmostDark(image, 37, captionY, 49);
    EXPECT_GE(captionX, 46);
    EXPECT_LE(captionX, 48);
    // Nothing of the text above its top row.
    EXPECT_EQ(leftmostDark(image, 37, 0, 3), -1);
}

TEST(SideBanner, WithoutAnIconTheTitleStartsAtTheMargin)
{
    BannerDialog d;
    EXPECT_TRUE(d.banner->SetBannerIcon(QIcon()));
    EXPECT_EQ(d.banner->IconSize(), QSize(0, 0));
    EXPECT_EQ(d.banner->TitlePosition(QRect(0, 0, 300, 50)), QPoint(5, 3));
    EXPECT_EQ(d.banner->CaptionPosition(QRect(0, 0, 300, 50)).x(), 9);
}

TEST(SideBanner, CaptionSitsOneTitleCharacterHeightPlusTheGapBelowTheTitle)
{
    SideBanner banner;
    QFont title(QStringLiteral("Tahoma"));
    title.setPointSizeF(11.0);
    title.setBold(true);
    EXPECT_EQ(banner.CaptionPosition(QRect(0, 0, 300, 50)).y(), 3 + 10 + QFontInfo(title).pixelSize());
}

TEST(SideBanner, WindowClassIsRegisteredOncePerProcess)
{
    SideBanner first;
    EXPECT_TRUE(SideBannerClass::IsWindowClassRegistered(QStringLiteral("SideBanner")));
    SideBanner second;
    EXPECT_FALSE(second.RegisterWindowClass());
    EXPECT_EQ(second.WindowClassName(), QStringLiteral("SideBanner"));
}

TEST(SideBanner, StartsWithTheSampleTexts)
{
    SideBanner banner;
    EXPECT_EQ(banner.Title(), QStringLiteral("This is the sample title"));
    EXPECT_EQ(banner.Caption(), QStringLiteral("This is the sample caption..."));
    EXPECT_EQ(banner.BannerSize(), 50);
}

} // namespace
