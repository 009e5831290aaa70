// Shows the program with its studio open on three layers (a photo, a dot and a cross) and
// long key names bound in the control window, each window where the program places it, and
// writes what the X screen shows to a PNG file.
//
//   studio_screenshot OUT.png [--control-only | --code CODE | --settings | --equipped]
//
// With --control-only the studio stays closed, to show the control window itself; with --code
// the studio holds the crosshair pasted from CODE alone, saved into slot 6 and shown; with
// --settings the "Settings" window is open instead, a key button focused and a menu's tooltip
// shown; with --equipped custom slot 6 holds a picture and is equipped, side buttons are
// bound, and its equip button's tooltip is shown.
#include <QApplication>
#include <QBuffer>
#include <QComboBox>
#include <QFile>
#include <QPainter>
#include <QRadialGradient>
#include <QScreen>
#include <QScrollArea>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolTip>
#include <cstdio>

#include "app/control_window.h"
#include "app/crosshair_app.h"
#include "platform/window_effects.h"
#include "queued_pictures.h"
#include "settings/settings_window.h"
#include "slots/equip_button.h"
#include "studio/studio_window.h"
#include "ui/dialogs.h"
#include "ui/real_slider.h"
#include "ui/theme.h"

namespace {

QImage ring_picture() {
    QImage img(400, 400, QImage::Format_RGBA8888);
    img.fill(Qt::transparent);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    QRadialGradient g(200, 200, 200);
    g.setColorAt(0.55, QColor(255, 40, 200, 0));
    g.setColorAt(0.7, QColor(255, 40, 200, 255));
    g.setColorAt(0.85, QColor(40, 160, 255, 255));
    g.setColorAt(1.0, QColor(40, 160, 255, 0));
    p.fillRect(img.rect(), g);
    return img;
}

// A custom crosshair of 200 × 200: a cyan ring with a dot, as the studio would save one.
QByteArray custom_slot_png() {
    QImage img(200, 200, QImage::Format_RGBA8888);
    img.fill(Qt::transparent);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(0, 220, 255), 4));
    p.drawEllipse(QPointF(100, 100), 30, 30);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(255, 60, 60));
    p.drawEllipse(QPointF(100, 100), 4, 4);
    p.end();
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    img.save(&buffer, "PNG");
    return png.toBase64();
}

void move(trelvo::StudioWindow& s, trelvo::LayerProp prop, double to) {
    trelvo::RealSlider* slider = s.slider(prop);
    slider->setValue(slider->position_of(to));
}

}  // namespace

