#include "platform/x11/xdg_autostart.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QUtf8StringView>

#include "platform/file_system.h"

namespace trelvo {

namespace {

// An entry of the program's own is a few hundred bytes; anything larger is not ours.
constexpr qint64 max_entry_bytes = 64 * 1024;

}  // namespace

QString autostart_entry_path(const QString& xdg_config_home, const QString& home) {
    QString base;
    if (!xdg_config_home.isEmpty() && QDir::isAbsolutePath(xdg_config_home))
        base = xdg_config_home;
    else if (!home.isEmpty() && QDir::isAbsolutePath(home))
        base = home + QStringLiteral("/.config");
    if (base.isEmpty()) return {};
    return QDir::cleanPath(base + QStringLiteral("/autostart/") + autostart_entry_name);
}

QString exec_argument(const QString& exe) {
    // Inside double quotes the Exec key reserves " ` $ and \, each written after a backslash;
    // % starts a field code and is doubled. Then the value, a string, writes \ as \\.
    QString quoted;
    for (const QChar c : exe) {
        if (c == u'"' || c == u'`' || c == u'$' || c == u'\\') quoted += u'\\';
        if (c == u'%') quoted += u'%';
        quoted += c;
    }
    QString value = QStringLiteral("\"") + quoted + QStringLiteral("\"");
    value.replace(u'\\', QStringLiteral("\\\\"));
    // A line break would end the key; the path of an executable never holds one, but a value
    // must not either.
    value.replace(u'\n', QStringLiteral("\\n"));
    value.replace(u'\r', QStringLiteral("\\r"));
    return value;
}

QString autostart_entry(const QString& exe) {
    return QStringLiteral(
               "[Desktop Entry]\n"
               "Type=Application\n"
               "Name=Trelvo Crosshair\n"
               "Comment=A crosshair above every window\n"
               "Exec=%1\n"
               "Icon=trelvo-crosshair\n"
               "Terminal=false\n"
               "X-GNOME-Autostart-enabled=true\n")
        .arg(exec_argument(exe));
}

std::optional<QString> exec_path_refusal(const QByteArray& exe) {
    if (exe.isEmpty()) return QStringLiteral("The system does not tell where this program is");
    if (!QUtf8StringView(exe).isValidUtf8()) {
        return QStringLiteral(
            "The name of the program's folder is not UTF-8 text, which a desktop entry cannot "
            "hold, so it cannot start at login from there. Move it to a folder whose name is "
            "plain text.");
    }
    for (const char c : exe) {
        if ((c >= 0 && c < 0x20) || c == 0x7F || c == '%') {
            return QStringLiteral(
                "The program's path holds a control character (a tab, say) or a '%', which "
                "desktops cannot start from a desktop entry, so it cannot start at login from "
                "there. Move it to a folder whose name has none.");
        }
    }
    return std::nullopt;
}

bool XdgAutostart::enabled() const {
    QFile f(path_);
    if (refusal_ || path_.isEmpty() || !QFileInfo(path_).isFile() || !f.open(QIODevice::ReadOnly))
        return false;
    return f.read(max_entry_bytes) == autostart_entry(exe_).toUtf8();
}

std::optional<QString> XdgAutostart::set_enabled(bool on) {
    if (path_.isEmpty())
        return QStringLiteral("No home folder is known, so there is no autostart folder");
    if (!on) {
        if (!QFileInfo::exists(path_) && !QFileInfo(path_).isSymLink()) return std::nullopt;
        QFile f(path_);
        if (!f.remove())
            return QStringLiteral("Could not remove %1: %2").arg(path_, f.errorString());
        return std::nullopt;
    }
    if (refusal_) return refusal_;
    const QString dir = QFileInfo(path_).absolutePath();
    if (!QDir().mkpath(dir)) return QStringLiteral("Could not make the folder %1").arg(dir);
    // A link in the entry's place is replaced, never written through.
    if (const std::optional<QString> error =
            replace_with_file(path_, autostart_entry(exe_).toUtf8()))
        return QStringLiteral("Could not write %1: %2").arg(path_, *error);
    return std::nullopt;
}

std::unique_ptr<Autostart> make_autostart() {
    return std::make_unique<XdgAutostart>(
        autostart_entry_path(qEnvironmentVariable("XDG_CONFIG_HOME"), QDir::homePath()),
        executable_native_path());
}

}  // namespace trelvo
