// Pure black chosen as the global colour, through the real control window: the built-in skins
// stay visible in (1, 1, 1), the profile keeps black, and the colour button says why.
#include <gtest/gtest.h>

#include "app_harness.h"
#include "overlay/skins.h"
#include "test_profiles.h"

namespace trelvo::test {
namespace {

// Matches the button by its visible caption rather than through a control window accessor, so the
// test uses the widget a player clicks; it returns null when no button carries that caption.
QPushButton* colour_button(QWidget& root) {
    for (auto* b : root.findChildren<QPushButton*>())
        if (b->text() == QStringLiteral("Change Global Color")) return b;
    return nullptr;
}

TEST(BlackColour, EveryBuiltinSkinShowsInTheDarkestVisibleColourAndTheProfileKeepsBlack) {
    AppHarness h;
    QPushButton* button = colour_button(h.root);
    ASSERT_NE(button, nullptr);
    EXPECT_TRUE(button->toolTip().contains(QStringLiteral("(1, 1, 1)")))
        << button->toolTip().toStdString();
    // The fake dialog answers the next colour request with pure black.
    h.dialogs->colour_answers.push_back(QColor(0, 0, 0));
    button->click();
    EXPECT_EQ(h.app->session().live().color, "#000000");
    for (SlotNumber skin = 1; skin <= builtin_skin_count; ++skin) {
        h.app->change_skin(skin);
        const QImage& frame = h.app->crosshair().window().frame();
        int shown = 0;
        for (int y = 0; y < frame.height(); ++y) {
            for (int x = 0; x < frame.width(); ++x) {
                // OR-ing in 0xff000000 sets alpha to opaque, so only the RGB channels are
                // compared; every pixel must then be either (0, 0, 0) or the darkest visible
                // colour (1, 1, 1).
                const QRgb p = frame.pixel(x, y) | 0xff000000;
                ASSERT_TRUE(p == qRgb(0, 0, 0) || p == qRgb(1, 1, 1))
                    << "skin " << skin << " at " << x << "," << y;
                shown += p == qRgb(1, 1, 1);
            }
        }
        // More than four pixels in (1, 1, 1) per skin, so no built-in skin vanishes into the black
        // background.
        EXPECT_GT(shown, 4) << "skin " << skin;
    }
    ASSERT_TRUE(h.app->save_all_profiles());
    EXPECT_TRUE(h.config_bytes().contains(R"("color": "#000000")")) << h.config_bytes().constData();
}

}  // namespace
}  // namespace trelvo::test
