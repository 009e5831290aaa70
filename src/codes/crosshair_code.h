// From a pasted code to a crosshair in the player's screen pixels, and back to a CS2 code.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "codes/crosshair.h"
#include "codes/cs_crosshair.h"
#include "codes/valorant_code.h"

namespace trelvo::codes {

/// The presets of the legacy colour index 0 to 4 (5 and above: the code's own red, green and
/// blue). The game's menu names them red, green, yellow, blue and cyan; no public source gives
/// their values, so these are ours: each hue at 250 with the other channels at 50, the form of
/// the game's default custom colour (50, 250, 50) that codes of preset 1 carry.
inline constexpr Rgba legacy_presets[5] = {{250, 50, 50, 255},
                                           {50, 250, 50, 255},
                                           {250, 250, 50, 255},
                                           {50, 50, 250, 255},
                                           {50, 250, 250, 255}};

/// The screen height at which Valorant's sizes are given.
inline constexpr int valorant_lines = 1080;
/// CS:GO's sizes are its console values, which we take as pixels of the Source engine's
/// 640 × 480 virtual screen; no source gives the game's exact rule, the gap's included, so
/// this is our decision.
inline constexpr int legacy_v1_lines = 480;

struct PastedCrosshair {
    Crosshair crosshair;
    /// What the crosshair leaves out of the code, as short phrases (dynamic spread, ...).
    std::vector<std::string> left_out;
};

/// The crosshair of fields scaled to screen_height lines.
PastedCrosshair crosshair_of(const CsCrosshair& fields, int screen_height);
/// The primary crosshair of a Valorant profile, inner and outer lines together.
PastedCrosshair crosshair_of(const ValorantProfile& profile, int screen_height);

/// A CS:GO, CS2 or Valorant code read and drawn at screen_height lines.
Read<PastedCrosshair> read_crosshair_code(std::string_view text, int screen_height);

struct CopiedCode {
    Cs2V1 fields;
    std::string code;
    /// The parameters that the code cannot hold, named for the player.
    std::vector<std::string> not_held;
};

/// The newest CS2 code of crosshair, authored at screen_height lines.
CopiedCode cs2_code_of(const Crosshair& crosshair, int screen_height);

}  // namespace trelvo::codes
