// The crosshair layer through the real studio: pasting, refusing and copying codes, and the
// layer's controls.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QGuiApplication>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>

#include "app_harness.h"
#include "codes/crosshair_code.h"
#include "studio/compositor.h"
#include "studio/crosshair_controls.h"
#include "studio/studio_window.h"
#include "ui/option_menu.h"

namespace trelvo::test {
namespace {

// CS2's own form: T style, length 8, thickness 2, gap −3, green, full outline, at 1080 lines.
const QString cs2_code = QStringLiteral("CS6zisRTJCDjTtCc3EOh4KSzc6yz3iMJEt5QQcCE94E2ze");

// Opens the studio for slot 6 and returns the first visible StudioWindow under the harness root.
// If none is found it records a non-fatal failure and returns null, so callers ASSERT on the
// result before using it.
StudioWindow* open_studio(AppHarness& h) {
    h.app->open_crosshair_studio(6);
    for (auto* w : h.root.findChildren<StudioWindow*>())
        if (w->isVisible()) return w;
    ADD_FAILURE() << "no studio";
    return nullptr;
}

// Returns the first push button whose text equals the caption exactly. A miss records a failure
// but still returns null, and most callers click the result at once.
QPushButton* button(const QWidget* w, const QString& caption) {
    for (auto* b : w->findChildren<QPushButton*>())
        if (b->text() == caption) return b;
    ADD_FAILURE() << "no button " << caption.toStdString();
    return nullptr;
}

// Looks a control up by its object name, so a renamed widget fails here, with the name printed,
// rather than at the use.
template <class T>
T* control(const StudioWindow* s, const char* name) {
    T* w = s->findChild<T*>(QString::fromLatin1(name));
    EXPECT_TRUE(w) << name;
    return w;
}

// Null both when no layer is active and when the active layer carries no crosshair. The pointer
// points into the layer, so tests fetch it again after each change instead of keeping it.
const codes::Crosshair* active_crosshair(const StudioWindow* s) {
    const Layer* layer = s->layers().active();
    return layer && layer->crosshair ? &*layer->crosshair : nullptr;
}

/// The preview's pixel as the player sees it, on black.
QRgb shown(const StudioWindow* s, int x, int y) {
    // The OR sets the alpha byte to 255 and leaves red, green and blue as stored, so comparisons
    // with qRgb look at colour only.
    return s->preview_canvas()->pixmap().toImage().pixel(x, y) | 0xff000000u;
}

TEST(CrosshairStudio, PasteAddsTheCodesCrosshairAsTheActiveLayer) {
    AppHarness h;
    StudioWindow* s = open_studio(h);
    ASSERT_TRUE(s);
    // A dot goes in first so that the pasted crosshair lands above another layer. The name counter
    // then runs across kinds and gives "Crosshair 2".
    button(s, "+ Add Dot")->click();
    // Padded with spaces and a newline, so the paste has to trim the answer before reading it.
    h.dialogs->text_answers.push_back(QStringLiteral("  %1\n").arg(cs2_code));
    button(s, "Paste Code")->click();
    // Exactly one text prompt, titled and parented to the studio.
    ASSERT_EQ(h.dialogs->text_requests.size(), 1u);
    EXPECT_EQ(h.dialogs->text_requests[0].title, "Crosshair Code");
    EXPECT_EQ(h.dialogs->text_requests[0].parent, s);
    EXPECT_TRUE(h.dialogs->errors.empty());
    EXPECT_EQ(s->layers().names(), (QStringList{"Dot 1", "Crosshair 2"}));
    EXPECT_EQ(s->layer_menu()->shown_name(), "Crosshair 2");
    const codes::Crosshair* c = active_crosshair(s);
    ASSERT_TRUE(c);
    EXPECT_EQ(c->style, codes::CrosshairStyle::t);
    EXPECT_EQ(c->lines, (codes::CrosshairLines{.length = 8, .thickness = 2, .gap = -3}));
    // Drawn over the dot at the centre of the canvas: the line, green, the outline near black.
    EXPECT_EQ(shown(s, 94, 99), qRgb(0, 255, 0));
    EXPECT_EQ(shown(s, 93, 99), qRgb(1, 1, 1));
    EXPECT_EQ(shown(s, 99, 93), qRgb(0, 255, 0)) << "the dot below shows where T has no line";
    // The panel shows as soon as the active layer is a crosshair, and its controls hold the pasted
    // values.
    EXPECT_TRUE(s->crosshair_panel()->isVisible());
    EXPECT_EQ(control<QSpinBox>(s, "crosshair_length")->value(), 8);
    EXPECT_EQ(control<QSpinBox>(s, "crosshair_gap")->value(), -3);
    EXPECT_EQ(control<QComboBox>(s, "crosshair_style")->currentText(), "T");
    EXPECT_EQ(control<QComboBox>(s, "crosshair_outline")->currentText(), "Outline");
}

TEST(CrosshairStudio, ACodeThatCannotBeReadIsRefusedAndChangesNothing) {
    const std::pair<QString, QString> rows[] = {
        {QStringLiteral("CSGO-WsnnD-eHaMw-QNDf9-oxuDh-ydOUE"), "checksum is wrong"},
        {QStringLiteral("CSGO-WsnnD-eHaMw-QNDf9-oxuDh-ydOU0"),
         "character that no crosshair code uses"},
        {QStringLiteral("CSGO-EwfiT-zwSCb-Sfuhp-nEVto-isMHA"),
         "a version this program does not know"},
        {QStringLiteral("0;P;c;red"), "not a number"},
        {QStringLiteral("my crosshair"), "not a crosshair code"},
    };
    // Each row gets its own harness and studio, so one refused code cannot leave state for the
    // next.
    for (const auto& [code, says] : rows) {
        AppHarness h;
        StudioWindow* s = open_studio(h);
        ASSERT_TRUE(s);
        // An existing layer and a snapshot of the export image let the test show that a refusal
        // leaves both untouched.
        button(s, "+ Add Cross")->click();
        const QImage before = s->final_export_image();
        h.dialogs->text_answers.push_back(code);
        button(s, "Paste Code")->click();
        // The failing code is printed, since the loop otherwise gives no hint of which row failed.
        ASSERT_EQ(h.dialogs->errors.size(), 1u) << code.toStdString();
        EXPECT_EQ(h.dialogs->errors[0].title, "Crosshair Code");
        EXPECT_TRUE(h.dialogs->errors[0].text.contains(says))
            << h.dialogs->errors[0].text.toStdString();
        EXPECT_EQ(s->layers().names(), QStringList{"Cross 1"});
        EXPECT_EQ(s->final_export_image(), before);
        EXPECT_FALSE(s->crosshair_panel()->isVisible());
    }
    // A cancelled prompt asks nothing more.
    AppHarness h;
    StudioWindow* s = open_studio(h);
    // An empty optional is how the fake dialog answers a cancel.
    h.dialogs->text_answers.push_back(std::nullopt);
    button(s, "Paste Code")->click();
    EXPECT_TRUE(h.dialogs->errors.empty());
    // The studio opened with no layers, and a cancel adds none and reports nothing.
    EXPECT_TRUE(s->layers().empty());
}

TEST(CrosshairStudio, CopyPutsTheCs2CodeOnTheClipboardAndNamesWhatItCannotHold) {
    AppHarness h;
    StudioWindow* s = open_studio(h);
    ASSERT_TRUE(s);
    QPushButton* copy = button(s, "Copy Code");
    // With no crosshair layer the button is disabled.
    EXPECT_FALSE(copy->isEnabled()) << "no crosshair layer yet";
    h.dialogs->text_answers.push_back(cs2_code);
    button(s, "Paste Code")->click();
    ASSERT_TRUE(copy->isEnabled());
    // Cleared first, so the text read after the click can only have come from this copy.
    QGuiApplication::clipboard()->clear();
    copy->click();
    // The code read back is the crosshair pasted; this one the code holds whole.
    const QString copied = QGuiApplication::clipboard()->text();
    // 46 characters, the same length as cs2_code.
    EXPECT_TRUE(copied.startsWith("CS") && copied.size() == 46) << copied.toStdString();
    // The check compares decoded crosshairs, not strings, so the copied text need not match the
    // pasted one character for character.
    EXPECT_EQ(codes::read_crosshair_code(copied.toStdString(), 1080).value().crosshair,
              *active_crosshair(s));
    EXPECT_TRUE(h.dialogs->infos.empty());

    // A Valorant crosshair's outer lines and line opacity have no place in a CS2 code.
    h.dialogs->text_answers.push_back(QStringLiteral("0;P;c;1;d;1"));
    button(s, "Paste Code")->click();
    // The copy still goes ahead; the note only names what the code dropped.
    copy->click();
    ASSERT_EQ(h.dialogs->infos.size(), 1u);
    EXPECT_EQ(h.dialogs->infos[0].title, "Crosshair Code");
    EXPECT_TRUE(h.dialogs->infos[0].text.contains("the outer lines and the lines' own opacity"))
        << h.dialogs->infos[0].text.toStdString();
    EXPECT_NE(QGuiApplication::clipboard()->text(), copied);

    // What is copied is the layer as the canvas shows it: at scale 400 twice as large (the
    // outline too, which the code cannot widen), at opacity 0.5 half as opaque; its place off
    // the centre has no room in the code.
    h.dialogs->text_answers.push_back(cs2_code);
    button(s, "Paste Code")->click();
    // The expected numbers are derived from these two props. Scale 400 doubles length 8, thickness
    // 2 and gap −3 to 16, 4 and −6. Opacity 0.5 takes alpha 255 to 127.5, which is stored as 128.
    s->update_layer_prop(LayerProp::Scale, 400);
    s->update_layer_prop(LayerProp::Opacity, 0.5);
    copy->click();
    ASSERT_EQ(h.dialogs->infos.size(), 2u);
    EXPECT_TRUE(
        h.dialogs->infos[1].text.contains("It cannot hold an outline thicker than 1 "
                                          "pixel, so"))
        << h.dialogs->infos[1].text.toStdString();
    const codes::Crosshair big =
        codes::read_crosshair_code(QGuiApplication::clipboard()->text().toStdString(), 1080)
            .value()
            .crosshair;
    EXPECT_EQ(big.lines, (codes::CrosshairLines{.length = 16, .thickness = 4, .gap = -6}));
    EXPECT_EQ(big.colour, (codes::Rgba{0, 255, 0, 128}));
    // Moving the layer off the centre adds a second item, so the note now joins two things with
    // "and".
    s->update_layer_prop(LayerProp::X, 5);
    copy->click();
    ASSERT_EQ(h.dialogs->infos.size(), 3u);
    EXPECT_TRUE(h.dialogs->infos[2].text.contains(
        "an outline thicker than 1 pixel and the layer's place off the centre"))
        << h.dialogs->infos[2].text.toStdString();

    // Another layer active: nothing to copy.
    button(s, "+ Add Dot")->click();
    // Adding a dot makes it the active layer, so Copy is disabled again.
    EXPECT_FALSE(copy->isEnabled());
}

TEST(CrosshairStudio, TheControlsEditTheActiveCrosshairLayer) {
    AppHarness h;
    StudioWindow* s = open_studio(h);
    ASSERT_TRUE(s);
    // Set before the layer is added: a new crosshair takes the session colour. The later change to
    // green shows that an existing layer does not follow it.
    h.app->session().set_colour("#ff8000");
    button(s, "+ Add Crosshair")->click();
    EXPECT_EQ(s->layers().names(), QStringList{"Crosshair 1"});
    ASSERT_TRUE(active_crosshair(s));
    EXPECT_EQ(*active_crosshair(s), (codes::Crosshair{.colour = {255, 128, 0, 255}}))
        << "the defaults in the global colour";
    h.app->session().set_colour("#00ff00");

    control<QSpinBox>(s, "crosshair_length")->setValue(12);
    control<QSpinBox>(s, "crosshair_gap")->setValue(-1);
    control<QSpinBox>(s, "crosshair_thickness")->setValue(3);
    // Clicking toggles the dot on.
    control<QCheckBox>(s, "crosshair_dot")->click();
    control<QSpinBox>(s, "crosshair_alpha")->setValue(200);
    QComboBox* outline = control<QComboBox>(s, "crosshair_outline");
    outline->setCurrentIndex(2);
    // setCurrentIndex does not emit activated, which the combo sends only on a user's choice, so
    // the test emits it by hand. Index 2 is the half outline, and style index 3 is the circle.
    Q_EMIT outline->activated(2);
    control<QSpinBox>(s, "crosshair_outline_thickness")->setValue(2);
    QComboBox* style = control<QComboBox>(s, "crosshair_style");
    style->setCurrentIndex(3);
    Q_EMIT style->activated(3);
    // The answers are used in order: red for the line colour, blue for the outline colour.
    h.dialogs->colour_answers.push_back(QColor(255, 0, 0));
    h.dialogs->colour_answers.push_back(QColor(0, 0, 255));
    control<QPushButton>(s, "crosshair_colour")->click();
    control<QPushButton>(s, "crosshair_outline_colour")->click();

    // dot_size is 3 because it took the thickness set above.
    const codes::Crosshair expected{.style = codes::CrosshairStyle::circle,
                                    .lines = {.length = 12, .thickness = 3, .gap = -1},
                                    .outline = codes::Outline::half,
                                    .outline_thickness = 2,
                                    .outline_colour = {0, 0, 255, 255},
                                    .dot = true,
                                    .dot_size = 3,  // it followed the thickness
                                    .colour = {255, 0, 0, 200}};
    EXPECT_EQ(*active_crosshair(s), expected);
    // The dialog opened at the layer's orange, carrying the alpha of 200 set earlier, not at the
    // session's green.
    EXPECT_EQ(h.dialogs->colour_initials[0], QColor(255, 128, 0, 200)) << "opened at the colour";
    // The preview is that crosshair drawn.
    EXPECT_EQ(s->final_export_image(), composite(s->layers().layers()));
    EXPECT_NE(qAlpha(s->final_export_image().pixel(100, 100)), 0) << "the dot";

    // Picking another layer and back shows each layer's own values.
    button(s, "+ Add Crosshair")->click();
    // A second crosshair shows the default length of 6; switching back restores 12 and Circle.
    EXPECT_EQ(control<QSpinBox>(s, "crosshair_length")->value(), 6);
    s->change_active_layer("Crosshair 1");
    EXPECT_EQ(control<QSpinBox>(s, "crosshair_length")->value(), 12);
    EXPECT_EQ(control<QComboBox>(s, "crosshair_style")->currentText(), "Circle");
}

TEST(CrosshairStudio, TheControlsShowOnlyForACrosshairLayerAndMoveNothing) {
    AppHarness h;
    StudioWindow* s = open_studio(h);
    ASSERT_TRUE(s);
    // Records where each visible widget outside the panel sits, in window coordinates. The panel
    // itself is not its own descendant, so it stays in the list.
    const auto places = [s] {
        std::vector<QRect> out;
        for (QWidget* w : s->findChildren<QWidget*>())
            if (w->isVisible() && !s->crosshair_panel()->isAncestorOf(w))
                out.push_back(QRect(w->mapTo(s, QPoint()), w->size()));
        return out;
    };
    button(s, "+ Add Dot")->click();
    EXPECT_FALSE(s->crosshair_panel()->isVisible());
    const std::vector<QRect> with_dot = places();
    button(s, "+ Add Crosshair")->click();
    EXPECT_TRUE(s->crosshair_panel()->isVisible());
    std::vector<QRect> with_crosshair = places();
    // Removes the panel's own rectangle, leaving only the widgets that must not have moved.
    std::erase(with_crosshair,
               QRect(s->crosshair_panel()->mapTo(s, QPoint()), s->crosshair_panel()->size()));
    EXPECT_EQ(with_crosshair, with_dot);
    // The controls fit the window, above "SAVE TO SLOT".
    const QRect panel(s->crosshair_panel()->mapTo(s, QPoint()), s->crosshair_panel()->size());
    EXPECT_TRUE(s->rect().contains(panel));
    // The panel ends above the save button.
    EXPECT_LT(panel.bottom(), s->save_button()->geometry().top());
    s->change_active_layer("Dot 1");
    EXPECT_FALSE(s->crosshair_panel()->isVisible());
    // Hiding the panel again restores the layout seen with the dot.
    EXPECT_EQ(places(), with_dot);
}

TEST(CrosshairStudio, ASavedCrosshairReachesTheSlotAsItWasShown) {
    AppHarness h;
    StudioWindow* s = open_studio(h);
    ASSERT_TRUE(s);
    h.dialogs->text_answers.push_back(cs2_code);
    button(s, "Paste Code")->click();
    // Both images are converted to one format so that the equality compares pixels, not storage.
    const QImage shown_image =
        s->preview_canvas()->pixmap().toImage().convertToFormat(QImage::Format_RGBA8888);
    s->save_button()->click();
    // Slot 6, the same slot the studio was opened for.
    const QImage* raw = h.app->session().live().custom_raw_images.find(6);
    ASSERT_TRUE(raw);
    const QImage saved = raw->convertToFormat(QImage::Format_RGBA8888);
    EXPECT_EQ(saved.size(), QSize(200, 200));
    EXPECT_EQ(saved, shown_image);
    // The pixel the preview test found green is stored fully opaque.
    EXPECT_EQ(saved.pixel(94, 99), qRgba(0, 255, 0, 255));
}

}  // namespace
}  // namespace trelvo::test
