#pragma once

// How the report's blocks go onto its pages: in their order, a block that does not fit on a page
// that already holds something starts the next page, a splittable one (the description) fills
// the page and goes on. A heading, and a text that introduces the table after it, keep with
// what follows: the chain of them goes to the next page together with the first block that does
// not keep, rather than leave a heading as the last thing on a page.

#include <QRectF>
#include <functional>
#include <vector>

class QCPPainter;

namespace kelvarn {

struct ReportBlock {
    double height = 0;  // [px]
    bool splittable = false;
    // Draws the part from offset [px] on into area.
    std::function<void(QCPPainter&, const QRectF& area, double offset)> paint;
    bool keepWithNext = false;
};

struct ReportPlacement {
    int page = 0;  // 0-based
    QRectF area;
    double offset = 0;
    size_t block = 0;  // index into the blocks laid out
};

// The least of a split block worth starting on a page [px at the report's resolution].
constexpr double kReportMinSplit = 20 * 96 / 25.4;

// Where every block goes within content, page after page, gap apart.
std::vector<ReportPlacement> LayOutBlocks(const std::vector<ReportBlock>& blocks,
                                          const QRectF& content, double gap);

}  // namespace kelvarn
