// A crosshair drawn from the parameters players know, in screen pixels.
#pragma once

#include <cstdint>
#include <optional>

namespace trelvo::codes {

struct Rgba {
    std::uint8_t r = 0, g = 0, b = 0, a = 255;
    bool operator==(const Rgba&) const = default;
};

/// As the codes name them; every dynamic style of the games is drawn as its static form.
enum class CrosshairStyle { cross, t, dot, circle, square };
enum class Outline { off, full, half };

/// Four lines around the centre. gap is from the centre block's edge to the line's inner end,
/// negative to overlap the centre.
struct CrosshairLines {
    int length = 6;
    int thickness = 2;
    int gap = 3;
    int vertical_length = -1;  // −1: as long as length
    double opacity = 1.0;      // on the colour's alpha
    bool operator==(const CrosshairLines&) const = default;
};

struct Crosshair {
    CrosshairStyle style = CrosshairStyle::cross;
    CrosshairLines lines;
    /// A second set of lines further out (Valorant's outer lines).
    std::optional<CrosshairLines> outer;
    Outline outline = Outline::off;
    int outline_thickness = 1;
    Rgba outline_colour{0, 0, 0, 255};
    bool dot = false;
    int dot_size = 2;
    double dot_opacity = 1.0;
    Rgba colour{0, 255, 0, 255};
    bool operator==(const Crosshair&) const = default;
};

/// The ranges the studio's controls offer and pasted codes are held to.
inline constexpr int max_line_length = 200, min_gap = -100, max_gap = 200;
inline constexpr int min_thickness = 1, max_thickness = 100, max_outline_thickness = 20;

/// crosshair with every size within the ranges above.
Crosshair within_limits(Crosshair crosshair);

}  // namespace trelvo::codes
