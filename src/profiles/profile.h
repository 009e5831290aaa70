// The profile record, the live state and the conversions between them.
#pragma once

#include <QImage>
#include <QString>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/json_text.h"
#include "base/ordered_map.h"
#include "base/result.h"

namespace trelvo {

using SlotNumber = int;
using KeyName = QString;

/// Bounds on what one record may cost once applied; a record beyond them is refused. At 8
/// bytes a pixel for the raw pictures and 4 for their display copies, the pictures of a
/// record take at most 192 MiB.
inline constexpr size_t max_record_slots = 1000;  ///< entries of active_slots, keybinds, images
inline constexpr qint64 max_record_pixels = 4096LL * 4096LL;  ///< all its pictures together

/// A record as built from the live state, or as read from a file: members in the file's
/// order, unknown and repeated members kept, numbers as written, images as Base64 text. It is
/// held as its text in the program's JSON text form, so holding, copying and writing it cost
/// no recursion whatever its depth, and a record that is never applied is saved as read.
class Profile {
public:
    /// The record of a value built in memory (of modest depth: the writer recurses).
    Profile(const Json& value);  // NOLINT: a built value is a record
    /// Any JSON text (a record that is malformed is still kept); none if it is not JSON.
    static std::optional<Profile> from_json_text(std::string_view json_text);

    /// In the program's JSON text form.
    const std::string& text() const { return text_; }
    /// The parsed value, for records nlohmann can hold (not 1e400, not a lone surrogate).
    Json json() const;

    friend bool operator==(const Profile&, const Profile&) = default;

private:
    Profile() = default;
    std::string text_;
};

/// A record's text, as held.
inline const std::string& to_json_text(const Profile& record) { return record.text(); }

using ProfileTable = OrderedMap<QString, Profile>;

inline const QString default_profile_name = QStringLiteral("Default");
inline const QString default_colour = QStringLiteral("#00FF00");

/// The working copy of the current profile.
struct LiveState {
    std::vector<SlotNumber> active_slots;
    OrderedMap<SlotNumber, std::optional<KeyName>> keybinds;
    QString color = default_colour;
    /// The source for saving: a studio image, or the picture as decoded from a record.
    OrderedMap<SlotNumber, QImage> custom_raw_images;
    /// A display image per raw image, same keys, used for drawing.
    OrderedMap<SlotNumber, QImage> custom_photos;
    /// The Base64 PNG text a raw image was decoded from, while the image is the one decoded: it
    /// is written back as it is instead of being encoded again. Whoever replaces or removes a
    /// raw image removes its text here too.
    OrderedMap<SlotNumber, std::string> custom_image_text;
};

/// The built-in "Default" record: slots 1 to 6 bound to the keys "1" to "6", "#00FF00".
Profile default_profile();

/// A table holding only "Default".
ProfileTable builtin_profile_table();

/// The names of a table stay unique: wanted if no profile has it, else wanted + " (word)", else
/// the first free wanted + " (word 2)", " (word 3)", ...; without a word, wanted + " (2)", ...
/// current_name counts as taken, since a write-back adds it to the table.
QString unused_profile_name(const QString& wanted, const ProfileTable& table,
                            const QString& current_name, const QString& word = {});

/// The display form of a custom image, ready to be drawn onto the overlay's frame.
QImage make_display_image(const QImage& raw);

/// Validates the whole record and decodes its images; nothing is half converted. The failure
/// text says which member is wrong. Only the four members are read: unknown ones may hold
/// anything. A record beyond max_record_slots or max_record_pixels is refused.
Result<LiveState> live_state_from_record(const Profile& record);

/// live_state_from_record that decodes at most pixel_budget pixels in all and lowers it by
/// what it decoded, refused or not: the start tries record after record with one budget.
Result<LiveState> live_state_from_record(const Profile& record, qint64& pixel_budget);

/// A new record with the four members in order; fails (leaving nothing changed) when an
/// image cannot be encoded.
Result<Profile> record_from_live_state(const LiveState& live);

/// True for "#" and six hexadecimal digits, either case.
bool is_colour_string(const QString& text);

}  // namespace trelvo
