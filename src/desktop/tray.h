// The icon in the system tray and its menu, where the desktop has a tray.
#pragma once

#include <QList>
#include <QObject>
#include <QStringList>
#include <functional>
#include <memory>

class QAction;
class QActionGroup;
class QMenu;
class QSystemTrayIcon;
class QIcon;

namespace trelvo {

/// What the menu asks of the program. Each runs on the UI thread.
struct TrayActions {
    std::function<bool()> control_window_shown;
    std::function<void(bool show)> show_control_window;
    std::function<QStringList()> profile_names;
    std::function<QString()> current_profile;
    std::function<void(const QString& name)> pick_profile;
    /// Shown after the profiles, owned and kept up to date by the program.
    QList<QAction*> profile_actions;
    std::function<void()> quit;
};

class Tray final : public QObject {
    Q_OBJECT
public:
    /// Whether the desktop shows tray icons now (a status-notifier or XEmbed host).
    static bool available();

    Tray(const QIcon& icon, TrayActions actions);
    ~Tray() override;

    /// The "Crosshair Visible" item, checkable: the program keeps it and the visibility switch
    /// in step.
    QAction* crosshair_visible() const { return visible_; }
    QMenu* menu() const { return menu_.get(); }
    QSystemTrayIcon* icon() const { return icon_.get(); }

    /// Brings the items that show state up to date (the menu does it too before it opens).
    void refresh();

private:
    TrayActions actions_;
    std::unique_ptr<QMenu> menu_;
    QMenu* profiles_ = nullptr;
    QActionGroup* group_ = nullptr;
    QAction* window_ = nullptr;
    QAction* visible_ = nullptr;
    std::unique_ptr<QSystemTrayIcon> icon_;
};

}  // namespace trelvo
