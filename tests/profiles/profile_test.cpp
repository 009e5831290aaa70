/*
 * Tests the conversion between a profile record (JSON) and the live state in both directions. It
 * covers the default profile, round trips that keep keybind order and null binds, repeated slot
 * names and unknown members, and pictures stored as base64 text. It also checks the exact refusal
 * messages for malformed records and the colour-string check. The helpers live_of and written_back
 * report a failed conversion as a non-fatal failure and return an empty value, so the test goes on
 * and fails on a later comparison instead of stopping.
 */
#include "profiles/profile.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "base/json_text.h"
#include "pictures/image_codec.h"
#include "profiles_test_support.h"

namespace trelvo {
namespace {

using Binds = OrderedMap<SlotNumber, std::optional<KeyName>>;

// Adds the entries with set in the order given, so an expected map also fixes the order the
// comparison checks.
Binds binds_of(std::initializer_list<std::pair<SlotNumber, std::optional<KeyName>>> entries) {
    Binds binds;
    for (const auto& [slot, key] : entries) binds.set(slot, key);
    return binds;
}

// On a refused record this returns a default LiveState, so the test's later expectations also fail
// rather than value() being read from an error.
LiveState live_of(const char* record_text) {
    Result<LiveState> live = live_state_from_record(Json::parse(record_text));
    EXPECT_TRUE(live) << qPrintable(live.error());
    return live ? live.value() : LiveState{};
}

// Returns an empty string when the write-back is refused, and an empty string can never equal an
// expected record.
std::string written_back(const LiveState& live) {
    Result<Profile> record = record_from_live_state(live);
    EXPECT_TRUE(record) << qPrintable(record.error());
    return record ? to_json_text(record.value()) : std::string();
}

TEST(DefaultProfile, RecordHasTheFourMembersInOrder) {
    // The expected text fixes both the member order (active_slots, keybinds, color, images) and
    // the ", " and ": " spacing that to_json_text writes.
    EXPECT_EQ(to_json_text(default_profile()),
              R"({"active_slots": [1, 2, 3, 4, 5, 6], "keybinds": {"1": "1", "2": "2", "3": "3", )"
              R"("4": "4", "5": "5", "6": "6"}, "color": "#00FF00", "images": {}})");
    EXPECT_EQ(test::names_of(builtin_profile_table()), QStringList{"Default"});
}

TEST(DefaultProfile, LiveStateAndBackGivesTheSameRecord) {
    const Result<LiveState> live = live_state_from_record(default_profile());
    ASSERT_TRUE(live) << qPrintable(live.error());
    EXPECT_EQ(live.value().active_slots, (std::vector<SlotNumber>{1, 2, 3, 4, 5, 6}));
    EXPECT_EQ(live.value().keybinds,
              binds_of({{1, "1"}, {2, "2"}, {3, "3"}, {4, "4"}, {5, "5"}, {6, "6"}}));
    EXPECT_EQ(live.value().color, "#00FF00");
    EXPECT_TRUE(live.value().custom_raw_images.empty());
    EXPECT_TRUE(live.value().custom_photos.empty());
    // Relies on Profile equality, so the round trip must reproduce the record as a whole and not
    // only the fields checked above.
    EXPECT_EQ(record_from_live_state(live.value()).value(), default_profile());
}

// Records in the form a write-back produces, so reading and writing again gives the same text.
TEST(RecordConversion, KeybindOrderIsKeptBothWays) {
    // Keybinds list slot 7 before slot 6 while active_slots has 6 before 7, so the map keeps the
    // record's order, not numeric order; the written text must match byte for byte.
    const char* record = R"({"active_slots": [6, 7], "keybinds": {"7": "q", "6": "e"}, )"
                         R"("color": "#123abc", "images": {}})";
    const LiveState live = live_of(record);
    EXPECT_EQ(live.keybinds, binds_of({{7, "q"}, {6, "e"}}));
    EXPECT_EQ(written_back(live), record);
}

TEST(RecordConversion, NullBindIsNoBindAndNullAgain) {
    const char* record = R"({"active_slots": [1, 2], "keybinds": {"1": null, "2": "f1"}, )"
                         R"("color": "#00FF00", "images": {}})";
    const LiveState live = live_of(record);
    EXPECT_EQ(live.keybinds, binds_of({{1, std::nullopt}, {2, "f1"}}));
    EXPECT_EQ(written_back(live), record);
}

// "6" and "06" are the same slot: the later value wins, in the place of the first.
TEST(RecordConversion, SameSlotWrittenTwiceTakesTheLaterValueInTheFirstPlace) {
    // "06" reads as slot 6, so the map ends with 6 mapped to "c" in first place and 7 mapped to
    // "b" second.
    const LiveState live = live_of(R"({"active_slots": [6], "keybinds": {"6": "a", "7": "b", )"
                                   R"("06": "c"}, "color": "#00FF00", "images": {}})");
    EXPECT_EQ(live.keybinds, binds_of({{6, "c"}, {7, "b"}}));
}

TEST(RecordConversion, UnknownMembersAreIgnoredAndNotWrittenBack) {
    // Members come in a shuffled order with an extra "note". The written record drops "note",
    // restores the fixed order and keeps the lower-case colour as it was. Slots 0 and -4 pass, so
    // a slot needs only to be an int32.
    const LiveState live = live_of(R"({"note": "x", "color": "#00ff00", "images": {}, )"
                                   R"("keybinds": {}, "active_slots": [0, -4]})");
    EXPECT_EQ(live.active_slots, (std::vector<SlotNumber>{0, -4}));
    EXPECT_EQ(written_back(live),
              R"({"active_slots": [0, -4], "keybinds": {}, "color": "#00ff00", "images": {}})");
}

TEST(RecordConversion, ImagesGiveTheSamePixelsAndADisplayImageEach) {
    LiveState live;
    live.custom_raw_images.set(7, test::pattern_image({200, 200}));
    // The mirrored copy gives slot 6 different pixels from slot 7, so a mix-up between slots would
    // show.
    live.custom_raw_images.set(6, test::pattern_image({200, 200}).mirrored());
    const Result<Profile> record = record_from_live_state(live);
    ASSERT_TRUE(record) << qPrintable(record.error());
    const Result<LiveState> back = live_state_from_record(record.value());
    ASSERT_TRUE(back) << qPrintable(back.error());
    ASSERT_EQ(back.value().custom_raw_images.size(), 2u);
    ASSERT_EQ(back.value().custom_photos.size(), 2u);
    for (const SlotNumber slot : {7, 6}) {
        const QImage& raw = *back.value().custom_raw_images.find(slot);
        const QImage& photo = *back.value().custom_photos.find(slot);
        const QImage& original = *live.custom_raw_images.find(slot);
        // The decoded format may differ from the original's, so the raw image is converted before
        // the pixels are compared.
        EXPECT_EQ(raw.convertToFormat(original.format()), original) << "slot " << slot;
        EXPECT_EQ(photo.format(), QImage::Format_ARGB32_Premultiplied);
        // The display image must be exactly what make_display_image derives from the decoded raw
        // image.
        EXPECT_EQ(photo, make_display_image(raw));
    }
    // Slot 7 was set first, so it must still come first after the round trip.
    EXPECT_EQ(back.value().custom_raw_images.begin()->first, 7);
}

TEST(RecordConversion, PalettePictureIsWrittenBackAtItsOwnSizeAndFormat) {
    // The source is a 37 by 90 palette image; whether the text is kept or encoded anew, the
    // written picture must still decode at that size as Format_Indexed8.
    const std::string text = encode_image(test::palette_image({37, 90})).value().toStdString();
    Json record = default_profile().json();
    record["images"]["6"] = text;
    const Result<LiveState> live = live_state_from_record(record);
    ASSERT_TRUE(live) << qPrintable(live.error());
    const Result<Profile> back = record_from_live_state(live.value());
    ASSERT_TRUE(back) << qPrintable(back.error());
    const Result<QImage> image =
        decode_image(QString::fromStdString(back.value().json()["images"]["6"]));
    ASSERT_TRUE(image) << qPrintable(image.error());
    EXPECT_EQ(image.value().size(), QSize(37, 90));
    EXPECT_EQ(image.value().format(), QImage::Format_Indexed8);
}

// PNG bytes that encoding would not give again: an extra private chunk before the end.
std::string png_with_private_chunk() {
    QByteArray png =
        QByteArray::fromBase64(encode_image(test::pattern_image({5, 3})).value().toLatin1());
    // In a PNG file the last 12 bytes are the IEND chunk (length, type, CRC), so inserting there
    // puts the extra chunk just before the end.
    png.insert(png.size() - 12, test::png_chunk("prVt", "kept"));
    return png.toBase64().toStdString();
}

struct KeptTextCase {
    const char* name;
    std::string text;  // the picture's text in the record
    bool kept;         // written back as it is, or encoded anew
};

// Lets gtest show a case by its name instead of dumping the struct and its long text.
void PrintTo(const KeptTextCase& c, std::ostream* os) { *os << c.name; }

class PictureText : public testing::TestWithParam<KeptTextCase> {};

TEST_P(PictureText, IsWrittenBackAsReadOnlyWhenItIsPlainBase64Png) {
    const KeptTextCase& c = GetParam();
    Json record = default_profile().json();
    record["images"]["6"] = c.text;
    // The record goes through text and back, as a record read from a file would.
    LiveState live = live_of(to_json_text(Profile(record)).c_str());
    const std::string back = Profile(Json::parse(written_back(live))).json()["images"]["6"];
    // The text must come back unchanged exactly when the case says it is kept.
    EXPECT_EQ(back == c.text, c.kept);
    // Whatever was kept, the pixels are the same either way.
    const Result<QImage> again = decode_image(QString::fromStdString(back));
    ASSERT_TRUE(again) << qPrintable(again.error());
    // Kept and newly encoded text may decode to different formats, so both sides are brought to
    // ARGB32 before comparing.
    EXPECT_EQ(again.value().convertToFormat(QImage::Format_ARGB32),
              live.custom_raw_images.find(6)->convertToFormat(QImage::Format_ARGB32));

    // A picture replaced in the live state (by the studio) takes its text with it.
    live.custom_raw_images.set(6, test::pattern_image({2, 2}));
    // Erasing the stored text for slot 6 makes the write-back encode the new 2 by 2 picture
    // instead of writing the old text again.
    live.custom_image_text.erase(6);
    const std::string replaced = Profile(Json::parse(written_back(live))).json()["images"]["6"];
    EXPECT_EQ(decode_image(QString::fromStdString(replaced)).value().size(), QSize(2, 2));
}

// The plain-base64 PNG is kept even though encoding would not reproduce it. The same text with a
// line break at offset 8 is not plain base64, so it is encoded anew, and so are the non-PNG
// picture bytes. The explicit size of 43 is needed because the bytes contain NULs, which would
// otherwise end the string early.
INSTANTIATE_TEST_SUITE_P(
    Records, PictureText,
    testing::Values(
        KeptTextCase{"png_not_as_encoding_gives_it", png_with_private_chunk(), true},
        KeptTextCase{"png_with_a_line_break", png_with_private_chunk().insert(8, "\n"), false},
        KeptTextCase{"gif",
                     QByteArray("GIF89a\x01\0\x01\0\x80\0\0\0\0\0\xff\xff\xff!\xf9\x04\x01\0\0\0\0,"
                                "\0\0\0\0\x01\0\x01\0\0\x02\x02D\x01\0;",
                                43)
                         .toBase64()
                         .toStdString(),
                     false}),
    [](const auto& info) { return std::string(info.param.name); });

// The empty QImage in slot 8 cannot be encoded, so the whole write-back is refused even though
// slot 6 is fine. On write-back the slot is named unquoted ("8"), while read errors quote it.
TEST(RecordConversion, ImageThatCannotBeEncodedFailsTheWriteBack) {
    LiveState live;
    live.custom_raw_images.set(6, test::pattern_image({4, 4}));
    live.custom_raw_images.set(8, QImage());
    const Result<Profile> record = record_from_live_state(live);
    ASSERT_FALSE(record);
    EXPECT_TRUE(record.error().startsWith("images: 8: ")) << qPrintable(record.error());
}

struct RecordCase {
    const char* name;
    std::string record;
    // When this is null the record must be accepted.
    const char* error;  // none: accepted
};

void PrintTo(const RecordCase& c, std::ostream* os) { *os << c.name; }

// Replaces one member of the default record with a parsed value; the value must be valid JSON
// text, because nlohmann's parse throws on anything else.
std::string record_with(const char* member, const std::string& value) {
    Json record = default_profile().json();
    record[member] = Json::parse(value);
    return to_json_text(record);
}

std::string record_without(const char* member) {
    Json record = default_profile().json();
    record.erase(member);
    return to_json_text(record);
}

class RecordValidation : public testing::TestWithParam<RecordCase> {};

// With no expected message the record must pass; otherwise the message must match the whole text,
// not just a prefix.
TEST_P(RecordValidation, RefusesWithAMessageNamingTheFault) {
    const Result<LiveState> live = live_state_from_record(Json::parse(GetParam().record));
    if (!GetParam().error) {
        EXPECT_TRUE(live) << qPrintable(live.error());
    } else {
        ASSERT_FALSE(live);
        EXPECT_EQ(live.error().toStdString(), GetParam().error);
    }
}

// A slot must be a JSON integer within int32, so 2.0 and a value one past either int32 end are
// refused. A keybind or image name must be decimal digits with an optional leading minus and may
// have leading zeros ("007", "-3"). It may not have a plus, a space, an exponent, be empty or be a
// lone minus. The offending value is echoed as JSON, which is why text shows in quotes and 65280
// without.
INSTANTIATE_TEST_SUITE_P(
    Table, RecordValidation,
    testing::Values(
        RecordCase{"not_object", "[1, 2]", "The profile is not a JSON object"},
        RecordCase{"missing_active_slots", record_without("active_slots"), "active_slots: missing"},
        RecordCase{"missing_keybinds", record_without("keybinds"), "keybinds: missing"},
        RecordCase{"missing_color", record_without("color"), "color: missing"},
        RecordCase{"missing_images", record_without("images"), "images: missing"},
        RecordCase{"slots_not_array", record_with("active_slots", R"("1,2")"),
                   "active_slots: not an array"},
        RecordCase{"slot_float", record_with("active_slots", "[1, 2.0]"),
                   "active_slots: 2.0 is not a slot number"},
        RecordCase{"slot_bool", record_with("active_slots", "[true]"),
                   "active_slots: true is not a slot number"},
        RecordCase{"slot_above_int32", record_with("active_slots", "[2147483648]"),
                   "active_slots: 2147483648 is not a slot number"},
        RecordCase{"slot_below_int32", record_with("active_slots", "[-2147483649]"),
                   "active_slots: -2147483649 is not a slot number"},
        RecordCase{"slot_text", record_with("active_slots", R"(["6"])"),
                   R"(active_slots: "6" is not a slot number)"},
        RecordCase{"slots_int32_edges", record_with("active_slots", "[-2147483648, 0, 2147483647]"),
                   nullptr},
        RecordCase{"binds_not_object", record_with("keybinds", "[]"), "keybinds: not an object"},
        RecordCase{"bind_name_letters", record_with("keybinds", R"({"x": "a"})"),
                   R"(keybinds: "x" is not a slot number)"},
        RecordCase{"bind_name_exponent", record_with("keybinds", R"({"1e3": "a"})"),
                   R"(keybinds: "1e3" is not a slot number)"},
        RecordCase{"bind_name_space", record_with("keybinds", R"({" 6": "a"})"),
                   R"(keybinds: " 6" is not a slot number)"},
        RecordCase{"bind_name_plus", record_with("keybinds", R"({"+6": "a"})"),
                   R"(keybinds: "+6" is not a slot number)"},
        RecordCase{"bind_name_empty", record_with("keybinds", R"({"": "a"})"),
                   R"(keybinds: "" is not a slot number)"},
        RecordCase{"bind_name_minus_only", record_with("keybinds", R"({"-": "a"})"),
                   R"(keybinds: "-" is not a slot number)"},
        RecordCase{"bind_name_above_int32", record_with("keybinds", R"({"2147483648": "a"})"),
                   R"(keybinds: "2147483648" is not a slot number)"},
        RecordCase{"bind_names_signed_padded",
                   record_with("keybinds", R"({"-3": "a", "007": null})"), nullptr},
        RecordCase{"bind_value_number", record_with("keybinds", R"({"1": 1})"),
                   R"(keybinds: the bind of "1" is neither text nor null)"},
        RecordCase{"colour_short", record_with("color", R"("#00FF0")"),
                   R"(color: "#00FF0" is not a colour)"},
        RecordCase{"colour_no_hash", record_with("color", R"("00FF00")"),
                   R"(color: "00FF00" is not a colour)"},
        RecordCase{"colour_not_hex", record_with("color", R"("#GG0000")"),
                   R"(color: "#GG0000" is not a colour)"},
        RecordCase{"colour_number", record_with("color", "65280"), "color: 65280 is not a colour"},
        RecordCase{"colour_lower_case", record_with("color", R"("#abcdef")"), nullptr},
        RecordCase{"images_not_object", record_with("images", "[]"), "images: not an object"},
        RecordCase{"image_name_letters", record_with("images", R"({"six": ""})"),
                   R"(images: "six" is not a slot number)"},
        RecordCase{"image_not_text", record_with("images", R"({"6": null})"),
                   R"(images: the image of "6" is not text)"},
        RecordCase{"image_bad_padding", record_with("images", R"({"6": "QQ="})"),
                   R"(images: "6": Incorrect Base64 padding)"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(RecordImageValidation, ImageThatIsNoPictureIsRefused) {
    Json record = default_profile().json();
    // The text is valid base64 but does not decode to a picture, so only the quoted slot prefix is
    // checked and the rest of the message is left to the decoder.
    record["images"]["6"] = test::base64_of("not a picture").toStdString();
    const Result<LiveState> live = live_state_from_record(record);
    ASSERT_FALSE(live);
    EXPECT_TRUE(live.error().startsWith(R"(images: "6": )")) << qPrintable(live.error());
}

TEST(ColourString, AcceptsHashAndSixHexDigitsOfEitherCase) {
    // A colour is exactly '#' followed by six hex digits of either case; "#00FF000" is refused for
    // length and "##00FF0" for its second '#'.
    for (const char* good : {"#00FF00", "#abcdef", "#A1b2C3", "#000000"}) {
        EXPECT_TRUE(is_colour_string(good)) << good;
    }
    for (const char* bad :
         {"", "#", "00FF00", "#00FF0", "#00FF000", "#GG0000", "#00 FF0", "##00FF0"}) {
        EXPECT_FALSE(is_colour_string(bad)) << bad;
    }
}

}  // namespace
}  // namespace trelvo
