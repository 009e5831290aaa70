// Opening the studio and taking back the crosshair composed in it.
#include <QApplication>

#include "app/control_window.h"
#include "app/crosshair_app.h"
#include "overlay/crosshair.h"
#include "profiles/profile_session.h"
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
    if (!studio_window_ || !studio_window_->isVisible()) {
        studio_window_ = new StudioWindow(
            &root_, slot_num,
            {.dialogs = dialogs(),
             .global_colour = [this] { return QColor(session_->live().color); },
             .save = [this](
                         SlotNumber slot,
                         const std::optional<QImage>& image) { apply_studio_image(slot, image); },
             // The primary screen in device pixels, as the overlay counts it.
             .screen_height = [this] { return crosshair_->screen_size().height(); }});
        place_top_level(*studio_window_, &root_, keep_clear_area());
        if (player_is_here)
            studio_window_->show();
        else
            show_without_focus(*studio_window_);
    }
    studio_window_->raise();
    // A studio shown above the game waits for the player's click: a window that does not
    // accept the focus cannot be activated, and asking only makes Qt warn, once a press.
    if (player_is_here && !waits_for_click(*studio_window_)) studio_window_->activateWindow();
}

void CrosshairApp::apply_studio_image(SlotNumber slot, const std::optional<QImage>& image) {
    if (image) {
        session_->set_custom_image(slot, *image);
        crosshair_->show_slot(slot);
    }
    return_focus();
}

}  // namespace trelvo
