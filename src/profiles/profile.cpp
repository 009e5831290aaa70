/*
 * Validates a profile record and turns it into the live state, and builds a new record back from a
 * live state. live_state_from_record extracts the four known members from the record's text,
 * refusing any nested deeper than two levels before nlohmann parses them, then hands each to a
 * reader that checks its shape and converts it; the first failure is returned with the member's
 * name. Pictures are decoded under a pixel budget, and the Base64 text of a picture that is
 * already canonical PNG is kept, so record_from_live_state writes it back unchanged instead of
 * encoding it again.
 */
#include "profiles/profile.h"

#include <algorithm>
#include <charconv>
#include <limits>
#include <nlohmann/json.hpp>
#include <string>

#include "base/json_scan.h"
#include "base/json_text.h"
#include "pictures/image_codec.h"

namespace trelvo {
namespace {

// Each reader validates one member and converts it; a Failure names the member at fault.

Failure member_failure(const char* member, const QString& what) {
    return Failure{QStringLiteral("%1: %2").arg(QLatin1String(member), what)};
}

// Dumped through nlohmann, so a member name appears in a message as a JSON string with its quotes
// and escapes, e.g. 6x shown as "6x".
QString quoted(const std::string& text) { return QString::fromStdString(Json(text).dump()); }

Failure not_a_slot(const char* member, const QString& shown) {
    return member_failure(member, shown + " is not a slot number");
}

bool in_int_range(long long n) {
    return n >= std::numeric_limits<SlotNumber>::min() &&
           n <= std::numeric_limits<SlotNumber>::max();
}

// JSON integers only: booleans and floats are refused, as are numbers outside 32 bits.
std::optional<SlotNumber> slot_from_value(const Json& value) {
    // Parsed non-negative integers are held as unsigned, so only the upper bound needs checking;
    // 4294967296 is refused rather than wrapped.
    if (value.is_number_unsigned()) {
        const auto n = value.get<std::uint64_t>();
        if (n <= std::uint64_t(std::numeric_limits<SlotNumber>::max())) return SlotNumber(n);
        return std::nullopt;
    }
    // False for floats and booleans, so 6.0 and true are refused here.
    if (!value.is_number_integer()) return std::nullopt;
    const auto n = value.get<std::int64_t>();
    return in_int_range(n) ? std::optional<SlotNumber>(SlotNumber(n)) : std::nullopt;
}

// A member name such as "6", "06" or "-1": an optional minus and ASCII digits, in 32 bits.
// from_chars takes exactly that form: no space, no plus sign, no exponent.
std::optional<SlotNumber> slot_from_name(const std::string& name) {
    const char* last = name.data() + name.size();
    long long n = 0;
    // Example: "06" gives 6 and "-1" gives -1; "6 " stops before the space, so end differs from
    // last; "+6" fails in from_chars; "99999999999" parses but fails in_int_range.
    const auto [end, error] = std::from_chars(name.data(), last, n);
    if (error != std::errc() || end != last || !in_int_range(n)) return std::nullopt;
    return SlotNumber(n);
}

Failure too_many(const char* member) {
    return member_failure(member, QStringLiteral("more than %1 entries").arg(max_record_slots));
}

Result<std::vector<SlotNumber>> read_active_slots(const Json& value) {
    if (!value.is_array()) return member_failure("active_slots", "not an array");
    // Counted before any element is read, so an oversized array costs no conversion.
    if (value.size() > max_record_slots) return too_many("active_slots");
    std::vector<SlotNumber> numbers;
    for (const Json& element : value) {
        const auto slot = slot_from_value(element);
        if (!slot) return not_a_slot("active_slots", QString::fromStdString(element.dump()));
        numbers.push_back(*slot);
    }
    return numbers;
}

using Binds = OrderedMap<SlotNumber, std::optional<KeyName>>;

Result<Binds> read_keybinds(const Json& value) {
    if (!value.is_object()) return member_failure("keybinds", "not an object");
    if (value.size() > max_record_slots) return too_many("keybinds");
    Binds binds;
    for (const auto& [name, key] : value.items()) {
        // "6" and "06" name the same slot: set replaces, so whichever comes later in iteration
        // wins.
        const auto slot = slot_from_name(name);
        if (!slot) return not_a_slot("keybinds", quoted(name));
        // A null bind keeps the slot in the map with no key, which differs from the slot being
        // absent.
        if (key.is_null()) {
            binds.set(*slot, std::nullopt);
        } else if (key.is_string()) {
            binds.set(*slot, QString::fromStdString(key.get<std::string>()));
        } else {
            return member_failure("keybinds",
                                  "the bind of " + quoted(name) + " is neither text nor null");
        }
    }
    return binds;
}

Result<QString> read_colour(const Json& value) {
    if (value.is_string()) {
        QString colour = QString::fromStdString(value.get<std::string>());
        // Text that fails is_colour_string falls through to the same failure as a value that is
        // not text.
        if (is_colour_string(colour)) return colour;
    }
    return member_failure("color", QString::fromStdString(value.dump()) + " is not a colour");
}

struct Images {
    OrderedMap<SlotNumber, QImage> decoded;
    OrderedMap<SlotNumber, std::string> text;  // the canonical Base64 PNG texts among them
};

// Text that is exactly the Base64 of PNG bytes, padded and unbroken, is what encoding would
// give again in kind, and is kept as it is.
bool is_canonical_png_text(const std::string& text, const QByteArray& bytes) {
    // The PNG signature must match and re-encoding the bytes must give the very same text: wrapped
    // lines, stray characters dropped by decode_base64, or another picture format all fail, and
    // such a picture is encoded anew when the record is written.
    return bytes.startsWith("\x89PNG\r\n\x1a\n") &&
           bytes.toBase64() == QByteArrayView(text.data(), qsizetype(text.size()));
}

Result<Images> read_images(const Json& value, qint64& pixel_budget) {
    if (!value.is_object()) return member_failure("images", "not an object");
    if (value.size() > max_record_slots) return too_many("images");
    Images images;
    // Each picture is decoded under what is left of the bound, so none costs more than it.
    const qint64 budget = std::min(pixel_budget, max_record_pixels);
    qint64 pixels = 0;
    for (const auto& [name, text] : value.items()) {
        const auto slot = slot_from_name(name);
        if (!slot) return not_a_slot("images", quoted(name));
        if (!text.is_string()) {
            return member_failure("images", "the image of " + quoted(name) + " is not text");
        }
        // Checked before decoding, so once the pictures so far reach the budget the next is
        // refused unread; example: budget 100, a first picture of 60 pixels leaves the second a
        // limit of 40.
        if (pixels >= budget) {
            return member_failure(
                "images", QStringLiteral("the pictures hold more than %1 pixels").arg(budget));
        }
        const std::string& base64 = text.get_ref<const std::string&>();
        Result<QByteArray> bytes = decode_base64(QString::fromStdString(base64));
        if (!bytes) return member_failure("images", quoted(name) + ": " + bytes.error());
        Result<QImage> image = decode_picture(bytes.value(), budget - pixels);
        if (!image) return member_failure("images", quoted(name) + ": " + image.error());
        if (is_canonical_png_text(base64, bytes.value())) images.text.set(*slot, base64);
        const qint64 decoded = qint64(image.value().width()) * image.value().height();
        pixels += decoded;
        // The caller's budget falls by each decoded picture even when a later picture fails, so
        // several records tried in turn share one bound.
        pixel_budget -= decoded;
        images.decoded.set(*slot, std::move(image.value()));
    }
    return images;
}

// The order matters: live_state_from_record reads the results by index 0 to 3 in this order.
constexpr const char* record_members[] = {"active_slots", "keybinds", "color", "images"};

// Deep enough for the four members' own shapes; deeper is refused before nlohmann, whose
// copies and dumps recurse, holds any of it.
constexpr size_t max_member_depth = 2;

// The four members' values as nlohmann holds them (the last of repeated names, as a parser
// would keep it); unknown members are not read at all.
Result<std::vector<Json>> known_members(const Profile& record) {
    const auto members = json_object_members(record.text());
    if (!members) return Failure{QStringLiteral("The profile is not a JSON object")};
    std::vector<Json> values;
    for (const char* name : record_members) {
        const QLatin1String wanted(name);
        // Searched from the last member backwards, so with "color" given twice the second value is
        // the one read.
        const auto it = std::find_if(members->rbegin(), members->rend(),
                                     [&](const JsonMember& m) { return m.name == wanted; });
        if (it == members->rend()) return member_failure(name, "missing");
        if (json_depth(it->value) > max_member_depth)
            return member_failure(name, "nested too deeply");
        // Parsed without exceptions: a value nlohmann cannot hold comes back discarded and becomes
        // a member failure instead of a throw.
        Json value = Json::parse(it->value, nullptr, false);
        if (value.is_discarded()) {
            return member_failure(name, "holds a number or text that cannot be read");
        }
        values.push_back(std::move(value));
    }
    return values;
}

bool is_hex_digit(QChar c) {
    const char16_t u = c.unicode();
    return (u >= '0' && u <= '9') || (u >= 'a' && u <= 'f') || (u >= 'A' && u <= 'F');
}

Json keybinds_record(const Binds& binds) {
    Json object = Json::object();
    for (const auto& [slot, key] : binds) {
        // Slot keys are written as decimal text, so a slot read from "06" is written back as "6".
        object[std::to_string(slot)] = key ? Json(key->toStdString()) : Json(nullptr);
    }
    return object;
}

}  // namespace

Profile::Profile(const Json& value) : text_(to_json_text(value)) {}

Json Profile::json() const { return Json::parse(text_); }

std::optional<Profile> Profile::from_json_text(std::string_view json_text) {
    // Normalised to the program's JSON text form; text that is not JSON gives no record.
    std::optional<std::string> text = canonical_json(json_text);
    if (!text) return std::nullopt;
    Profile record;
    record.text_ = std::move(*text);
    return record;
}

Profile default_profile() {
    Json keybinds = Json::object();
    for (int slot = 1; slot <= 6; ++slot) keybinds[std::to_string(slot)] = std::to_string(slot);
    Json record = Json::object();
    record["active_slots"] = {1, 2, 3, 4, 5, 6};
    record["keybinds"] = std::move(keybinds);
    record["color"] = default_colour.toStdString();
    record["images"] = Json::object();
    return Profile(record);
}

ProfileTable builtin_profile_table() {
    ProfileTable table;
    table.set(default_profile_name, default_profile());
    return table;
}

QImage make_display_image(const QImage& raw) {
    // This format takes 4 bytes a pixel, the figure the bound on a record's pictures counts for
    // display copies.
    return raw.convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

QString unused_profile_name(const QString& wanted, const ProfileTable& table,
                            const QString& current_name, const QString& word) {
    const auto free = [&](const QString& name) {
        return name != current_name && !table.contains(name);
    };
    // Example with word "Copy": if "Main" is taken, "Main (Copy)", then "Main (Copy 2)", "Main
    // (Copy 3)" are tried; without a word the stem is "Main (" with no gap, giving "Main (2)",
    // "Main (3)". The loop ends because the table holds finitely many names.
    if (free(wanted)) return wanted;
    const QString stem = word.isEmpty() ? wanted + QStringLiteral(" (") : wanted + " (" + word;
    if (!word.isEmpty() && free(stem + u')')) return stem + u')';
    const QString gap = word.isEmpty() ? QString() : QStringLiteral(" ");
    for (int n = 2;; ++n) {
        const QString name = stem + gap + QString::number(n) + u')';
        if (free(name)) return name;
    }
}

bool is_colour_string(const QString& text) {
    // Exactly seven characters, so "#0f0" and "#00FF00FF" are refused.
    if (text.size() != 7 || text[0] != u'#') return false;
    return std::all_of(text.begin() + 1, text.end(), is_hex_digit);
}

Result<LiveState> live_state_from_record(const Profile& record) {
    // A single record gets a fresh budget of max_record_pixels.
    qint64 budget = max_record_pixels;
    return live_state_from_record(record, budget);
}

Result<LiveState> live_state_from_record(const Profile& record, qint64& pixel_budget) {
    Result<std::vector<Json>> members = known_members(record);
    if (!members) return Failure{members.error()};
    // Indexed in record_members' order: active_slots, keybinds, color, images.
    const std::vector<Json>& m = members.value();
    auto numbers = read_active_slots(m[0]);
    if (!numbers) return Failure{numbers.error()};
    auto binds = read_keybinds(m[1]);
    if (!binds) return Failure{binds.error()};
    auto colour = read_colour(m[2]);
    if (!colour) return Failure{colour.error()};
    auto images = read_images(m[3], pixel_budget);
    if (!images) return Failure{images.error()};
    // Every member has been checked by now, so a failure above leaves nothing partly converted.
    LiveState live{std::move(numbers.value()), std::move(binds.value()), colour.value(), {}, {}};
    // Each decoded picture gets a display copy under the same slot, before the raw images are
    // moved out below.
    for (const auto& [slot, raw] : images.value().decoded) {
        live.custom_photos.set(slot, make_display_image(raw));
    }
    live.custom_raw_images = std::move(images.value().decoded);
    live.custom_image_text = std::move(images.value().text);
    return live;
}

Result<Profile> record_from_live_state(const LiveState& live) {
    Json images = Json::object();
    for (const auto& [slot, raw] : live.custom_raw_images) {
        // A kept text is written back as read; only pictures without one are encoded as PNG again.
        if (const std::string* kept = live.custom_image_text.find(slot)) {
            images[std::to_string(slot)] = *kept;
            continue;
        }
        Result<QString> text = encode_image(raw);
        if (!text) return member_failure("images", QString::number(slot) + ": " + text.error());
        images[std::to_string(slot)] = text.value().toStdString();
    }
    Json record = Json::object();
    record["active_slots"] = live.active_slots;
    record["keybinds"] = keybinds_record(live.keybinds);
    record["color"] = live.color.toStdString();
    record["images"] = std::move(images);
    return Profile(record);
}

}  // namespace trelvo
