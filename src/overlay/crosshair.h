// The crosshair on the screen: its window, where it stands and how big, the slot it shows,
// the visibility switch, the move mode, and the frames a bound key shows from the hook's
// thread before the UI thread wakes.
#pragma once

#include <QColor>
#include <QImage>
#include <QObject>
#include <QRect>
#include <QSize>
#include <atomic>
#include <functional>
#include <memory>

#include "overlay/placement.h"
#include "overlay/press_order.h"

namespace trelvo {

class OverlayWindow;
class UiMailbox;
class WindowEffects;

/// What the crosshair asks of the program's state, each time it draws or a key arrives.
struct CrosshairSources {
    std::function<QColor()> colour;
    std::function<bool()> outline;
    /// slot's picture as drawn, or null; it stays valid until the live state changes.
    std::function<const QImage*(int slot)> photo;
    /// Whether slot is one of the custom slots, drawn at custom_size.
    std::function<bool(int slot)> custom;
    /// Calls each slot that a key is bound to, while the hook's thread cannot change them.
    std::function<void(const std::function<void(int slot)>&)> each_bound_slot;
    /// Where an overlay of side size goes now, from the centring rule.
    std::function<Origin(int size)> origin;
    /// Whether a rule of play (aiming, say) hides the crosshair now, whatever the switch says.
    std::function<bool()> hidden_by_rules;
    /// Hook thread: bound keys type rather than switch while a text field has the focus.
    std::function<bool()> typing;
    /// UI thread: a bound key's press arrived for slot and no later press overtook it.
    std::function<void(int slot)> bound_key;
};

class Crosshair final : public QObject {
    Q_OBJECT
public:
    static constexpr int normal_size = 50;
    static constexpr int custom_size = 200;

    /// to_ui carries the bound key's press from the hook's thread; it outlives this object.
    Crosshair(WindowEffects& effects, UiMailbox& to_ui, CrosshairSources sources);
    ~Crosshair() override;

    OverlayWindow& window() { return *window_; }
    const OverlayWindow& window() const { return *window_; }

    /// The overlay's place and side in the screen's own pixels.
    int x() const { return x_; }
    int y() const { return y_; }
    int size() const { return size_; }
    int current_slot() const { return current_slot_; }
    /// The visibility switch; read by the hook's thread.
    bool switched_on() const { return switched_on_; }
    bool moving() const { return moving_; }

    /// The primary screen in device pixels, as the overlay counts them.
    QSize screen_size() const;
    /// The screen area, in the toolkit's coordinates, that the crosshair may take around its
    /// centre: the program's windows open clear of it.
    QRect keep_clear_area() const;

    void apply_click_through();
    /// A new side around the same centre.
    void resize(int side);
    /// The place the centring rule gives, and the slots made ready around it.
    void recentre();
    /// Turns the visibility switch.
    void set_switched_on(bool on);
    /// Shows the overlay while the switch is on and no aim hides it, else hides it.
    void show_as_due();
    void set_moving(bool on);

    /// Draws the current slot.
    void draw();
    /// Shows slot at its own side around the same centre.
    void show_slot(int slot);
    /// slot as the overlay would show it now, at its own side, transparent where the screen
    /// shows through; null for a custom slot without a picture.
    QImage picture_of(int slot) const;
    /// Makes the bound slots' frames ready for the hook's thread to show at once, as the
    /// overlay stands now; none while it is hidden.
    void publish_quick_slots();

    /// Hook thread: a bound key was pressed. Its frame is shown at once when one is ready, and
    /// the press goes on to the UI thread.
    void press_bound_key(int slot);

Q_SIGNALS:
    void moving_changed(bool on);
    /// Another slot is current, however it was chosen.
    void slot_changed(int slot);

private:
    void place();

    WindowEffects& effects_;
    UiMailbox& to_ui_;
    const CrosshairSources sources_;
    std::unique_ptr<OverlayWindow> window_;
    int x_ = 0;
    int y_ = 0;
    int size_ = normal_size;
    int current_slot_ = 1;
    std::atomic<bool> switched_on_{true};
    bool moving_ = false;
    PressOrder press_order_;
};

}  // namespace trelvo
