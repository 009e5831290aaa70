// The fields of Counter-Strike's crosshair codes, per container and version, as the bytes hold
// them (no unit conversions here: see crosshair_code.h for the crosshair they draw).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <variant>

#include "codes/share_code.h"

namespace trelvo::codes {

/// CS:GO and CS2 before its September 2026 update: sizes in tenths of the game's units.
struct LegacyV1 {
    std::int8_t gap = 0;       // tenths, signed
    std::uint8_t outline = 0;  // outline thickness in halves
    std::uint8_t red = 0, green = 0, blue = 0, alpha = 0;
    std::uint8_t split_distance = 0;  // 0 to 7
    bool follow_recoil = false;
    std::int8_t fixed_gap = 0;  // tenths, signed
    std::uint8_t color = 0;     // 0 to 7; 5 is red, green and blue above
    bool outline_enabled = false;
    std::uint8_t inner_split_alpha = 0;  // tenths, 0 to 15
    std::uint8_t outer_split_alpha = 0;  // tenths, 0 to 15
    std::uint8_t split_size_ratio = 0;   // tenths, 0 to 15
    std::uint8_t thickness = 0;          // tenths
    std::uint8_t style = 0;              // 0 to 7
    bool center_dot = false, deployed_weapon_gap = false, alpha_enabled = false, t_style = false;
    std::uint8_t length = 0;  // tenths
    bool operator==(const LegacyV1&) const = default;
};

/// CS2's versions 3 and 4 of the same 18 bytes: whole pixels authored at screen_height.
struct LegacyV3 {
    std::uint8_t version = 4;  // 3 or 4
    std::uint8_t style = 0;    // 0 to 7 in version 3, 0 to 8 in version 4
    bool follow_recoil = false;
    bool outline_enabled = false;  // version 3 only
    bool center_dot = false, t_style = false;
    std::uint8_t red = 0, green = 0, blue = 0, alpha = 0;
    std::uint8_t gap = 0, length = 0, dynamic_spread_limit = 0;
    std::uint8_t split_distance = 0;     // 0 to 127
    std::uint8_t inner_split_alpha = 0;  // 0.05 steps, 0 to 31
    std::uint8_t outer_split_alpha = 0;  // 0.05 steps above 0.3, 0 to 15
    std::uint8_t split_size_ratio = 0;   // 0.01 steps, 0 to 127
    std::uint8_t thickness = 0;          // 0 to 31
    std::uint8_t outline_mode = 0;       // version 4 only: 0 none, 1 full, 2 half
    std::uint16_t screen_height = 0;
    bool operator==(const LegacyV3&) const = default;
};

/// CS2 since 1.41.8.8: 32 bytes, with an outline colour and a signed gap.
struct Cs2V1 {
    std::uint16_t screen_height = 0;
    std::uint8_t style = 0;  // 0 to 9
    bool follow_recoil = false, center_dot = false, t_style = false;
    std::uint8_t red = 0, green = 0, blue = 0, alpha = 0;
    std::uint8_t outline_red = 0, outline_green = 0, outline_blue = 0, outline_alpha = 0;
    std::uint8_t thickness = 0;
    std::uint8_t outline_mode = 0;  // 0 none, 1 full, 2 half
    std::int8_t gap = 0;
    std::uint8_t length = 0, dynamic_spread_limit = 0;
    std::uint8_t split_distance = 0, inner_split_alpha = 0;  // 0 to 127 each
    std::uint8_t outer_split_alpha = 0, split_size_ratio = 0;
    bool scope_dot_use_crosshair_color = false;
    std::uint8_t scope_dot_scale = 0;  // (byte + 10) / 100
    bool operator==(const Cs2V1&) const = default;
};

using CsCrosshair = std::variant<LegacyV1, LegacyV3, Cs2V1>;

/// The newest style number of each form.
inline constexpr int legacy_v3_last_style = 7, legacy_v4_last_style = 8, cs2_v1_last_style = 9;

/// The fields of checked bytes. Refused: a version this program does not know (legacy 1, 3
/// and 4 and cs2 1 are known; legacy 2 never existed), a style or outline mode the version
/// does not have.
Read<CsCrosshair> crosshair_fields(const ShareBytes& code);

/// decode_share_code, then crosshair_fields.
Read<CsCrosshair> read_cs_code(std::string_view text);

/// The bytes of fields, checksum included; the code is encode_share_code of them.
ShareBytes crosshair_bytes(const CsCrosshair& fields);
std::string cs_code(const CsCrosshair& fields);

}  // namespace trelvo::codes
