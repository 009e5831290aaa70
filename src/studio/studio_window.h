// The window in which a custom slot's crosshair is composed from layers.
#pragma once

#include <QImage>
#include <QPixmap>
#include <QThreadPool>
#include <QWidget>
#include <functional>
#include <optional>
#include <set>

#include "studio/layer_stack.h"
#include "studio/photo_loader.h"

class QLabel;
class QPushButton;
class QVBoxLayout;

namespace trelvo {

class CrosshairControls;
class Dialogs;
class OptionMenu;
class RealSlider;

/// What the studio needs from the program around it.
struct StudioHooks {
    Dialogs& dialogs;
    /// The colour a dot, cross or crosshair is drawn in when it is added.
    std::function<QColor()> global_colour;
    /// Called after "SAVE TO SLOT" has closed the window: the composed image on black, or
    /// nothing when the stack was empty.
    std::function<void(int slot, const std::optional<QImage>&)> save;
    /// The height in pixels of the screen the crosshair shows on, which crosshair codes are
    /// scaled to; the primary screen's when not given.
    std::function<int()> screen_height = {};
};

/// A top-level window, modal to its parent, that owns its widgets and its layer stack and is
/// deleted when it closes. A large picture's new scale shows at once from its reduced copies,
/// while the exact resize is made on a worker thread and replaces it when it comes; a resize
/// for a scale already left stops early and is never shown.
class StudioWindow final : public QWidget {
    Q_OBJECT
public:
    StudioWindow(QWidget* parent, int slot, StudioHooks hooks);

    /// Prepares img here (see LayerStack::prepare); a photo from a file is prepared off the UI
    /// thread instead.
    void add_layer(const QString& kind, const QImage& img);
    void studio_add_png();
    void studio_add_dot();
    void studio_add_cross();
    /// "+ Add Crosshair": a crosshair layer of the default parameters in the global colour.
    void studio_add_crosshair();
    /// "Paste Code": a crosshair layer from a CS2, CS:GO or Valorant code that the player
    /// enters; a code that cannot be read is refused with its reason and changes nothing.
    void studio_paste_code();
    /// "Copy Code": the active crosshair layer's CS2 code onto the clipboard, naming what the
    /// code cannot hold.
    void studio_copy_code();
    /// The active crosshair layer takes these parameters; nothing without one.
    void update_crosshair(const codes::Crosshair& crosshair);
    /// Does nothing while no layer is active.
    void update_layer_prop(LayerProp prop, double value);
    void update_studio_preview();
    void apply_studio_edits();
    void refresh_layer_menu();
    void change_active_layer(const QString& layer_name);
    /// "Delete Layer", "Layer Up" and "Layer Down": act on the active layer.
    void delete_active_layer();
    void raise_active_layer();
    void lower_active_layer();

    int editing_slot() const { return editing_slot_; }
    const LayerStack& layers() const { return layers_; }
    /// The composite last shown, transparent where no layer reaches.
    const QImage& final_export_image() const { return final_export_image_; }
    /// Whether an exact resize is still running off the UI thread; once none is, the preview
    /// shows every layer exactly at its latest values.
    bool resizing() const { return !resizing_.empty(); }
    /// Whether a chosen photo is still being read or prepared, off the UI thread. Meanwhile the
    /// window shows a busy cursor and "+ Add Photo" is disabled; the photo lands as the next
    /// layer, a large one as soon as a first look at it is made, before its reduced copies.
    bool loading() const { return photos_.loading(); }

    QLabel* preview_canvas() const { return preview_canvas_; }
    OptionMenu* layer_menu() const { return layer_menu_; }
    RealSlider* slider(LayerProp prop) const;
    /// The value shown beside a slider: the active layer's value as stored, empty without one.
    QLabel* readout(LayerProp prop) const;
    QPushButton* save_button() const { return save_button_; }
    /// The active crosshair layer's controls; hidden, keeping their room, for other layers.
    CrosshairControls* crosshair_panel() const { return crosshair_panel_; }

private:
    void build_widgets();
    QWidget* build_add_buttons();
    QWidget* build_slider_panel();
    QWidget* build_layer_buttons();
    QWidget* build_code_buttons();
    /// Shows the crosshair controls with the active layer's parameters, or hides them.
    void show_crosshair_controls();
    int screen_height() const;
    /// Brings the sliders, their readouts and the layer buttons to the active layer.
    void show_active_layer();
    /// Shows text beside prop's slider, and names the readout for assistive tools with it.
    void show_readout(LayerProp prop, const QString& text);
    /// After a change of the stack's order or size: the menu, the controls and the preview.
    void stack_changed();
    /// The layers' names in the menu, "No Layers" alone without one, with shown on its face.
    void show_layer_names(const QString& shown);
    void start_deferred_resizes();
    void resize_done(LayerId layer, int scale, const QImage& image);
    void show_preview(QImage composite);
    void add_prepared(const QString& kind, PreparedPicture picture);
    /// Where a photo's picture, its reduced copies and the end of its loading go.
    PhotoLoader::Landing photo_landing();
    void start_photo_load(const QString& path);
    void load_done();

    int editing_slot_;
    StudioHooks hooks_;
    LayerStack layers_;
    PhotoLoader photos_;
    QImage final_export_image_;
    QPixmap editor_photo_cache_;

    QLabel* preview_canvas_ = nullptr;
    OptionMenu* layer_menu_ = nullptr;
    RealSlider* x_slider_ = nullptr;
    RealSlider* y_slider_ = nullptr;
    RealSlider* scale_slider_ = nullptr;
    RealSlider* opacity_slider_ = nullptr;
    QLabel* readouts_[4] = {};  // in the order of LayerProp
    QPushButton* delete_button_ = nullptr;
    QPushButton* up_button_ = nullptr;
    QPushButton* down_button_ = nullptr;
    QPushButton* save_button_ = nullptr;
    QPushButton* add_photo_button_ = nullptr;
    QPushButton* copy_button_ = nullptr;
    CrosshairControls* crosshair_panel_ = nullptr;

    std::set<LayerId> resizing_;  // layers with a resize running
    // Last, so that it is destroyed first: its destructor waits for the running resizes,
    // which post their results to this window.
    QThreadPool resize_pool_;
};

}  // namespace trelvo
