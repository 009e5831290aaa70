/*
 * Checks the share-code layer: decode_share_code and encode_share_code between code text and
 * checksummed bytes, crosshair_fields and crosshair_bytes between bytes and the field struct of
 * each version, and read_cs_code and cs_code across both. Known codes pin every step at once, text
 * to bytes to fields and back to the identical text. Refused codes are matched by a fragment of
 * their error. A sweep sets each byte position to sixteen values in turn to show that whatever
 * fields an array reads as are written back unchanged.
 */
#include "codes/share_code.h"

#include <gtest/gtest.h>

#include "codes/cs_crosshair.h"

namespace trelvo::codes {
namespace {

using Bytes = std::vector<std::uint8_t>;

/// A code, its bytes as the documented layout places each field, and the fields.
struct Known {
    const char* what;
    const char* code;
    Bytes bytes;  // checksum included
    // The expected alternative: LegacyV1, LegacyV3 (which holds both legacy-v3 and legacy-v4, told
    // apart by version) or Cs2V1.
    CsCrosshair fields;
};

// In the legacy-v3 row the bit field is 7 + 2560 + 16384 + 2293760 + 16777216 = 0x01234A07, held
// low byte first as 0x07, 0x4a, 0x23, 0x01; its fields reappear below as split_distance 7, inner
// 20, outer 4, ratio 35, thickness 2.
const Known known_codes[] = {
    // csgo-sharecode's README example.
    {"legacy-v1",
     "CSGO-WsnnD-eHaMw-QNDf9-oxuDh-ydOUD",
     {0x7b, 1, 0xea, 2, 50, 250, 50, 200, 0x83, 30, 0x09, 0xaa, 6, 0x64, 100, 0, 0, 0},
     LegacyV1{.gap = -22,
              .outline = 2,
              .red = 50,
              .green = 250,
              .blue = 50,
              .alpha = 200,
              .split_distance = 3,
              .follow_recoil = true,
              .fixed_gap = 30,
              .color = 1,
              .outline_enabled = true,
              .inner_split_alpha = 0,
              .outer_split_alpha = 10,
              .split_size_ratio = 10,
              .thickness = 6,
              .style = 2,
              .center_dot = false,
              .deployed_weapon_gap = true,
              .alpha_enabled = true,
              .t_style = false,
              .length = 100}},
    // Built from the layout: style 4, outline and dot flags, bit field 7 | 20 << 7 | 4 << 12 |
    // 35 << 16 | 2 << 23, height 1080.
    {"legacy-v3",
     "CSGO-4btMH-eGsna-rHGSX-N3C3p-RDzsP",
     {0, 3, 0x64, 0, 255, 255, 200, 3, 9, 0, 0x07, 0x4a, 0x23, 0x01, 0x38, 0x04, 0, 0},
     LegacyV3{.version = 3,
              .style = 4,
              .outline_enabled = true,
              .center_dot = true,
              .red = 0,
              .green = 255,
              .blue = 255,
              .alpha = 200,
              .gap = 3,
              .length = 9,
              .split_distance = 7,
              .inner_split_alpha = 20,
              .outer_split_alpha = 4,
              .split_size_ratio = 35,
              .thickness = 2,
              .screen_height = 1080}},
    // Static Square, follow recoil; thickness 3 and half outline (2 << 28) in the bit field.
    {"legacy-v4",
     "CSGO-ei4M7-KaxGJ-9PYoO-DRfrA-EU2HL",
     {0, 4, 0x18, 255, 255, 0, 255, 2, 6, 0, 0x03, 0x05, 0xb2, 0x21, 0xa0, 0x05, 0, 0},
     LegacyV3{.version = 4,
              .style = 8,
              .follow_recoil = true,
              .red = 255,
              .green = 255,
              .blue = 0,
              .alpha = 255,
              .gap = 2,
              .length = 6,
              .split_distance = 3,
              .inner_split_alpha = 10,
              .outer_split_alpha = 0,
              .split_size_ratio = 50,
              .thickness = 3,
              .outline_mode = 2,
              .screen_height = 1440}},
    // The layout document's own example.
    {"cs2-v1 example",
     "CSvbPubOq37zTGqtsPTP5QTrp5CB4xFXiKRLfzJsm49ZRe",
     {206, 1,   0, 3,   66, 255, 0,  0, 255, 0, 0, 0, 255, 1, 0, 0,
      5,   181, 3, 114, 1,  0,   90, 0, 0,   0, 0, 0, 0,   0, 0, 0},
     Cs2V1{.screen_height = 768,
           .style = 2,
           .center_dot = true,
           .red = 255,
           .green = 0,
           .blue = 0,
           .alpha = 255,
           .outline_alpha = 255,
           .thickness = 1,
           .outline_mode = 0,
           .gap = 0,
           .length = 5,
           .dynamic_spread_limit = 181,
           .split_distance = 3,
           .inner_split_alpha = 100,
           .outer_split_alpha = 5,
           .split_size_ratio = 0,
           .scope_dot_scale = 90}},
    // A negative gap (0xfd), T style, outline mode full, scope dot in the crosshair's colour.
    {"cs2-v1 negative gap",
     "CS6zisRTJCDjTtCc3EOh4KSzc6yz3iMJEt5QQcCE94E2ze",
     {0, 1, 0x38, 0x04, 0x84, 0,    255, 0, 255, 0, 0, 0, 255, 2, 1, 0xfd,
      8, 0, 0x07, 0x32, 0x65, 0x14, 90,  0, 0,   0, 0, 0, 0,   0, 0, 0},
     Cs2V1{.screen_height = 1080,
           .style = 4,
           .t_style = true,
           .red = 0,
           .green = 255,
           .blue = 0,
           .alpha = 255,
           .outline_alpha = 255,
           .thickness = 2,
           .outline_mode = 1,
           .gap = -3,
           .length = 8,
           .split_distance = 7,
           .inner_split_alpha = 100,
           .outer_split_alpha = 20,
           .split_size_ratio = 35,
           .scope_dot_use_crosshair_color = true,
           .scope_dot_scale = 90}},
};

class KnownCodes : public testing::TestWithParam<Known> {};

TEST_P(KnownCodes, DecodeToTheirBytesAndFieldsAndEncodeBackToTheSameText) {
    const Known& k = GetParam();
    Bytes bytes = k.bytes;
    // Byte 0 of the expected array is set to checksum() over the row, and the decoder must produce
    // that value.
    bytes[0] = checksum(bytes);
    const Read<ShareBytes> decoded = decode_share_code(k.code);
    ASSERT_TRUE(decoded) << decoded.error();
    EXPECT_EQ(decoded.value().bytes, bytes);
    const Read<CsCrosshair> fields = read_cs_code(k.code);
    ASSERT_TRUE(fields) << fields.error();
    // Compared inside EXPECT_TRUE, so a mismatch reports only false, not the fields.
    EXPECT_TRUE(fields.value() == k.fields);
    // Encoding must give back the exact text, dashes and letter case included, not just an
    // equivalent code.
    EXPECT_EQ(cs_code(k.fields), k.code);
    EXPECT_EQ(crosshair_bytes(k.fields).bytes, bytes);
}

// gtest names may hold only letters, digits and underscores, so each other character becomes '_',
// e.g. "cs2-v1 negative gap" → "cs2_v1_negative_gap"; the cast keeps isalnum defined for negative
// char values.
INSTANTIATE_TEST_SUITE_P(Codes, KnownCodes, testing::ValuesIn(known_codes), [](const auto& info) {
    std::string name = info.param.what;
    for (char& c : name)
        if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
    return name;
});

TEST(ShareCode, TheLegacyFormReadsWithOrWithoutDashesAndAroundSpaces) {
    const Read<ShareBytes> dashed = decode_share_code("CSGO-WsnnD-eHaMw-QNDf9-oxuDh-ydOUD");
    // Leading spaces and a trailing newline are dropped and the dashes are optional; a space
    // inside the code is refused all the same.
    const Read<ShareBytes> bare = decode_share_code("  CSGOWsnnDeHaMwQNDf9oxuDhydOUD\n");
    ASSERT_TRUE(dashed && bare);
    EXPECT_EQ(dashed.value().bytes, bare.value().bytes);
}

// A code that read_cs_code must refuse, and a fragment its error message must contain.
struct Refused {
    const char* what;
    std::string code;
    const char* says;
};

// A dash out of place is refused as a wrong length rather than as a bad character, while a space
// inside the code counts as a bad character.
const Refused refused_codes[] = {
    {"checksum", "CSGO-WsnnD-eHaMw-QNDf9-oxuDh-ydOUE", "checksum is wrong"},
    {"cs2 checksum", "CSvbPubOq37zTGqtsPTP5QTrp5CB4xFXiKRLfzJsm49ZRf", "checksum is wrong"},
    {"digit zero", "CSGO-WsnnD-eHaMw-QNDf9-oxuDh-ydOU0", "character that no crosshair code uses"},
    {"capital I", "CSvbPubOq37zTGqtsPTP5QTrp5CB4xFXiKRLfzJsm49ZRI",
     "character that no crosshair code uses: \"I\""},
    {"space inside", "CSGO-WsnnD-eHaMw QNDf9-oxuDh-ydOUD", "character that no crosshair code uses"},
    {"legacy-v2", "CSGO-EwfiT-zwSCb-Sfuhp-nEVto-isMHA", "a version this program does not know"},
    {"legacy-v5", "CSGO-Lcz5S-mARkn-uTYXq-kM3zJ-6xATA", "a version this program does not know"},
    {"cs2-v2", "CSHXymGKjhDGidtpOv6bsYeD7qnPQkVjvv3Anx6qT7aQRA",
     "a version this program does not know"},
    {"legacy short", "CSGO-WsnnD-eHaMw-QNDf9-oxuDh-ydOU", "wrong length"},
    {"legacy long", "CSGO-WsnnD-eHaMw-QNDf9-oxuDh-ydOUDA", "wrong length"},
    {"legacy dash misplaced", "CSGO-WsnnDe-HaMw-QNDf9-oxuDh-ydOUD", "wrong length"},
    {"cs2 short", "CSvbPubOq37zTGqtsPTP5QTrp5CB4xFXiKRLfzJsm49ZR", "wrong length"},
    {"too large", "CSGO-99999-99999-99999-99999-99999", "larger number"},
    {"not a code", "hello", "not a crosshair code"},
    {"empty", "", "not a crosshair code"},
};

class RefusedCodes : public testing::TestWithParam<Refused> {};

TEST_P(RefusedCodes, AreRefusedWithTheirReason) {
    const Refused& r = GetParam();
    const Read<CsCrosshair> read = read_cs_code(r.code);
    ASSERT_FALSE(read) << r.what;
    // Matched by substring so the message may add detail, such as the quoted character in the
    // capital-I row.
    EXPECT_NE(read.error().find(r.says), std::string::npos) << read.error();
}

INSTANTIATE_TEST_SUITE_P(Codes, RefusedCodes, testing::ValuesIn(refused_codes),
                         [](const auto& info) {
                             std::string name = info.param.what;
                             for (char& c : name)
                                 if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
                             return name;
                         });

TEST(ShareCode, AStyleOrOutlineTheVersionDoesNotHaveIsRefused) {
    // Style 9 came with cs2-v1; legacy-v4 stops at 8. Outline mode 3 exists nowhere.
    Cs2V1 outline3{.outline_mode = 3};
    LegacyV3 v4_style9{.version = 4, .style = 9};
    LegacyV3 v3_style8{.version = 3, .style = 8};
    for (const CsCrosshair& fields :
         {CsCrosshair(outline3), CsCrosshair(v4_style9), CsCrosshair(v3_style8)}) {
        // cs_code writes a code for these fields; it is the read of that code that must fail.
        const Read<CsCrosshair> read = read_cs_code(cs_code(fields));
        EXPECT_FALSE(read);
    }
    LegacyV3 v4_style8{.version = 4, .style = 8};
    // Style 8 under version 4 is the boundary that must still read.
    EXPECT_TRUE(read_cs_code(cs_code(CsCrosshair(v4_style8))));
}

TEST(ShareCode, EveryByteValueOfEveryFieldSurvivesARoundTrip) {
    // Each byte position set to each value in turn (the checksum excepted): the fields read
    // from the code write the same bytes again, wherever a position holds a field.
    for (const Container container : {Container::legacy, Container::cs2}) {
        // n is the container's byte count, checksum included; position 0 holds the checksum and 1
        // the version, so the sweep starts at 2.
        const std::size_t n = container == Container::legacy ? legacy_bytes : cs2_bytes;
        for (std::size_t at = 2; at < n; ++at)
            for (int v = 0; v < 256; v += 17) {
                Bytes b(n, 0);
                // A version the reader knows (4 for legacy, 1 for cs2), so the swept byte is read
                // as a field of that version.
                b[1] = container == Container::legacy ? 4 : 1;
                b[at] = std::uint8_t(v);
                // b goes in with byte 0 at zero, yet the code carries checksum(b) there, which the
                // comparison below checks.
                const std::string code = encode_share_code(container, b);
                const Read<ShareBytes> bytes = decode_share_code(code);
                ASSERT_TRUE(bytes) << code;
                b[0] = checksum(b);
                EXPECT_EQ(bytes.value().bytes, b);
                const Read<CsCrosshair> fields = crosshair_fields(bytes.value());
                // A refused array is skipped, not failed: the round trip is asserted only for
                // arrays that read as fields.
                if (!fields) continue;  // a style or outline the version lacks
                const Read<CsCrosshair> again = read_cs_code(cs_code(fields.value()));
                ASSERT_TRUE(again);
                // A mismatch prints the code whose bytes were swept.
                EXPECT_TRUE(again.value() == fields.value()) << code;
            }
    }
}

}  // namespace
}  // namespace trelvo::codes
