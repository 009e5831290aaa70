// Valorant's crosshair profile codes: "0", then sections of key and value pairs, ";" between.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "codes/share_code.h"

namespace trelvo::codes {

/// Inner (key prefix 0) or outer (prefix 1) lines, in the game's pixels at 1080 lines.
struct ValorantLines {
    bool show = true;
    double thickness = 2;
    double length = 6;
    bool separate_vertical = false;
    double vertical_length = 6;
    double offset = 3;
    double opacity = 0.8;
    bool operator==(const ValorantLines&) const = default;
};

/// One crosshair of a profile, every value at the game's default until the code names it.
struct ValorantCrosshair {
    int color = 0;  // 0 to 7 the game's colours, 8 custom
    bool use_custom = false;
    std::uint32_t custom = 0xFFFFFFFFu;  // RRGGBBAA
    bool outline = true;
    double outline_thickness = 1;
    double outline_opacity = 0.5;
    bool dot = false;
    double dot_thickness = 2;
    double dot_opacity = 1;
    ValorantLines inner;
    ValorantLines outer{
        .thickness = 2, .length = 2, .vertical_length = 2, .offset = 10, .opacity = 0.35};
    bool operator==(const ValorantCrosshair&) const = default;
};

struct ValorantProfile {
    bool aim_uses_primary = true;
    bool override_all_primaries = false;
    bool advanced_options = false;
    ValorantCrosshair primary;
    ValorantCrosshair aim;
    /// Keys of the primary, aim and general sections that this program does not draw from
    /// (movement and firing error among them), in the order met; their values are left out.
    std::vector<std::string> skipped_keys;
};

/// The game's colours 0 to 7, as RRGGBB.
inline constexpr std::uint32_t valorant_colours[8] = {0xFFFFFF, 0x00FF00, 0x7FFF00, 0xDFFF00,
                                                      0xFFFF00, 0x00FFFF, 0xFF00FF, 0xFF0000};

/// Whether text starts as a Valorant code does ("0;" or "0" alone).
bool looks_like_valorant_code(std::string_view text);

/// Refused: a first token other than "0", a key without a value, a value that is not a number
/// (or not eight hex digits for a custom colour), a value outside what the game allows.
Read<ValorantProfile> read_valorant_code(std::string_view text);

}  // namespace trelvo::codes
