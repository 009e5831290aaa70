/*
 * Clamps a crosshair's sizes and opacities into the ranges its header declares, for the main
 * lines, the outer lines when present, the outline and the dot.
 */
#include "codes/crosshair.h"

#include <algorithm>

namespace trelvo::codes {

namespace {

CrosshairLines lines_within_limits(CrosshairLines l) {
    l.length = std::clamp(l.length, 0, max_line_length);
    // Any negative vertical length is left as it is, meaning "as long as length"; only an explicit
    // one is capped.
    if (l.vertical_length >= 0) l.vertical_length = std::min(l.vertical_length, max_line_length);
    l.thickness = std::clamp(l.thickness, min_thickness, max_thickness);
    l.gap = std::clamp(l.gap, min_gap, max_gap);
    l.opacity = std::clamp(l.opacity, 0.0, 1.0);
    return l;
}

}  // namespace

Crosshair within_limits(Crosshair c) {
    c.lines = lines_within_limits(c.lines);
    if (c.outer) c.outer = lines_within_limits(*c.outer);
    c.outline_thickness = std::clamp(c.outline_thickness, 1, max_outline_thickness);
    c.dot_size = std::clamp(c.dot_size, min_thickness, max_thickness);
    c.dot_opacity = std::clamp(c.dot_opacity, 0.0, 1.0);
    return c;
}

}  // namespace trelvo::codes
