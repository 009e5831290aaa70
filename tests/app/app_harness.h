// The application object on the offscreen platform, with a recording platform layer, scripted
// dialogs and a configuration folder of its own.
#pragma once

#include <QDeadlineTimer>
#include <QFile>
#include <QFrame>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <functional>
#include <memory>

#include "app/control_window.h"
#include "app/crosshair_app.h"
#include "fake_autostart.h"
#include "overlay/crosshair.h"
#include "overlay/overlay_window.h"
#include "platform/fake/fake_active_window.h"
#include "platform/fake/fake_keyboard_hook.h"
#include "platform/fake/fake_window_effects.h"
#include "profiles/profile_session.h"
#include "scripted_dialogs.h"
#include "slots/bind_button.h"
#include "source_tree.h"
#include "ui/option_menu.h"
#include "ui/switch_button.h"

namespace trelvo::test {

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
        if (!config_text.isEmpty()) write_config(config_text);
        if (!settings_text.isEmpty()) {
            QFile f(dir.filePath(QStringLiteral("trelvo_settings.json")));
            f.open(QIODevice::WriteOnly);
            f.write(settings_text);
        }
        auto fx = std::make_unique<FakeWindowEffects>();
        auto dl = std::make_unique<ScriptedDialogs>();
        auto kh = std::make_unique<FakeKeyboardHook>();
        auto as = std::make_unique<FakeAutostart>();
        autostart = as.get();
        auto aw = std::make_unique<FakeActiveWindow>();
        active_window = aw.get();
        effects = fx.get();
        hook = kh.get();
        dialogs = dl.get();
        app = std::make_unique<CrosshairApp>(
            root,
            AppServices{std::move(fx), std::move(dl), dir.path(), resource_dir, std::move(kh),
                        std::move(as), std::move(aw), files_refused, QString(), files_refused});
        root.show();
        root.activateWindow();
        (void)QTest::qWaitForWindowActive(&root);
    }

    void write_config(const QByteArray& text) const {
        QFile f(dir.filePath(QStringLiteral("trelvo_config.json")));
        f.open(QIODevice::WriteOnly);
        f.write(text);
    }

    QByteArray config_bytes() const {
        QFile f(dir.filePath(QStringLiteral("trelvo_config.json")));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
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
        while (!app->control_window().import_button()->isEnabled() && !deadline.hasExpired()) QTest::qWait(2);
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
