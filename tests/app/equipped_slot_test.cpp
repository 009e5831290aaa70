// The mark on the equipped slot's row, following every way the current slot changes (bound
// keys pressed on the fake hook's own thread, as a real hook delivers them), and the equip
// buttons' tooltips that show each slot as the crosshair draws it.
#include <gtest/gtest.h>

#include <QAccessible>
#include <QApplication>
#include <QHelpEvent>
#include <QRegularExpression>
#include <QToolTip>
#include <cstdlib>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "app_harness.h"
#include "slots/equip_button.h"
#include "studio/studio_window.h"
#include "test_profiles.h"

namespace trelvo::test {
namespace {

/// Each row's widgets as they stand in their row, by slot.
using RowGeometry = std::map<SlotNumber, std::vector<QRect>>;

RowGeometry row_geometry(const AppHarness& h) {
    RowGeometry out;
    for (const auto& [slot, frame] : h.app->control_window().rows()) {
        out[slot].push_back(QRect(QPoint(), frame->size()));
        for (const QWidget* w : frame->findChildren<QWidget*>()) out[slot].push_back(w->geometry());
    }
    return out;
}

// Whether the button as painted wears the mark: the middle of each edge in the mark's colour.
bool painted_marked(QWidget* button) {
    const QImage image = button->grab().toImage();
    const qreal dpr = image.devicePixelRatio();
    const int w = image.width(), h = image.height();
    const int edge = static_cast<int>(dpr);  // the outermost pixel of each edge, in device pixels
    int marked = 0;
    for (const QPoint p :
         {QPoint(w / 2, 0), QPoint(w / 2, h - edge), QPoint(0, h / 2), QPoint(w - edge, h / 2)})
        marked += image.pixelColor(p).rgb() == equipped_mark_colour().rgb();
    EXPECT_TRUE(marked == 0 || marked == 4) << marked << " of 4 edges marked";
    return marked == 4;
}

QString description_of(QWidget* w) {
    QAccessibleInterface* a = QAccessible::queryAccessibleInterface(w);
    return a ? a->text(QAccessible::Description) : QStringLiteral("(none)");
}

struct Step {
    const char* what;
    std::function<void(AppHarness&)> act;
    SlotNumber marked;
};

// Two profiles: slot 6 has a magenta picture, 7 has none (equipping it opens the studio).
QByteArray two_profiles() {
    LiveState first = live_with({1, 2, 3, 4, 5, 6, 7});
    first.custom_raw_images.set(6, ring_image(Qt::magenta));
    first.custom_photos.set(6, make_display_image(ring_image(Qt::magenta)));
    return config_of({{"Default", first}, {"Other", live_with({1, 3, 9}, {9})}});
}

const std::vector<Step> steps = {
    {"at start", [](AppHarness&) {}, 1},
    {"a click on Skin 3", [](AppHarness& h) { h.row_button(3, "Skin 3")->click(); }, 3},
    {"the bound key 6 from the hook's thread",
     [](AppHarness& h) {
         h.hook->press("6");
         wait_for([&] { return h.app->crosshair().current_slot() == 6; });
     },
     6},
    {"the bound key 2 from the hook's thread",
     [](AppHarness& h) {
         h.hook->press("2");
         wait_for([&] { return h.app->crosshair().current_slot() == 2; });
     },
     2},
    {"an empty custom slot, which opens the studio instead",
     [](AppHarness& h) {
         h.row_button(7, "Custom 7")->click();
         if (h.app->studio_window()) h.app->studio_window()->close();
     },
     2},
    {"the current slot deleted",
     [](AppHarness& h) {
         h.row_button(6, "Custom 6")->click();
         h.row_button(6, "🗑️")->click();
     },
     1},
    {"a click on Skin 3 again", [](AppHarness& h) { h.row_button(3, "Skin 3")->click(); }, 3},
    // The new rows are built while slot 3 is still on screen; slot 1 follows.
    {"a profile switch", [](AppHarness& h) { h.app->switch_profile("Other"); }, 1},
    {"the bound key 9 in the new profile",
     [](AppHarness& h) {
         h.hook->press("9");
         wait_for([&] { return h.app->crosshair().current_slot() == 9; });
     },
     9},
    {"back to the first profile", [](AppHarness& h) { h.app->switch_profile("Default"); }, 1},
};

TEST(EquippedMark, FollowsEveryChangeOfTheCurrentSlotWithoutMovingTheRows) {
    AppHarness h(two_profiles());
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        QCoreApplication::processEvents();
        const RowGeometry before = row_geometry(h);
        step.act(h);
        QCoreApplication::processEvents();
        EXPECT_EQ(h.app->crosshair().current_slot(), step.marked);
        int marked = 0;
        for (const auto& [slot, button] : h.app->control_window().equip_buttons()) {
            const bool on = slot == step.marked;
            EXPECT_EQ(button->equipped(), on) << "slot " << slot;
            EXPECT_EQ(painted_marked(button), on) << "slot " << slot;
            EXPECT_EQ(description_of(button) == equipped_description(), on) << "slot " << slot;
            marked += button->equipped();
        }
        EXPECT_LE(marked, 1);
        // Where the same rows stay (no deletion, no other profile's), the mark moved alone.
        const RowGeometry after = row_geometry(h);
        bool same_rows = after.size() == before.size();
        for (const auto& [slot, rects] : after) same_rows &= before.count(slot) == 1;
        if (same_rows) {
            for (const auto& [slot, rects] : after)
                EXPECT_EQ(rects, before.at(slot)) << "slot " << slot;
        }
    }
}

// The picture an equip button's tooltip embeds, and its shown width and height.
struct TooltipPicture {
    QImage image;
    int width = 0, height = 0;
};

std::optional<TooltipPicture> picture_in(const QString& html) {
    static const QRegularExpression img(
        R"re(<img src="data:image/png;base64,([A-Za-z0-9+/=]+)" width="([0-9.]+)" height="([0-9.]+)">)re");
    const QRegularExpressionMatch m = img.match(html);
    if (!m.hasMatch()) return std::nullopt;
    return TooltipPicture{QImage::fromData(QByteArray::fromBase64(m.captured(1).toLatin1()), "PNG"),
                          m.captured(2).toInt(), m.captured(3).toInt()};
}

/// Shows button's tooltip as a hover does; the tooltip's window, or null.
QWidget* hover_tooltip(QWidget* button) {
    QHelpEvent hover(QEvent::ToolTip, QPoint(4, 4), button->mapToGlobal(QPoint(4, 4)));
    QApplication::sendEvent(button, &hover);
    for (QWidget* top : QApplication::topLevelWidgets())
        if (top->inherits("QTipLabel") && top->isVisible()) return top;
    return nullptr;
}

struct TooltipCase {
    SlotNumber slot;
    int side;  // 0: nothing to show
};

class EquipTooltip : public testing::TestWithParam<TooltipCase> {};

TEST_P(EquipTooltip, ShowsTheSlotAsTheCrosshairDrawsItAtItsSize) {
    const TooltipCase c = GetParam();
    AppHarness h(two_profiles());
    EquipButton* button = h.app->control_window().equip_buttons().at(c.slot);
    QWidget* tip = hover_tooltip(button);
    ASSERT_NE(tip, nullptr);
    const QString html = button->picture_tooltip();
    EXPECT_TRUE(html.contains(button->text()));
    const std::optional<TooltipPicture> shown = picture_in(html);
    if (c.side == 0) {
        EXPECT_FALSE(shown.has_value());
        EXPECT_TRUE(html.contains("opens the studio")) << html.toStdString();
        QToolTip::hideText();
        return;
    }
    ASSERT_TRUE(shown.has_value()) << html.left(200).toStdString();
    EXPECT_EQ(shown->image.size(), QSize(c.side, c.side));
    EXPECT_EQ(shown->width, c.side);
    EXPECT_EQ(shown->height, c.side);
    EXPECT_GE(tip->width(), c.side);
    EXPECT_GE(tip->height(), c.side);

    // The overlay's own frame of that slot: its black is the screen showing through.
    h.row_button(c.slot, button->text())->click();
    ASSERT_EQ(h.app->crosshair().current_slot(), c.slot);
    const QImage frame = h.app->crosshair().window().frame().convertToFormat(QImage::Format_RGB32);
    ASSERT_EQ(frame.size(), shown->image.size());
    const QImage picture = shown->image.convertToFormat(QImage::Format_ARGB32);
    int drawn = 0;
    for (int y = 0; y < frame.height(); ++y)
        for (int x = 0; x < frame.width(); ++x) {
            const QRgb f = frame.pixel(x, y), p = picture.pixel(x, y);
            if ((f & 0xFFFFFFu) == 0) {
                ASSERT_EQ(qAlpha(p), 0) << x << "," << y;
            } else {
                ++drawn;
                ASSERT_EQ(p, f | 0xFF000000u) << x << "," << y;
            }
        }
    EXPECT_GT(drawn, 20);
    // The tooltip as painted shows the picture's colour (green skins, the magenta ring).
    QRgb ink = 0;
    for (int i = 0; i < picture.width() * picture.height() && !ink; ++i)
        if (qAlpha(picture.pixel(i % picture.width(), i / picture.width())) == 255)
            ink = picture.pixel(i % picture.width(), i / picture.width());
    const QImage painted = tip->grab().toImage().convertToFormat(QImage::Format_RGB32);
    int inked = 0;
    for (int y = 0; y < painted.height(); ++y)
        for (int x = 0; x < painted.width(); ++x) {
            const QRgb p = painted.pixel(x, y);
            inked += std::abs(qRed(p) - qRed(ink)) < 40 && std::abs(qGreen(p) - qGreen(ink)) < 40 &&
                     std::abs(qBlue(p) - qBlue(ink)) < 40;
        }
    EXPECT_GT(inked, 20) << "the picture is not painted in the tooltip";
    QToolTip::hideText();
}

INSTANTIATE_TEST_SUITE_P(Slots, EquipTooltip,
                         testing::Values(TooltipCase{1, 50}, TooltipCase{4, 50},
                                         TooltipCase{6, 200}, TooltipCase{7, 0}),
                         [](const auto& info) {
                             return "slot_" + std::to_string(info.param.slot);
                         });

// Asked when it shows: a new colour is in the next tooltip.
TEST(EquipTooltip, FollowsTheGlobalColour) {
    AppHarness h;
    h.dialogs->colour_answers.push_back(QColor(255, 0, 0));
    h.app->control_window().colour_button()->click();
    const auto shown = picture_in(h.app->control_window().equip_buttons().at(2)->picture_tooltip());
    ASSERT_TRUE(shown.has_value());
    int red = 0;
    for (int y = 0; y < shown->image.height(); ++y)
        for (int x = 0; x < shown->image.width(); ++x)
            red += shown->image.pixel(x, y) == qRgb(255, 0, 0);
    EXPECT_GT(red, 20);
}

}  // namespace
}  // namespace trelvo::test
