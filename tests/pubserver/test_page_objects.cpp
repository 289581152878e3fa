// Objects of a page where Publisher puts them: shapes of a drawing that
// several pages share paired with their own page, checked on the corpus.

#include "PsHelpers.h"
#include "pubserver/DocumentLoader.h"
#include "pubserver/Props.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace pubserver;
using Op = DrawCall::Op;

namespace {

// The crop of each full-width banner picture (the romewarrier documents'
// top picture, twice as wide as the page), page by page.
std::vector<std::pair<double, double>> bannerCrops(const Recording &rec)
{
    std::vector<std::pair<double, double>> out;
    for (const RecordedPage &page : rec.pages)
        for (const DrawCall &c : page.calls)
            if (c.op == Op::SetStyle && props::has(c.props, "tessal:crop-left") && !props::has(c.props, "librevenge:rotate")
                && props::number(c.props, "tessal:crop-left") + props::number(c.props, "tessal:crop-right") > 0.45) {
                out.emplace_back(props::number(c.props, "tessal:crop-left"), props::number(c.props, "tessal:crop-right"));
                break;
            }
    return out;
}

TEST(SharedDrawing, EachPageTakesItsOwnShapes)
{
    // The three pages keep their shapes in one drawing, and each has the
    // same banner in the same place, cut differently: "Contents" lists
    // which belongs to which page. Publisher's PDF shows the banner's left
    // half on pages 1 and 3, its right half on page 2.
    Recording rec;
    ASSERT_EQ(loadDocumentFile(pstest::corpusDoc("pub2016_romewarrier_intro_project.pub"), rec), LoadStatus::Ok);
    const auto crops = bannerCrops(rec);
    ASSERT_EQ(crops.size(), 3u);
    EXPECT_NEAR(crops[0].second, 0.5, 0.01); // right half cut off
    EXPECT_NEAR(crops[1].first, 0.5, 0.01);  // left half cut off
    EXPECT_NEAR(crops[2].second, 0.5, 0.01);
}

} // namespace
