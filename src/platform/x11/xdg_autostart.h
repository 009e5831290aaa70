// Start at login on Linux desktops: a desktop entry in the XDG autostart folder, which every
// desktop that follows freedesktop.org's autostart rule reads at login.
#pragma once

#include <QString>

#include "platform/autostart.h"

namespace trelvo {

inline const QString autostart_entry_name = QStringLiteral("trelvo-crosshair.desktop");

/// $XDG_CONFIG_HOME/autostart/trelvo-crosshair.desktop; an unset, empty or relative
/// XDG_CONFIG_HOME means home/.config. Empty when neither gives an absolute folder.
QString autostart_entry_path(const QString& xdg_config_home, const QString& home);

/// exe as one argument of an Exec key: quoted, with the characters that the desktop entry
/// rules reserve inside quotes escaped, then escaped again as the key's string value is.
QString exec_argument(const QString& exe);

/// The whole desktop entry that starts exe.
QString autostart_entry(const QString& exe);

/// Why no desktop entry can start the executable whose path has the bytes exe: a name that
/// is not UTF-8 (entries are UTF-8 text), or one with a control character (a tab, U+0001) or
/// a '%', which the rules allow only escaped and which desktops then fail to start. None when
/// an entry can.
std::optional<QString> exec_path_refusal(const QByteArray& exe);

/// The entry at path for the executable at exe.
class XdgAutostart final : public Autostart {
public:
    XdgAutostart(QString path, const QString& exe) : XdgAutostart(std::move(path), exe.toUtf8()) {}
    /// exe as the bytes of its path.
    XdgAutostart(QString path, QByteArray exe)
        : path_(std::move(path)), exe_(QString::fromUtf8(exe)), refusal_(exec_path_refusal(exe)) {}

    bool enabled() const override;
    std::optional<QString> set_enabled(bool on) override;

private:
    QString path_, exe_;
    std::optional<QString> refusal_;
};

}  // namespace trelvo
