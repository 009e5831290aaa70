/*
 * Builds a ladder of premultiplied Lanczos-3 copies of a picture, from margin × max_side down by
 * about 1/√2 a step. Each square size is then served by resampling the smallest copy that is still
 * at least margin times that size.
 */
#include "studio/reduced_copies.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "studio/lanczos.h"

namespace trelvo {

namespace {

constexpr auto premultiplied = QImage::Format_RGBA8888_Premultiplied;

}  // namespace

ReducedCopies::ReducedCopies(const QImage& picture, int min_side, int max_side)
    : picture_(picture.size()) {
    const int top = int(std::ceil(margin * max_side));
    const QSize first(std::min(picture_.width(), top), std::min(picture_.height(), top));
    // A null picture, or one the first copy would not shrink, keeps no copies, so resize returns a
    // null image.
    if (picture.isNull() || first == picture_) return;

    levels_.push_back(lanczos3_resample(picture, {.size = first, .format = premultiplied}));

    for (int k = 1;; ++k) {
        const double side = top / std::pow(std::numbers::sqrt2, k);
        // For example, max_side 400 and min_side 50 give sides 800, 566, 400, 283, 200, 141 and
        // 100; the next, 71, falls below 100.
        if (side < margin * min_side) break;
        const QSize size(std::min(picture_.width(), int(std::lround(side))),
                         std::min(picture_.height(), int(std::lround(side))));
        if (size == levels_.back().size()) continue;
        // From the copy about twice as large rather than the one just before: each resize
        // adds its own small error, and fewer of them stack up this way.
        const QImage& from = levels_[levels_.size() >= 2 ? levels_.size() - 2 : 0];
        levels_.push_back(lanczos3_resample(from, {.size = size, .format = premultiplied}));
    }
}

QImage ReducedCopies::resize(int side, QRect part) const {
    if (levels_.empty() || side <= 0) return {};
    const double wanted = margin * side;
    const QImage* from = &levels_.front();
    // Copies shrink down the list, so the walk stops at the first one too small and keeps the one
    // before it.
    for (const QImage& level : levels_) {
        if (level.width() < std::min<double>(picture_.width(), wanted) ||
            level.height() < std::min<double>(picture_.height(), wanted))
            break;
        from = &level;
    }
    return lanczos3_resample(*from, {.size = QSize(side, side), .part = part});
}

}  // namespace trelvo
