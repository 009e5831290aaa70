#include "desktop/tray.h"

#include <QAction>
#include <QActionGroup>
#include <QIcon>
#include <QMenu>
#include <QSystemTrayIcon>

#include "ui/popup_accessibility.h"

namespace trelvo {

bool Tray::available() { return QSystemTrayIcon::isSystemTrayAvailable(); }

Tray::Tray(const QIcon& icon, TrayActions actions)
    : actions_(std::move(actions)), menu_(std::make_unique<QMenu>()) {
    window_ = menu_->addAction(QString());
    connect(window_, &QAction::triggered, this,
            [this] { actions_.show_control_window(!actions_.control_window_shown()); });
    visible_ = menu_->addAction(QStringLiteral("Crosshair Visible"));
    visible_->setCheckable(true);
    profiles_ = menu_->addMenu(QStringLiteral("Profile"));
    group_ = new QActionGroup(profiles_);
    menu_->addActions(actions_.profile_actions);
    menu_->addSeparator();
    connect(menu_->addAction(QStringLiteral("Quit")), &QAction::triggered, this,
            [this] { actions_.quit(); });
    connect(menu_.get(), &QMenu::aboutToShow, this, [this] { refresh(); });
    // No window holds the menu: without this, assistive tools could not find it open.
    list_with_windows_while_open(*menu_);

    icon_ = std::make_unique<QSystemTrayIcon>(icon);
    icon_->setToolTip(QStringLiteral("Trelvo Crosshair"));
    icon_->setContextMenu(menu_.get());
    // A click on the icon itself brings the control window, as the menu's first item does.
    connect(icon_.get(), &QSystemTrayIcon::activated, this,
            [this](QSystemTrayIcon::ActivationReason reason) {
                if (reason == QSystemTrayIcon::Trigger) actions_.show_control_window(true);
            });
    refresh();
    icon_->show();
}

Tray::~Tray() = default;

void Tray::refresh() {
    window_->setText(actions_.control_window_shown() ? QStringLiteral("Hide Control Window")
                                                     : QStringLiteral("Show Control Window"));
    // Built anew each time, as profiles come and go; the old items are deleted, not kept.
    profiles_->clear();
    const QString current = actions_.current_profile();
    for (const QString& name : actions_.profile_names()) {
        QAction* item = profiles_->addAction(name);
        item->setCheckable(true);
        item->setChecked(name == current);
        group_->addAction(item);
        connect(item, &QAction::triggered, this, [this, name] { actions_.pick_profile(name); });
    }
}

}  // namespace trelvo
