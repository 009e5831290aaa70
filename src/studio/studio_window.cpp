/*
 * Builds the studio window and routes each user action to the LayerStack, then refreshes the menu,
 * sliders, readouts and preview through stack_changed or update_studio_preview. The preview is
 * composed at once from what the stack holds. Each resize job the stack still owes runs on
 * resize_pool_ and posts its image back to the UI thread, where resize_done stores it and composes
 * again. resizing_ keeps at most one running job per layer. A photo loads through photos_, whose
 * landing adds the layer, then its reduced copies, then re-enables the button. Saving composes the
 * stack, closes the window and hands the result to the save hook.
 */
#include "studio/studio_window.h"

#include <QClipboard>
#include <QFrame>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QThread>
#include <QVBoxLayout>

#include "codes/crosshair_code.h"
#include "platform/system_hints.h"
#include "studio/compositor.h"
#include "studio/crosshair_controls.h"
#include "studio/crosshair_layer.h"
#include "ui/dialogs.h"
#include "ui/option_menu.h"
#include "ui/real_slider.h"
#include "ui/theme.h"
#include "ui/window_focus.h"

namespace trelvo {

namespace {

// The menu's only entry and its face while the stack is empty; also what stack_changed shows when
// no layer is active.
const QString no_layers = QStringLiteral("No Layers");
const QString code_title = QStringLiteral("Crosshair Code");

/// Phrases joined for a sentence: "a", "a and b", "a, b and c".
QString listed(const std::vector<std::string>& items) {
    QString out;
    for (std::size_t i = 0; i < items.size(); ++i) {
        // Each item after the first takes a separator, and only the last takes " and "; no items
        // give an empty string.
        if (i > 0) out += i + 1 == items.size() ? QStringLiteral(" and ") : QStringLiteral(", ");
        out += QString::fromStdString(items[i]);
    }
    return out;
}

// Room for "-100", "0.60" and "400 px" beside a slider.
constexpr int readout_width = 44;

/// A layer's value as it is stored: whole pixels, or the opacity to two places.
QString stored_value_text(const Layer& layer, LayerProp prop) {
    switch (prop) {
        case LayerProp::X: return QString::number(layer.x);
        case LayerProp::Y: return QString::number(layer.y);
        case LayerProp::Scale: return QStringLiteral("%1 px").arg(layer.scale);
        case LayerProp::Opacity: return QString::number(layer.opacity, 'f', 2);
    }
    // Reached only by a prop that none of the four cases name; the readout is then empty.
    return {};
}

/// Adds widget centred, with the given space above and below.
void place(QVBoxLayout& column, QWidget* widget, int above, int below) {
    column.addSpacing(above);
    column.addWidget(widget, 0, Qt::AlignHCenter);
    column.addSpacing(below);
}

QLabel* make_label(const QString& text, const QFont& font, const QString& colour = {}) {
    auto* label = new QLabel(text);
    label->setFont(font);
    // Without a colour the label keeps the style it inherits.
    if (!colour.isEmpty()) label->setStyleSheet(QStringLiteral("color: %1;").arg(colour));
    return label;
}

/// Lowers the calling thread below the UI thread, for the exact resizes: the preview already
/// shows an approximation meanwhile, and the sliders should keep answering first. Threads the
/// caller starts later inherit it.
void give_way_to_the_ui() { lower_thread_priority(); }

QPushButton* make_button(const QString& caption, const ButtonLook& look) {
    auto* b = new QPushButton(caption);
    b->setStyleSheet(button_style(look));
    // A click leaves keyboard focus where it was.
    b->setFocusPolicy(Qt::NoFocus);
    return b;
}

}  // namespace

StudioWindow::StudioWindow(QWidget* parent, int slot, StudioHooks hooks)
    : QWidget(parent, Qt::Window | Qt::WindowStaysOnTopHint),
      editing_slot_(slot),
      hooks_(std::move(hooks)),
      photos_(*this, photo_landing()) {
    // close() then schedules deletion with deleteLater rather than deleting at once, so
    // apply_studio_edits can still read hooks_ and editing_slot_ after its close().
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowModality(Qt::WindowModal);
    setWindowTitle(QStringLiteral("Studio - Slot %1").arg(slot));
    setFixedSize(480, 820);
    setObjectName(QStringLiteral("studio_window"));
    setStyleSheet(QStringLiteral("QWidget#studio_window { background: #050505; }"));
    setAttribute(Qt::WA_StyledBackground);
    // Centred on the parent; with none, placement is left to the platform.
    if (parent) move(parent->geometry().center() - rect().center());
    // Widgets first: the three calls after it use the menu, sliders, readouts and buttons it
    // creates, and with no layer they leave the sliders and layer buttons disabled.
    build_widgets();
    refresh_layer_menu();
    show_active_layer();
    update_studio_preview();
}

void StudioWindow::build_widgets() {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    place(*column,
          make_label(QStringLiteral("CUSTOM STUDIO (SLOT %1)").arg(editing_slot_),
                     arial(18, true, true), QStringLiteral("#0077ff")),
          10, 10);

    preview_canvas_ = new QLabel;
    preview_canvas_->setObjectName(QStringLiteral("preview_canvas"));
    // The border lies outside the 200 × 200 drawing area.
    preview_canvas_->setFixedSize(canvas_side + 4, canvas_side + 4);
    preview_canvas_->setAlignment(Qt::AlignCenter);
    preview_canvas_->setStyleSheet(
        QStringLiteral("QLabel#preview_canvas { background: black; border: 2px solid #0044cc; }"));
    place(*column, preview_canvas_, 5, 5);
    // "gray" as the layout means it, 190 in each channel (CSS's gray is 128).
    place(*column,
          make_label(QStringLiteral("200x200 Canvas"), arial(10), QStringLiteral("#bebebe")), 0, 0);
    place(*column, build_add_buttons(), 10, 10);

    layer_menu_ = new OptionMenu;
    layer_menu_->setFixedSize(140, 28);
    // activated fires only on a user's choice, not on changes made by code, so refilling the menu
    // never switches the active layer.
    connect(layer_menu_, &QComboBox::activated, this,
            [this](int index) { change_active_layer(layer_menu_->itemText(index)); });
    place(*column, layer_menu_, 10, 10);

    column->addSpacing(5);
    column->addWidget(build_slider_panel());
    column->addSpacing(5);
    // Below the panel, where the layout leaves room: nothing above moves for them.
    place(*column, build_layer_buttons(), 10, 0);
    // The crosshair's buttons and controls take the room left below: the widgets above never
    // move, whichever layer is active.
    place(*column, build_code_buttons(), 8, 0);
    // Each edit in the panel comes back through update_crosshair; the panel starts hidden until a
    // crosshair layer is active.
    crosshair_panel_ = new CrosshairControls(
        hooks_.dialogs, [this](const codes::Crosshair& c) { update_crosshair(c); });
    crosshair_panel_->setVisible(false);
    place(*column, crosshair_panel_, 6, 0);
    column->addStretch(1);

    save_button_ =
        make_button(QStringLiteral("SAVE TO SLOT"), {.fill = "#00aa00", .hover = "#008800"});
    save_button_->setFixedSize(200, 45);
    save_button_->setFont(arial(14, true));
    connect(save_button_, &QPushButton::clicked, this, [this] { apply_studio_edits(); });
    place(*column, save_button_, 20, 20);
}

QWidget* StudioWindow::build_add_buttons() {
    auto* row_widget = new QWidget;
    auto* row = new QHBoxLayout(row_widget);
    row->setContentsMargins(0, 5, 0, 5);
    row->setSpacing(0);
    const std::pair<QString, void (StudioWindow::*)()> buttons[] = {
        {QStringLiteral("+ Add Photo"), &StudioWindow::studio_add_png},
        {QStringLiteral("+ Add Dot"), &StudioWindow::studio_add_dot},
        {QStringLiteral("+ Add Cross"), &StudioWindow::studio_add_cross},
    };
    for (const auto& [caption, command] : buttons) {
        QPushButton* b = make_button(caption, {.fill = "#222222"});
        b->setFixedSize(120, 28);
        connect(b, &QPushButton::clicked, this, command);
        // Kept so that start_photo_load and load_done can disable and enable it around a load.
        if (command == &StudioWindow::studio_add_png) add_photo_button_ = b;
        row->addSpacing(5);
        row->addWidget(b);
        row->addSpacing(5);
    }
    return row_widget;
}

QWidget* StudioWindow::build_slider_panel() {
    auto* holder = new QWidget;
    auto* sides = new QHBoxLayout(holder);
    sides->setContentsMargins(20, 0, 20, 0);
    auto* panel = new QFrame;
    panel->setObjectName(QStringLiteral("slider_panel"));
    panel->setStyleSheet(
        QStringLiteral("QFrame#slider_panel { background: #111111; border-radius: 10px; }"));
    sides->addWidget(panel);

    auto* column = new QVBoxLayout(panel);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    struct Row {
        QString label;
        // A reference to the window's member, so that assigning r.slider below fills x_slider_ and
        // the others.
        RealSlider*& slider;
        double from, to;
        LayerProp prop;
        int decimals = 0;
    };
    const Row rows[] = {
        {QStringLiteral("X Position (Left/Right)"), x_slider_, -100, 100, LayerProp::X},
        {QStringLiteral("Y Position (Up/Down)"), y_slider_, -100, 100, LayerProp::Y},
        {QStringLiteral("Size Scale"), scale_slider_, min_layer_scale, max_layer_scale,
         LayerProp::Scale},
        {QStringLiteral("Opacity (Transparency)"), opacity_slider_, 0.1, 1.0, LayerProp::Opacity,
         2},
    };
    for (std::size_t i = 0; i < std::size(rows); ++i) {
        const Row& r = rows[i];
        place(*column, make_label(r.label, arial(12, true)), i == 0 ? 10 : 0, 0);
        r.slider = new RealSlider(r.from, r.to, r.decimals);
        r.slider->setAccessibleName(r.label);
        // rows is local to this function and the lambda outlives it, so the prop is captured by
        // value.
        const LayerProp prop = r.prop;
        connect(r.slider, &RealSlider::moved, this,
                [this, prop](double value) { update_layer_prop(prop, value); });
        // The readout sits right of the slider, balanced by a space as wide on the left, so
        // that the slider stays centred.
        auto* line = new QWidget;
        auto* parts = new QHBoxLayout(line);
        parts->setContentsMargins(0, 0, 0, 0);
        parts->setSpacing(8);
        // readouts_ is indexed by the prop's value, as readout() reads it, which keeps it in
        // LayerProp's order.
        QLabel*& readout = readouts_[std::size_t(prop)];
        readout = make_label({}, arial(11), QStringLiteral("#bebebe"));
        readout->setFixedWidth(readout_width);
        readout->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        // 44 + 8 = 52 px on the left matches the readout's 44 px and the 8 px gap before it on the
        // right.
        parts->addSpacing(readout_width + parts->spacing());
        parts->addWidget(r.slider);
        parts->addWidget(readout);
        // The last row takes 15 px below it to close the panel; the others take 5.
        place(*column, line, 5, i + 1 == std::size(rows) ? 15 : 5);
    }
    return holder;
}

QWidget* StudioWindow::build_layer_buttons() {
    auto* row_widget = new QWidget;
    auto* row = new QHBoxLayout(row_widget);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(10);
    // Each QPushButton*& binds the member that the loop fills.
    const std::tuple<QString, QPushButton*&, void (StudioWindow::*)()> buttons[] = {
        {QStringLiteral("Delete Layer"), delete_button_, &StudioWindow::delete_active_layer},
        {QStringLiteral("Layer Up"), up_button_, &StudioWindow::raise_active_layer},
        {QStringLiteral("Layer Down"), down_button_, &StudioWindow::lower_active_layer},
    };
    for (const auto& [caption, button, command] : buttons) {
        button = make_button(caption, {.fill = "#222222"});
        button->setFixedSize(120, 28);
        connect(button, &QPushButton::clicked, this, command);
        row->addWidget(button);
    }
    return row_widget;
}

QWidget* StudioWindow::build_code_buttons() {
    auto* row_widget = new QWidget;
    auto* row = new QHBoxLayout(row_widget);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(10);
    const std::pair<QString, void (StudioWindow::*)()> buttons[] = {
        {QStringLiteral("+ Add Crosshair"), &StudioWindow::studio_add_crosshair},
        {QStringLiteral("Paste Code"), &StudioWindow::studio_paste_code},
        {QStringLiteral("Copy Code"), &StudioWindow::studio_copy_code},
    };
    for (const auto& [caption, command] : buttons) {
        QPushButton* b = make_button(caption, {.fill = "#222222"});
        b->setFixedSize(120, 28);
        connect(b, &QPushButton::clicked, this, command);
        // Kept so that show_crosshair_controls enables it only for a crosshair layer.
        if (command == &StudioWindow::studio_copy_code) copy_button_ = b;
        row->addWidget(b);
    }
    return row_widget;
}

void StudioWindow::update_crosshair(const codes::Crosshair& crosshair) {
    // When set_crosshair returns false, nothing is redrawn; otherwise the controls show back the
    // parameters the layer holds after codes::within_limits.
    if (!layers_.set_crosshair(codes::within_limits(crosshair))) return;
    show_crosshair_controls();
    update_studio_preview();
}

void StudioWindow::show_crosshair_controls() {
    const Layer* layer = layers_.active();
    // Hidden, with Copy Code disabled, unless the active layer holds a crosshair.
    const bool shown = layer && layer->crosshair;
    crosshair_panel_->setVisible(shown);
    copy_button_->setEnabled(shown);
    if (shown) crosshair_panel_->show_crosshair(*layer->crosshair);
}

int StudioWindow::screen_height() const {
    // A given hook wins over the screen.
    if (hooks_.screen_height) return hooks_.screen_height();
    // Otherwise the primary screen's logical height times its device pixel ratio, so 1080 × 1.25
    // gives 1350; 1080 when there is no primary screen.
    const QScreen* screen = QGuiApplication::primaryScreen();
    // The game counts device pixels, as the overlay draws them.
    return screen ? int(std::lround(screen->geometry().height() * screen->devicePixelRatio()))
                  : 1080;
}

void StudioWindow::studio_add_crosshair() {
    // In the global colour, as a dot or cross is, fixed when it is added.
    const QColor colour = hooks_.global_colour();
    // Opaque, with alpha 255 whatever the global colour's own alpha; the other fields keep
    // codes::Crosshair's defaults.
    layers_.add_crosshair(
        codes::Crosshair{.colour = {std::uint8_t(colour.red()), std::uint8_t(colour.green()),
                                    std::uint8_t(colour.blue()), 255}});
    stack_changed();
}

void StudioWindow::studio_paste_code() {
    const std::optional<QString> text = hooks_.dialogs.ask_text(
        this, code_title, QStringLiteral("Paste a CS2, CS:GO or Valorant crosshair code:"), {});
    // Cancel or a blank entry leaves without an error and without a layer.
    if (!text || text->trimmed().isEmpty()) return;
    // Codes are read against the screen height, as studio_copy_code writes them.
    const codes::Read<codes::PastedCrosshair> pasted =
        codes::read_crosshair_code(text->toStdString(), screen_height());
    if (!pasted) {
        // The reader's own reason is shown, and the stack stays as it was.
        hooks_.dialogs.show_error(this, code_title, QString::fromStdString(pasted.error()));
        return;
    }
    layers_.add_crosshair(pasted.value().crosshair);
    stack_changed();
}

void StudioWindow::studio_copy_code() {
    const Layer* layer = layers_.active();
    if (!layer || !layer->crosshair) return;
    // What the canvas shows of it: scaled and faded, which the code can hold; its place off
    // the centre it cannot.
    codes::CopiedCode copied = codes::cs2_code_of(crosshair_as_shown(*layer), screen_height());
    // The offset is the one loss added here to what cs2_code_of reports it could not hold.
    if (layer->x != 0 || layer->y != 0)
        copied.not_held.emplace_back("the layer's place off the centre");
    QGuiApplication::clipboard()->setText(QString::fromStdString(copied.code));
    // With nothing lost the copy is silent; otherwise one message names every loss, joined by
    // listed.
    if (!copied.not_held.empty())
        hooks_.dialogs.show_info(this, code_title,
                                 QStringLiteral("The CS2 code is on the clipboard. It cannot "
                                                "hold %1, so the game shows the crosshair "
                                                "without them.")
                                     .arg(listed(copied.not_held)));
}

QLabel* StudioWindow::readout(LayerProp prop) const { return readouts_[std::size_t(prop)]; }

void StudioWindow::show_readout(LayerProp prop, const QString& text) {
    QLabel* label = readout(prop);
    label->setText(text);
    // Read on its own, a number says nothing: its caption comes with it.
    const QString caption = slider(prop)->accessibleName();
    // For example "Size Scale: 40 px"; the caption alone while no layer is active and the text is
    // empty.
    label->setAccessibleName(text.isEmpty() ? caption : caption + QStringLiteral(": ") + text);
}

void StudioWindow::show_active_layer() {
    const Layer* layer = layers_.active();
    const int index = layers_.active_index();
    // Without a layer the sliders are disabled and keep their last positions, and the readouts are
    // empty.
    for (LayerProp prop : {LayerProp::X, LayerProp::Y, LayerProp::Scale, LayerProp::Opacity}) {
        slider(prop)->setEnabled(layer != nullptr);
        if (layer) slider(prop)->set_stored_value(layer_prop(*layer, prop));
        show_readout(prop, layer ? stored_value_text(*layer, prop) : QString());
    }
    if (layer) {
        x_slider_->set_real_value(layer->x);
        y_slider_->set_real_value(layer->y);
        scale_slider_->set_real_value(layer->scale);
        opacity_slider_->set_real_value(layer->opacity);
    }
    show_crosshair_controls();
    delete_button_->setEnabled(layer != nullptr);
    // With three layers, for example, index 2 disables Layer Up and index 0 disables Layer Down.
    up_button_->setEnabled(layer && index + 1 < int(layers_.layers().size()));
    down_button_->setEnabled(layer && index > 0);
}

void StudioWindow::stack_changed() {
    const Layer* layer = layers_.active();
    // The menu's face shows the active layer's name, or "No Layers" when none is active.
    show_layer_names(layer ? layer->name : no_layers);
    show_active_layer();
    update_studio_preview();
}

void StudioWindow::delete_active_layer() {
    // A false result from the stack refreshes nothing; the same holds for raising and lowering.
    if (layers_.remove_active()) stack_changed();
}

void StudioWindow::raise_active_layer() {
    if (layers_.raise_active()) stack_changed();
}

void StudioWindow::lower_active_layer() {
    if (layers_.lower_active()) stack_changed();
}

RealSlider* StudioWindow::slider(LayerProp prop) const {
    switch (prop) {
        case LayerProp::X: return x_slider_;
        case LayerProp::Y: return y_slider_;
        case LayerProp::Scale: return scale_slider_;
        case LayerProp::Opacity: return opacity_slider_;
    }
    // Only for a prop that none of the cases name.
    return nullptr;
}

void StudioWindow::add_layer(const QString& kind, const QImage& img) {
    add_prepared(kind, LayerStack::prepare(img));
}

void StudioWindow::add_prepared(const QString& kind, PreparedPicture picture) {
    layers_.add(kind, std::move(picture));
    stack_changed();
}

void StudioWindow::studio_add_png() {
    // A second choice while one photo is loading is ignored; the button is disabled then too.
    if (photos_.loading()) return;
    if (std::optional<QString> path =
            hooks_.dialogs.open_file(this, QStringLiteral("PNG Images (*.png)")))
        start_photo_load(*path);
    // The window asks for focus back after the dialog, whether or not a file was chosen.
    accept_focus(*this);
    setFocus(Qt::OtherFocusReason);
}

PhotoLoader::Landing StudioWindow::photo_landing() {
    return {
        .photo =
            [this](PreparedPicture photo) {
                add_prepared(QStringLiteral("Photo"), std::move(photo));
            },
        .copies =
            [this](const QImage& photo, std::shared_ptr<const ReducedCopies> copies) {
                // Copies arrive after the photo's layer; the preview is composed again only when
                // add_copies returns true.
                if (layers_.add_copies(photo, std::move(copies))) update_studio_preview();
            },
        .done = [this] { load_done(); },
    };
}

void StudioWindow::start_photo_load(const QString& path) {
    // Disabled, with a busy cursor, until load_done, which the landing's done calls.
    add_photo_button_->setEnabled(false);
    setCursor(Qt::BusyCursor);
    photos_.start(path);
}

void StudioWindow::load_done() {
    add_photo_button_->setEnabled(true);
    unsetCursor();
}

void StudioWindow::studio_add_dot() {
    add_layer(QStringLiteral("Dot"), draw_dot(hooks_.global_colour()));
}

void StudioWindow::studio_add_cross() {
    add_layer(QStringLiteral("Cross"), draw_cross(hooks_.global_colour()));
}

void StudioWindow::update_layer_prop(LayerProp prop, double value) {
    // A false result, as with no active layer, leaves the slider, readout and preview alone.
    if (!layers_.set(prop, value)) return;
    // The slider and readout show the value the layer kept, not the raw value moved to; opacity is
    // written to two places, so 0.6 reads "0.60".
    slider(prop)->set_stored_value(layer_prop(*layers_.active(), prop));
    show_readout(prop, stored_value_text(*layers_.active(), prop));
    update_studio_preview();
}

void StudioWindow::update_studio_preview() {
    // The preview first: the exact resizes would share the processor with it.
    show_preview(layers_.preview());
    start_deferred_resizes();
}

void StudioWindow::show_preview(QImage composite) {
    // The composite is kept as it came, which final_export_image() returns; the canvas shows
    // on_black's result of it.
    final_export_image_ = std::move(composite);
    // Kept in its own format: converted when painted, once a frame, not at every slider step.
    editor_photo_cache_ = QPixmap::fromImage(on_black(final_export_image_), Qt::NoFormatConversion);
    preview_canvas_->setPixmap(editor_photo_cache_);
}

void StudioWindow::start_deferred_resizes() {
    for (ResizeJob& job : layers_.deferred_jobs()) {
        // One resize a layer at a time: when it ends, the scale the layer has then is asked for.
        if (!resizing_.insert(job.layer).second) continue;
        // The job is moved into the task, which runs on a pool thread; the window's state is
        // touched only back on the UI thread.
        resize_pool_.start([this, job = std::move(job)] {
            give_way_to_the_ui();
            QImage image = job.run();
            // Queued to this window's thread, so resize_done runs on the UI thread.
            QMetaObject::invokeMethod(
                this,
                [this, layer = job.layer, scale = job.scale, image = std::move(image)] {
                    resize_done(layer, scale, image);
                },
                Qt::QueuedConnection);
        });
    }
}

void StudioWindow::resize_done(LayerId layer, int scale, const QImage& image) {
    // Erased first, so that the update below can start the next job for this layer.
    resizing_.erase(layer);
    // A result for a scale the slider has already left (null when it stopped early) is
    // dropped, and the preview asks for the current one.
    layers_.store_resized(layer, scale, image);
    update_studio_preview();
}

void StudioWindow::apply_studio_edits() {
    // Stays empty when the stack is empty, so the hook then gets no image.
    std::optional<QImage> saved;
    // Resizes still running are done here and now, so that the slot gets the latest values.
    if (!layers_.empty()) {
        final_export_image_ = layers_.composite();
        saved = on_black(final_export_image_);
    }
    close();
    // The hook runs after close(), while the window is hidden and only scheduled for deletion.
    if (hooks_.save) hooks_.save(editing_slot_, saved);
}

void StudioWindow::refresh_layer_menu() {
    // The shown value stays what it was, even where it is no longer in the list.
    show_layer_names(layers_.empty() ? no_layers : layer_menu_->shown_name());
}

void StudioWindow::show_layer_names(const QString& shown) {
    layer_menu_->set_names(layers_.empty() ? QStringList{no_layers} : layers_.names(), shown);
}

void StudioWindow::change_active_layer(const QString& layer_name) {
    // When activate returns false, the controls stay as they were; the preview is not composed
    // again either way.
    if (!layers_.activate(layer_name)) return;
    show_active_layer();
}

}  // namespace trelvo
