// The ".trv" exchange file: one profile written out to be shared, and read back from another
// player, whose file is trusted in nothing.
#pragma once

#include <QByteArray>
#include <QString>
#include <optional>
#include <string>

#include "base/file_io.h"
#include "base/result.h"
#include "profiles/profile.h"

namespace trelvo {

inline const QString exchange_file_type = QStringLiteral("trelvo_full_profile");
inline const QString exchange_file_filter = QStringLiteral("Trelvo Crosshair Profile (*.trv)");
inline const QString exchange_file_extension = QStringLiteral("trv");
inline const QString not_an_exchange_file =
    QStringLiteral("This does not look like a valid TRV profile file.");
/// The name proposed for a file that carries none.
inline const QString unnamed_import = QStringLiteral("Imported Profile");

/// What an accepted file offers: the name to propose, a record that applies, and the live
/// state it applies to, decoded once here so that the switch to it decodes nothing again.
struct ExchangeFile {
    QString profile_name;
    Profile data;
    LiveState live;
};

/// {"type": "trelvo_full_profile", "profile_name": ..., "data": ...} in the JSON text form.
std::string exchange_text(const QString& profile_name, const Profile& data);

/// Writes exchange_text to path atomically; the failure's own text on error, and then no
/// file (or the old file, whole) at path.
std::optional<QString> write_exchange_file(const QString& path, const QString& profile_name,
                                           const Profile& data);

/// Checks a whole file's bytes, whatever their depth: JSON, an object whose `type` is the
/// exchange type (else not_an_exchange_file), and a `data` record that applies to a live
/// state and can be written back. A `profile_name` that is missing or not text proposes
/// unnamed_import. A member given twice counts with its last value.
Result<ExchangeFile> parse_exchange_file(const QByteArray& bytes);

/// Reads the regular file at path, of at most max_bytes and without waiting on anything that
/// is not a file, then parses it as above.
Result<ExchangeFile> read_exchange_file(const QString& path, qint64 max_bytes = max_file_bytes);

/// wanted if it is free, else wanted + " (Imported)", else the first free
/// wanted + " (Imported 2)", " (Imported 3)", ...: never a name of the table nor current_name
/// (which a write-back may add to the table).
QString unused_import_name(const QString& wanted, const ProfileTable& table,
                           const QString& current_name);

/// A file name for the profile, ending in ".trv", that names a file in the folder the save
/// dialog opens in on Linux and Windows alike: no separators, no characters or device names
/// a file name cannot hold, no hidden or empty name, and short enough for any file system.
QString proposed_file_name(const QString& profile_name);

}  // namespace trelvo
