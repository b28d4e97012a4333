#include "output/ReportLayout.h"

#include <algorithm>

namespace kelvarn {

namespace {

// The room the blocks from i on need on one page to keep together: every block that keeps with
// the next, and the one after the last of them (of a splittable one, its first piece).
double ChainHeight(const std::vector<ReportBlock>& blocks, size_t i, double gap) {
    double needed = 0;
    for (size_t k = i; k < blocks.size(); ++k) {
        const ReportBlock& b = blocks[k];
        const bool last = !b.keepWithNext || k + 1 == blocks.size();
        needed += (last && b.splittable ? std::min(b.height, kReportMinSplit) : b.height);
        if (last) break;
        needed += gap;
    }
    return needed;
}

}  // namespace

std::vector<ReportPlacement> LayOutBlocks(const std::vector<ReportBlock>& blocks,
                                          const QRectF& content, double gap) {
    std::vector<ReportPlacement> out;
    int page = 0;
    double y = content.top();
    bool chained = false;  // the block is the later part of a chain placed already
    for (size_t i = 0; i < blocks.size(); ++i) {
        const ReportBlock& b = blocks[i];
        if (b.keepWithNext && !chained && i + 1 < blocks.size() && y > content.top()) {
            const double needed = ChainHeight(blocks, i, gap);
            // A chain taller than a page goes on where it stands: a new page would not help.
            if (needed > content.bottom() - y && needed <= content.height()) {
                ++page;
                y = content.top();
            }
        }
        chained = b.keepWithNext;
        double left = b.height;
        double offset = 0;
        while (true) {
            const double room = content.bottom() - y;
            if (left <= room || (!b.splittable && y == content.top())) {
                out.push_back({page, QRectF(content.left(), y, content.width(), left), offset, i});
                y += left + gap;
                break;
            }
            if (b.splittable && room > kReportMinSplit) {
                out.push_back({page, QRectF(content.left(), y, content.width(), room), offset, i});
                offset += room;
                left -= room;
            }
            ++page;
            y = content.top();
        }
    }
    return out;
}

}  // namespace kelvarn
