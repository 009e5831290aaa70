// Opening the studio and taking back the crosshair composed in it.
#include <QApplication>

#include "app/crosshair_app.h"
#include "studio/studio_window.h"
#include "ui/dialogs.h"
#include "ui/window_focus.h"
#include "ui/window_placement.h"

namespace trelvo {

void CrosshairApp::open_crosshair_studio(SlotNumber slot_num) {
    // Asked for while another program has the focus (the hotkey of an empty slot pressed in
    // the game), the studio shows above it and leaves the game its keyboard.
    const bool player_is_here = QApplication::activeWindow() != nullptr;
    // One studio at a time: a second request, for any slot, brings the open one forward and
    // leaves its layers alone.
    if (!studio_window || !studio_window->isVisible()) {
        studio_window =
            new StudioWindow(&root, slot_num,
                             {.dialogs = dialogs(),
                              .global_colour = [this] { return QColor(live.color); },
                              .save =
                                  [this](SlotNumber slot, const std::optional<QImage>& image) {
                                      apply_studio_image(slot, image);
                                  },
                              // The primary screen in device pixels, as the overlay counts it.
                              .screen_height = [this] { return screen_h; }});
        place_top_level(*studio_window, &root, keep_clear_area());
        if (player_is_here)
            studio_window->show();
        else
            show_without_focus(*studio_window);
    }
    studio_window->raise();
    // A studio shown above the game waits for the player's click: a window that does not
    // accept the focus cannot be activated, and asking only makes Qt warn, once a press.
    if (player_is_here && !waits_for_click(*studio_window)) studio_window->activateWindow();
}

void CrosshairApp::apply_studio_image(SlotNumber slot, const std::optional<QImage>& image) {
    if (image) {
        live.custom_raw_images.set(slot, *image);
        live.custom_image_text.erase(slot);
        live.custom_photos.set(slot, make_display_image(*image));
        set_overlay_size(custom_size);
        current_skin = slot;
        draw_skin();
    }
    return_focus();
}

}  // namespace trelvo
