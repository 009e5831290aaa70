/*
 * Converts between the checked bytes of a Counter-Strike share code and the field structs of each
 * container and version, in both directions. Reading goes read_cs_code, then decode_share_code,
 * then crosshair_fields. crosshair_fields picks a reader by container, byte count and the version
 * in byte 1, then refuses styles and outline modes that version lacks. Writing goes cs_code, then
 * crosshair_bytes, which dispatches on the variant's alternative to the matching bytes_of, fills
 * the checksum in byte 0 and hands the bytes to encode_share_code. Each reader and its bytes_of
 * use the same byte offsets and bit positions, so a field added to one must be added to the other.
 */
#include "codes/cs_crosshair.h"

namespace trelvo::codes {

namespace {

using Bytes = std::vector<std::uint8_t>;

// Bit n of byte, counting the least significant bit as 0; flag is its counterpart for writing,
// e.g. flag(true, 7) is 128.
bool bit(std::uint8_t byte, int n) { return (byte >> n) & 1; }
std::uint8_t flag(bool on, int n) { return std::uint8_t(on ? 1u << n : 0u); }

// Multi-byte fields inside the code are little-endian, although ShareBytes orders the whole number
// big-endian: le32 at 10 reads bytes 10 to 13 with byte 10 lowest. Callers pass only offsets
// inside a byte count already checked.
std::uint32_t le32(const Bytes& b, std::size_t at) {
    return std::uint32_t(b[at]) | std::uint32_t(b[at + 1]) << 8 | std::uint32_t(b[at + 2]) << 16 |
           std::uint32_t(b[at + 3]) << 24;
}
void put_le32(Bytes& b, std::size_t at, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) b[at + std::size_t(i)] = std::uint8_t(v >> (8 * i));
}
std::uint16_t le16(const Bytes& b, std::size_t at) { return std::uint16_t(b[at] | b[at + 1] << 8); }
void put_le16(Bytes& b, std::size_t at, std::uint16_t v) {
    b[at] = std::uint8_t(v);
    b[at + 1] = std::uint8_t(v >> 8);
}
/// count bits of v from bit from.
std::uint8_t bits(std::uint32_t v, int from, int count) {
    return std::uint8_t((v >> from) & ((1u << count) - 1));
}
// Masks value to count bits before shifting, so a value too wide cannot spill into its neighbour:
// field(130, 0, 7) keeps 130 & 127 = 2.
std::uint32_t field(unsigned value, int from, int count) {
    return (value & ((1u << count) - 1)) << from;
}

// Version 1 of the 18-byte container: byte 0 is the checksum and byte 1 the version. Most fields
// are whole bytes, and the small ones are packed as bit fields into bytes 8, 10, 11 and 13.
LegacyV1 legacy_v1(const Bytes& b) {
    return {.gap = std::int8_t(b[2]),
            .outline = b[3],
            .red = b[4],
            .green = b[5],
            .blue = b[6],
            .alpha = b[7],
            .split_distance = std::uint8_t(b[8] & 7),
            .follow_recoil = bit(b[8], 7),
            .fixed_gap = std::int8_t(b[9]),
            .color = std::uint8_t(b[10] & 7),
            .outline_enabled = bit(b[10], 3),
            .inner_split_alpha = std::uint8_t(b[10] >> 4),
            .outer_split_alpha = std::uint8_t(b[11] & 0xf),
            .split_size_ratio = std::uint8_t(b[11] >> 4),
            .thickness = b[12],
            .style = std::uint8_t((b[13] >> 1) & 7),
            .center_dot = bit(b[13], 4),
            .deployed_weapon_gap = bit(b[13], 5),
            .alpha_enabled = bit(b[13], 6),
            .t_style = bit(b[13], 7),
            .length = b[14]};
}

// Every byte is rebuilt from the fields. Byte 0 stays zero for crosshair_bytes to fill, and bytes
// 15 to 17 stay zero.
Bytes bytes_of(const LegacyV1& f) {
    Bytes b(legacy_bytes, 0);
    b[1] = 1;
    b[2] = std::uint8_t(f.gap);
    b[3] = f.outline;
    b[4] = f.red;
    b[5] = f.green;
    b[6] = f.blue;
    b[7] = f.alpha;
    b[8] = std::uint8_t((f.split_distance & 7) | flag(f.follow_recoil, 7));
    b[9] = std::uint8_t(f.fixed_gap);
    // For example colour 5, outline on and inner split alpha 3 give 5 | 8 | 48 = 61; a nibble
    // value above 15 loses the bits past the byte in the cast.
    b[10] = std::uint8_t((f.color & 7) | flag(f.outline_enabled, 3) | f.inner_split_alpha << 4);
    b[11] = std::uint8_t((f.outer_split_alpha & 0xf) | f.split_size_ratio << 4);
    b[12] = f.thickness;
    b[13] =
        std::uint8_t((f.style & 7) << 1 | flag(f.center_dot, 4) | flag(f.deployed_weapon_gap, 5) |
                     flag(f.alpha_enabled, 6) | flag(f.t_style, 7));
    b[14] = f.length;
    return b;
}

// Versions 3 and 4 share one layout and differ in where the outline lives: bit 5 of byte 2 in
// version 3, bits 28 and 29 of the packed word in version 4. Each version reads the other's place
// as off or zero.
LegacyV3 legacy_v3(const Bytes& b) {
    // Bytes 10 to 13 hold the five split and thickness fields, plus the version 4 outline mode, as
    // one little-endian word.
    const std::uint32_t packed = le32(b, 10);
    const bool v4 = b[1] == 4;
    return {.version = b[1],
            .style = std::uint8_t(b[2] & 0xf),
            .follow_recoil = bit(b[2], 4),
            .outline_enabled = !v4 && bit(b[2], 5),
            .center_dot = bit(b[2], 6),
            .t_style = bit(b[2], 7),
            .red = b[3],
            .green = b[4],
            .blue = b[5],
            .alpha = b[6],
            .gap = b[7],
            .length = b[8],
            .dynamic_spread_limit = b[9],
            .split_distance = bits(packed, 0, 7),
            .inner_split_alpha = bits(packed, 7, 5),
            .outer_split_alpha = bits(packed, 12, 4),
            .split_size_ratio = bits(packed, 16, 7),
            .thickness = bits(packed, 23, 5),
            .outline_mode = v4 ? bits(packed, 28, 2) : std::uint8_t(0),
            .screen_height = le16(b, 14)};
}

// Any version other than 4 is written as version 3. In the packed word, split distance 7 and
// thickness 2 give 7 | 2 << 23 = 0x01000007, so byte 10 is 7 and byte 13 is 1.
Bytes bytes_of(const LegacyV3& f) {
    Bytes b(legacy_bytes, 0);
    const bool v4 = f.version == 4;
    b[1] = v4 ? 4 : 3;
    b[2] = std::uint8_t((f.style & 0xf) | flag(f.follow_recoil, 4) |
                        flag(!v4 && f.outline_enabled, 5) | flag(f.center_dot, 6) |
                        flag(f.t_style, 7));
    b[3] = f.red;
    b[4] = f.green;
    b[5] = f.blue;
    b[6] = f.alpha;
    b[7] = f.gap;
    b[8] = f.length;
    b[9] = f.dynamic_spread_limit;
    put_le32(b, 10,
             field(f.split_distance, 0, 7) | field(f.inner_split_alpha, 7, 5) |
                 field(f.outer_split_alpha, 12, 4) | field(f.split_size_ratio, 16, 7) |
                 field(f.thickness, 23, 5) | field(v4 ? f.outline_mode : 0, 28, 2));
    // The authoring screen height lands in bytes 14 and 15, low byte first; bytes 16 and 17 stay
    // zero.
    put_le16(b, 14, f.screen_height);
    return b;
}

// The 32-byte container's version 1 puts the screen height in bytes 2 and 3 and flags in byte 4. A
// little-endian word in bytes 18 to 21 holds four 7-bit split fields and the scope dot flag at bit
// 28, and byte 22 holds the scope dot scale.
Cs2V1 cs2_v1(const Bytes& b) {
    const std::uint32_t packed = le32(b, 18);
    return {.screen_height = le16(b, 2),
            .style = std::uint8_t(b[4] & 0xf),
            .follow_recoil = bit(b[4], 4),
            .center_dot = bit(b[4], 6),
            .t_style = bit(b[4], 7),
            .red = b[5],
            .green = b[6],
            .blue = b[7],
            .alpha = b[8],
            .outline_red = b[9],
            .outline_green = b[10],
            .outline_blue = b[11],
            .outline_alpha = b[12],
            .thickness = b[13],
            .outline_mode = b[14],
            .gap = std::int8_t(b[15]),
            .length = b[16],
            .dynamic_spread_limit = b[17],
            .split_distance = bits(packed, 0, 7),
            .inner_split_alpha = bits(packed, 7, 7),
            .outer_split_alpha = bits(packed, 14, 7),
            .split_size_ratio = bits(packed, 21, 7),
            .scope_dot_use_crosshair_color = ((packed >> 28) & 1) != 0,
            .scope_dot_scale = b[22]};
}

// Bytes 23 to 31 and bit 5 of byte 4 are never set, so a code read and written again keeps only
// what Cs2V1 holds.
Bytes bytes_of(const Cs2V1& f) {
    Bytes b(cs2_bytes, 0);
    b[1] = 1;
    put_le16(b, 2, f.screen_height);
    b[4] = std::uint8_t((f.style & 0xf) | flag(f.follow_recoil, 4) | flag(f.center_dot, 6) |
                        flag(f.t_style, 7));
    b[5] = f.red;
    b[6] = f.green;
    b[7] = f.blue;
    b[8] = f.alpha;
    b[9] = f.outline_red;
    b[10] = f.outline_green;
    b[11] = f.outline_blue;
    b[12] = f.outline_alpha;
    b[13] = f.thickness;
    b[14] = f.outline_mode;
    // The signed gap is stored as its two's complement byte: a gap of -3 becomes 253, which cs2_v1
    // casts back to -3.
    b[15] = std::uint8_t(f.gap);
    b[16] = f.length;
    b[17] = f.dynamic_spread_limit;
    put_le32(b, 18,
             field(f.split_distance, 0, 7) | field(f.inner_split_alpha, 7, 7) |
                 field(f.outer_split_alpha, 14, 7) | field(f.split_size_ratio, 21, 7) |
                 field(f.scope_dot_use_crosshair_color, 28, 1));
    b[22] = f.scope_dot_scale;
    return b;
}

// version is -1 when the bytes are too few to hold a version byte.
Read<CsCrosshair> unknown_version(const char* container, int version) {
    return Read<CsCrosshair>::refused(std::string("The code is of a version this program does "
                                                  "not know (") +
                                      container + " code, version " + std::to_string(version) +
                                      "): it may come from a newer game.");
}

Read<CsCrosshair> unknown_style(int style) {
    return Read<CsCrosshair>::refused("The code names a crosshair style (" + std::to_string(style) +
                                      ") that its version of the game does not have.");
}

Read<CsCrosshair> unknown_outline(int mode) {
    return Read<CsCrosshair>::refused("The code names an outline (" + std::to_string(mode) +
                                      ") that the game does not have.");
}

}  // namespace

