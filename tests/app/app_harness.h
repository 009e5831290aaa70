// The application object on the offscreen platform, with a recording platform layer, scripted
// dialogs and a configuration folder of its own.
#pragma once

#include <gtest/gtest.h>

#include <QDeadlineTimer>
#include <QFile>
#include <QFrame>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <functional>
#include <memory>
#include <optional>

#include "app/control_window.h"
#include "app/crosshair_app.h"
#include "overlay/crosshair.h"
#include "overlay/overlay_window.h"
#include "platform/fake/fake_active_window.h"
#include "platform/fake/fake_autostart.h"
#include "platform/fake/fake_keyboard_hook.h"
#include "platform/fake/fake_window_effects.h"
#include "platform/window_effects.h"
#include "profiles/profile_session.h"
#include "scripted_dialogs.h"
#include "settings/settings_window.h"
#include "slots/bind_button.h"
#include "source_tree.h"
#include "ui/dialogs.h"
#include "ui/option_menu.h"
#include "ui/switch_button.h"

namespace trelvo::test {

/// Runs the event loop until condition holds, for at most two seconds.
inline bool wait_for(const std::function<bool()>& condition) {
    return QTest::qWaitFor(condition, 2000);
}

inline QString source_resources() { return test::source_dir() + QStringLiteral("/resources"); }

/// A start step that plants a link named name in the folder, pointing at target; target is
/// written with text first, unless text is empty (the link then dangles). planted tells
/// whether both took.
inline std::function<void(const QString& dir)> plant_link(const QString& target,
                                                          const QByteArray& text,
                                                          const QString& name, bool* planted) {
    return [=](const QString& dir) {
        bool written = true;
        if (!text.isEmpty()) {
            QFile f(target);
            written = f.open(QIODevice::WriteOnly) && f.write(text) == text.size();
        }
        *planted = written && QFile::link(target, dir + '/' + name);
    };
}

/// What a harness starts the program with, where the fakes are not all it needs: the X11
/// tests run it on the real platform layer.
struct HarnessStart {
    /// Written as the configuration and the settings file before the start, when given.
    QByteArray config_text;
    QByteArray settings_text;
    /// The system's own window effects, keyboard hook and active window in place of the fakes;
    /// their fake pointers then stay null.
    bool system_platform = false;
    /// Qt's own dialogs in place of the scripted ones; dialogs then stays null.
    bool qt_dialogs = false;
    /// Where the control window goes before it is shown. On the system's platform layer the
    /// harness does not wait for the window to become active: the window manager decides that.
    std::optional<QPoint> place;
};

struct AppHarness {
    /// config_text and settings_text, when given, are written as the configuration and the
    /// settings file before the start.
    /// files_refused, when given, is why the start found the folder unsafe to save in;
    /// prepare, when given, is called with the folder just before the start.
    explicit AppHarness(const QByteArray& config_text = {},
                        const QString& resource_dir = source_resources(),
                        const QByteArray& settings_text = {}, const QString& files_refused = {},
                        const std::function<void(const QString& dir)>& prepare = {}) {
        if (prepare) prepare(dir.path());
        start({.config_text = config_text, .settings_text = settings_text}, resource_dir,
              files_refused);
    }

    explicit AppHarness(const HarnessStart& how) { start(how, source_resources(), {}); }

    void write_config(const QByteArray& text) const {
        QFile f(dir.filePath(QStringLiteral("trelvo_config.json")));
        EXPECT_TRUE(f.open(QIODevice::WriteOnly) && f.write(text) == text.size())
            << "the configuration could not be written";
    }

    QByteArray config_bytes() const {
        QFile f(dir.filePath(QStringLiteral("trelvo_config.json")));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    /// The settings file as it is on disk; empty when it is missing or not JSON.
    QJsonObject settings_on_disk() const {
        QFile f(dir.filePath(QStringLiteral("trelvo_settings.json")));
        if (!f.open(QIODevice::ReadOnly)) return {};
        return QJsonDocument::fromJson(f.readAll()).object();
    }

    /// The button of slot's row whose caption starts with caption, or null.
    QPushButton* row_button(SlotNumber slot, const QString& caption) const {
        auto it = app->control_window().rows().find(slot);
        if (it == app->control_window().rows().end()) return nullptr;
        for (auto* b : it->second->findChildren<QPushButton*>())
            if (b->text().startsWith(caption)) return b;
        return nullptr;
    }

    /// Presses "📥 IMPORT .TRV" and waits until the file, read off the UI thread, has been
    /// dealt with: the button is enabled again then.
    void click_import() const {
        app->control_window().import_button()->click();
        QDeadlineTimer deadline(20000);
        while (!app->control_window().import_button()->isEnabled() && !deadline.hasExpired())
            QTest::qWait(2);
    }

    void start(const HarnessStart& how, const QString& resource_dir, const QString& files_refused) {
        if (!how.config_text.isEmpty()) write_config(how.config_text);
        if (!how.settings_text.isEmpty()) {
            QFile f(dir.filePath(QStringLiteral("trelvo_settings.json")));
            EXPECT_TRUE(f.open(QIODevice::WriteOnly) &&
                        f.write(how.settings_text) == how.settings_text.size())
                << "the settings file could not be written";
        }
        AppServices services{.app_dir = dir.path(),
                             .resource_dir = resource_dir,
                             .files_refused = files_refused,
                             .files_note = files_refused};
        if (how.system_platform) {
            services.effects = make_window_effects();
        } else {
            auto fx = std::make_unique<FakeWindowEffects>();
            effects = fx.get();
            services.effects = std::move(fx);
            auto kh = std::make_unique<FakeKeyboardHook>();
            hook = kh.get();
            services.hook = std::move(kh);
            auto aw = std::make_unique<FakeActiveWindow>();
            active_window = aw.get();
            services.active_window = std::move(aw);
        }
        if (how.qt_dialogs) {
            services.dialogs = make_qt_dialogs();
        } else {
            auto dl = std::make_unique<ScriptedDialogs>();
            dialogs = dl.get();
            services.dialogs = std::move(dl);
        }
        auto as = std::make_unique<FakeAutostart>();
        autostart = as.get();
        services.autostart = std::move(as);
        app = std::make_unique<CrosshairApp>(root, std::move(services));
        if (how.place) root.move(*how.place);
        if (how.system_platform) {
            // A real window manager decides which window is active.
            root.show();
            return;
        }
        root.show();
        root.activateWindow();
        (void)QTest::qWaitForWindowActive(&root);
    }

    /// Opens "Settings" as a click on its button does: the window, or null.
    SettingsWindow* open_settings() const {
        for (auto* b : root.findChildren<QPushButton*>()) {
            if (b->accessibleName() != QStringLiteral("⚙ Settings")) continue;
            b->click();
            return root.findChild<SettingsWindow*>(QStringLiteral("settings_window"));
        }
        return nullptr;
    }

    QRgb overlay_centre() const {
        const QImage& f = app->crosshair().window().frame();
        return f.pixel(f.width() / 2, f.height() / 2);
    }

    QTemporaryDir dir;
    ControlWindow root;
    FakeWindowEffects* effects = nullptr;
    ScriptedDialogs* dialogs = nullptr;
    FakeKeyboardHook* hook = nullptr;
    FakeAutostart* autostart = nullptr;
    FakeActiveWindow* active_window = nullptr;
    std::unique_ptr<CrosshairApp> app;
};

}  // namespace trelvo::test
