// The profile record, the live state and the conversions between them.
#pragma once

#include <QImage>
#include <QString>
#include <nlohmann/json.hpp>
#include <optional>
#include <vector>

#include "profiles/ordered_map.h"
#include "profiles/result.h"

namespace trelvo {

using SlotNumber = int;
using KeyName = QString;
using Json = nlohmann::ordered_json;

/// A record as built from the live state, or exactly as read from a file (members in the
/// file's order, unknown members kept, images as Base64 text).
using Profile = Json;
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
};

/// The built-in "Default" record: slots 1 to 6 bound to the keys "1" to "6", "#00FF00".
Profile default_profile();

/// A table holding only "Default".
ProfileTable builtin_profile_table();

/// The display form of a custom image, ready to be drawn onto the overlay's frame.
QImage make_display_image(const QImage& raw);

/// Validates the whole record and decodes its images; nothing is half converted. The failure
/// text says which member is wrong.
Result<LiveState> live_state_from_record(const Profile& record);

/// A new record with the four members in order; fails (leaving nothing changed) when an
/// image cannot be encoded.
Result<Profile> record_from_live_state(const LiveState& live);

/// True for "#" and six hexadecimal digits, either case.
bool is_colour_string(const QString& text);

}  // namespace trelvo