// The byte count is checked before any field is read, so the readers may index up to byte 17 or 31
// unchecked. The checksum is not checked here; read_cs_code reaches this only after
// decode_share_code has checked it.
Read<CsCrosshair> crosshair_fields(const ShareBytes& code) {
    const Bytes& b = code.bytes;
    const int version = b.size() > 1 ? b[1] : -1;
    if (code.container == Container::cs2) {
        if (b.size() != cs2_bytes || version != 1) return unknown_version("CS2", version);
        const Cs2V1 f = cs2_v1(b);
        // style is four bits, so values 10 to 15 can occur and are refused; outline_mode is a
        // whole byte, so anything past 2 is refused.
        if (f.style > cs2_v1_last_style) return unknown_style(f.style);
        if (f.outline_mode > 2) return unknown_outline(f.outline_mode);
        return CsCrosshair(f);
    }
    // A legacy code must be 18 bytes whatever its version; a wrong size is reported with the
    // version found in byte 1.
    if (b.size() != legacy_bytes) return unknown_version("CS:GO", version);
    // Version 1 needs no style or outline check: its style has three bits, so it cannot exceed 7,
    // and it has no outline mode.
    if (version == 1) return CsCrosshair(legacy_v1(b));
    if (version != 3 && version != 4) return unknown_version("CS:GO", version);
    const LegacyV3 f = legacy_v3(b);
    // The four-bit style can reach 15; version 3 allows up to 7 and version 4 up to 8.
    if (f.style > (version == 3 ? legacy_v3_last_style : legacy_v4_last_style))
        return unknown_style(f.style);
    // Only version 4 can carry 3 here, with both outline bits set; version 3 always reads 0.
    if (f.outline_mode > 2) return unknown_outline(f.outline_mode);
    return CsCrosshair(f);
}

Read<CsCrosshair> read_cs_code(std::string_view text) {
    const Read<ShareBytes> bytes = decode_share_code(text);
    // The decoder's refusal text passes through unchanged, retyped for CsCrosshair.
    if (!bytes) return bytes.as<CsCrosshair>();
    return crosshair_fields(bytes.value());
}

ShareBytes crosshair_bytes(const CsCrosshair& fields) {
    ShareBytes out;
    // Cs2V1 goes to the 32-byte form, and both legacy structs go to the 18-byte one.
    out.container = std::holds_alternative<Cs2V1>(fields) ? Container::cs2 : Container::legacy;
    out.bytes = std::visit([](const auto& f) { return bytes_of(f); }, fields);
    // Byte 0, left zero by bytes_of, becomes the sum of bytes 1 onward modulo 256.
    out.bytes[0] = checksum(out.bytes);
    return out;
}

std::string cs_code(const CsCrosshair& fields) {
    ShareBytes b = crosshair_bytes(fields);
    // encode_share_code pads to the container's size and computes byte 0 again, so the code agrees
    // with crosshair_bytes.
    return encode_share_code(b.container, std::move(b.bytes));
}

}  // namespace trelvo::codes