int main(int argc, char** argv) {
    const bool control_only = argc == 3 && QByteArray(argv[2]) == "--control-only";
    const bool code = argc == 4 && QByteArray(argv[2]) == "--code";
    const bool settings = argc == 3 && QByteArray(argv[2]) == "--settings";
    const bool equipped = argc == 3 && QByteArray(argv[2]) == "--equipped";
    if (argc != 2 && !control_only && !code && !settings && !equipped) {
        std::fprintf(stderr,
                     "usage: %s OUT.png [--control-only | --code CODE | --settings | --equipped]\n",
                     argv[0]);
        return 2;
    }
    QApplication app(argc, argv);
    trelvo::apply_dark_theme(app);
    app.setQuitOnLastWindowClosed(false);
    QTemporaryDir dir;
    const QString picture = dir.filePath("ring.png");
    ring_picture().save(picture);
    QFile config(dir.filePath("trelvo_config.json"));
    const QByteArray profile =
        equipped ? R"({"current_profile": "Default", "profiles": {"Default": {)"
                   R"("active_slots": [1, 2, 3, 4, 5, 6, 7], "keybinds": {"1": "1", "2": "2", )"
                   R"("3": "3", "4": "4", "5": "5", "6": "mouse4", "7": "mouse5"}, )"
                   R"("color": "#00FF00", "images": {"6": ")" +
                       custom_slot_png() + R"("}}}})"
                 : R"({"current_profile": "Default", "profiles": {"Default": {)"
                   R"("active_slots": [1, 2, 3, 4, 5, 6, 7], "keybinds": {"1": "num lock", )"
                   R"("2": "page down", "3": "right shift", "4": "scroll lock", "5": "5", )"
                   R"("6": "caps lock"}, "color": "#00FF00", "images": {}}}})";
    if (!config.open(QIODevice::WriteOnly) || config.write(profile) < 0) return 1;
    config.close();
    if (settings) {
        QFile file(dir.filePath("trelvo_settings.json"));
        if (!file.open(QIODevice::WriteOnly) ||
            file.write(R"({"pause_key": "t", "visibility_key": "f9", "outline": true})") < 0)
            return 1;
    }

    auto dialogs = std::make_unique<trelvo::QueuedPictures>(std::deque<QString>{picture});
    if (code) dialogs->texts = {QString::fromLocal8Bit(argv[3]), QString::fromLocal8Bit(argv[3])};
    trelvo::ControlWindow root;
    trelvo::CrosshairApp crosshair(root, {.effects = trelvo::make_window_effects(),
                                          .dialogs = std::move(dialogs),
                                          .app_dir = dir.path(),
                                          .resource_dir = trelvo::default_resource_dir()});
    root.show();
    if (settings) {
        crosshair.open_settings();
        trelvo::SettingsWindow* window = crosshair.settings_window().data();
        if (!window) return 1;
        window->visibility_key()->setFocus(Qt::TabFocusReason);
        // Once the window is on the screen and placed.
        QTimer::singleShot(1200, window, [window] {
            QWidget* menu = window->centre_on();
            // Right of the window, where it covers no control.
            QToolTip::showText(
                QPoint(window->frameGeometry().right() + 8, menu->mapToGlobal(QPoint()).y()),
                menu->toolTip(), menu);
        });
    } else if (code) {
        // Saved once, so that the overlay shows it too, then opened again on the pasted layer.
        for (int pass = 0; pass < 2; ++pass) {
            crosshair.open_crosshair_studio(6);
            trelvo::StudioWindow* studio = nullptr;
            for (auto* w : root.findChildren<trelvo::StudioWindow*>())
                if (w->isVisible()) studio = w;
            studio->studio_paste_code();
            if (studio->layers().empty()) return 1;
            if (pass == 0) studio->apply_studio_edits();
        }
    } else if (equipped) {
        crosshair.change_skin(6);
        trelvo::EquipButton* button = crosshair.control_window().equip_buttons().at(6);
        // Once the window is on the screen and placed: the row in view, and the tooltip right
        // of the window and above the crosshair, where it covers neither.
        QTimer::singleShot(1200, button, [button, &root, &crosshair] {
            crosshair.control_window().slot_list()->ensureWidgetVisible(
                crosshair.control_window().rows().at(6));
            QToolTip::showText(
                QPoint(root.frameGeometry().right() + 8, button->mapToGlobal(QPoint()).y() - 260),
                button->picture_tooltip(), button);
        });
    } else if (!control_only) {
        crosshair.open_crosshair_studio(6);
        auto* studio = root.findChild<trelvo::StudioWindow*>();
        studio->studio_add_png();
        // The photo is read off the UI thread.
        while (studio->loading()) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        move(*studio, trelvo::LayerProp::Scale, 170);
        studio->studio_add_dot();
        studio->studio_add_cross();
        move(*studio, trelvo::LayerProp::Scale, 260);
        move(*studio, trelvo::LayerProp::Opacity, 0.8);
    }

    int status = 1;
    QTimer::singleShot(2000, &app, [&] {
        status = QGuiApplication::primaryScreen()->grabWindow(0).toImage().save(
                     QString::fromLocal8Bit(argv[1]))
                     ? 0
                     : 1;
        app.quit();
    });
    app.exec();
    return status;
}
