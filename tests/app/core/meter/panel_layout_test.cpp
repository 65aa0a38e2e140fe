#include "app/core/meter/panel_layout.h"

#include <gtest/gtest.h>

#include <array>

namespace pellora {
namespace {

// A rectangle's four numbers, compared exactly and printed readably (QRectF's == is fuzzy).
std::array<double, 4> geometry(const QRectF& box)
{
    return {box.x(), box.y(), box.width(), box.height()};
}

// The wordmark's extents: "QUOR", then "VELT".
PerReadout<TextExtent> halves(TextExtent first, TextExtent second)
{
    return {{first, second}};
}

struct ExpectedReadout
{
    QRectF dot;
    QRectF number;
    QRectF unit;
    double baseline;
};

// Text extents in, and every box worked out by hand from the panel's measures: a 1 px border and
// 18 x 8 padding (content from 19, 9), a 7 x 7 dot, gaps of 6 (dot to number) and 3 (number to unit),
// a 1 x 14 divider with 8 either side, 8 before the wordmark, each child centred in the row.
struct LayoutCase
{
    const char* name;
    ReadoutExtents download;
    ReadoutExtents upload;
    PerReadout<TextExtent> wordmark;
    QRectF panel;
    ExpectedReadout downloadBoxes;
    QRectF divider;
    ExpectedReadout uploadBoxes;
    QRectF wordmarkFirst;
    QRectF wordmarkSecond;
};

class PanelLayoutCases : public ::testing::TestWithParam<LayoutCase>
{
};

void expectReadout(const ReadoutLayout& actual, const ExpectedReadout& expected)
{
    EXPECT_EQ(geometry(actual.dot), geometry(expected.dot));
    EXPECT_EQ(geometry(actual.number), geometry(expected.number));
    EXPECT_EQ(geometry(actual.unit), geometry(expected.unit));
    EXPECT_EQ(actual.baseline, expected.baseline);
}

TEST_P(PanelLayoutCases, PlacesEveryPart)
{
    const LayoutCase& c = GetParam();
    const PanelLayout layout = layoutPanel({{c.download, c.upload}}, c.wordmark);
    EXPECT_EQ(geometry(layout.panel), geometry(c.panel));
    {
        SCOPED_TRACE("download");
        expectReadout(layout.readouts[Readout::Download], c.downloadBoxes);
    }
    EXPECT_EQ(geometry(layout.divider), geometry(c.divider));
    {
        SCOPED_TRACE("upload");
        expectReadout(layout.readouts[Readout::Upload], c.uploadBoxes);
    }
    EXPECT_EQ(geometry(layout.wordmark[Readout::Download]), geometry(c.wordmarkFirst));
    EXPECT_EQ(geometry(layout.wordmark[Readout::Upload]), geometry(c.wordmarkSecond));
}

INSTANTIATE_TEST_SUITE_P(
    Table, PanelLayoutCases,
    ::testing::Values(
        // Readouts 16 high (number 12 + 4) set the row; the unit sits on the number's baseline.
        LayoutCase{"ReadoutsSetTheRowHeight",
                   {{30, 12, 4}, {20, 8, 2}},
                   {{30, 12, 4}, {20, 8, 2}},
                   halves({28, 9, 3}, {26, 9, 3}),
                   {0, 0, 249, 34},
                   {{19, 13.5, 7, 7}, {32, 9, 30, 16}, {65, 13, 20, 10}, 21},
                   {93, 10, 1, 14},
                   {{102, 13.5, 7, 7}, {115, 9, 30, 16}, {148, 13, 20, 10}, 21},
                   {176, 11, 28, 12},
                   {204, 11, 26, 12}},
        // Texts 8 high: the 14 high divider sets the row and everything else is centred in it.
        LayoutCase{"DividerSetsTheRowHeightWhenTextsAreSmall",
                   {{10, 6, 2}, {5, 5, 1}},
                   {{10, 6, 2}, {5, 5, 1}},
                   halves({12, 4, 1}, {12, 4, 1}),
                   {0, 0, 149, 32},
                   {{19, 12.5, 7, 7}, {32, 12, 10, 8}, {45, 13, 5, 6}, 18},
                   {58, 9, 1, 14},
                   {{67, 12.5, 7, 7}, {80, 12, 10, 8}, {93, 13, 5, 6}, 18},
                   {106, 13.5, 12, 5},
                   {118, 13.5, 12, 5}},
        // The download's unit rises above its number, so their shared baseline is the unit's ascent
        // down; the taller upload (22) sets the row and the download (14) is centred in it.
        LayoutCase{"SharedBaselineAndTheTallerReadoutSetsTheRow",
                   {{20, 10, 3}, {15, 11, 2}},
                   {{40, 16, 6}, {18, 9, 3}},
                   halves({30, 10, 4}, {30, 10, 4}),
                   {0, 0, 248, 40},
                   {{19, 16.5, 7, 7}, {32, 14, 20, 13}, {55, 13, 15, 13}, 24},
                   {78, 13, 1, 14},
                   {{87, 16.5, 7, 7}, {100, 9, 40, 22}, {143, 16, 18, 12}, 25},
                   {169, 13, 30, 14},
                   {199, 13, 30, 14}},
        // Texts 3 high: the 7 high dot is the readout's height and the texts are centred on it.
        LayoutCase{"DotTallerThanItsTextsCentresTheTexts",
                   {{4, 2, 1}, {4, 2, 1}},
                   {{4, 2, 1}, {4, 2, 1}},
                   halves({6, 2, 1}, {6, 2, 1}),
                   {0, 0, 123, 32},
                   {{19, 12.5, 7, 7}, {32, 14.5, 4, 3}, {39, 14.5, 4, 3}, 16.5},
                   {51, 9, 1, 14},
                   {{60, 12.5, 7, 7}, {73, 14.5, 4, 3}, {80, 14.5, 4, 3}, 16.5},
                   {92, 14.5, 6, 3},
                   {98, 14.5, 6, 3}}),
    [](const ::testing::TestParamInfo<LayoutCase>& info) { return info.param.name; });

} // namespace
} // namespace pellora
