#include <gtest/gtest.h>

#include <vector>

#include "output/ReportLayout.h"

using namespace kelvarn;

namespace {

ReportBlock Heading() {
    return {20, false, {}, true};
}
ReportBlock Intro(double h) {
    return {h, false, {}, true};
}
ReportBlock Table(double h) {
    return {h, false, {}, false};
}
ReportBlock Split(double h) {
    return {h, true, {}, false};
}

const QRectF kContent(0, 0, 500, 1000);
constexpr double kGap = 10;

// The index of the last block on each page.
std::vector<size_t> LastOnEachPage(const std::vector<ReportPlacement>& placed) {
    std::vector<size_t> last;
    for (const ReportPlacement& p : placed) {
        if (size_t(p.page) >= last.size()) last.resize(size_t(p.page) + 1);
        last[size_t(p.page)] = p.block;
    }
    return last;
}

}  // namespace

// Whatever stands before it, a heading (and the text that introduces a table) is never the
// last thing on a page: it goes to the next page with what it heads. A filler before each chain
// moves it across every page position.
TEST(ReportLayout, NoHeadingIsTheLastThingOnAPage) {
    const std::vector<std::vector<ReportBlock>> chains = {
        {Heading(), Table(300)},
        {Heading(), Intro(40), Table(300)},
        {Heading(), Intro(40), Intro(30), Table(120)},
        {Heading(), Split(2500)},
        {Heading(), Table(300), Heading(), Intro(20), Table(500)},
    };
    for (size_t c = 0; c < chains.size(); ++c) {
        for (double filler = 0; filler <= 1000; filler += 7) {
            std::vector<ReportBlock> blocks = {Table(filler)};
            blocks.insert(blocks.end(), chains[c].begin(), chains[c].end());
            blocks.push_back(Table(50));
            const std::vector<ReportPlacement> placed = LayOutBlocks(blocks, kContent, kGap);
            // Every block placed, in order, within the content.
            size_t next = 0;
            for (const ReportPlacement& p : placed) {
                EXPECT_TRUE(p.block == next || p.block + 1 == next) << c << " " << filler;
                if (p.block == next) ++next;
                EXPECT_LE(p.area.bottom(), kContent.bottom() + 1e-9) << c << " " << filler;
            }
            EXPECT_EQ(next, blocks.size());
            for (size_t last : LastOnEachPage(placed))
                EXPECT_FALSE(blocks[last].keepWithNext) << "chain " << c << ", filler " << filler
                                                        << ": block " << last << " ends a page";
        }
    }
}

// A chain taller than a page cannot keep together: it starts where it stands instead of leaving
// a page empty; a heading at the top of a page stays there.
TEST(ReportLayout, AChainTallerThanAPageStaysWhereItStands) {
    const std::vector<ReportBlock> blocks = {Table(600), Heading(), Table(900), Table(50)};
    const std::vector<ReportPlacement> placed = LayOutBlocks(blocks, kContent, kGap);
    ASSERT_EQ(placed.size(), 4u);
    EXPECT_EQ(placed[1].page, 1) << "the heading moves, its table fits under it on a page";
    EXPECT_EQ(placed[2].page, 1);

    const std::vector<ReportBlock> tall = {Table(600), Heading(), Intro(500), Table(700)};
    const std::vector<ReportPlacement> p2 = LayOutBlocks(tall, kContent, kGap);
    EXPECT_EQ(p2[1].page, 0) << "the chain does not fit any page: no empty page for it";
}
