/*
 * Builds the settings window and keeps its controls in step with a SettingsFile. Each control
 * calls one of the file's setters when the user changes it, and show_result puts any failure in
 * the status line and then reloads every control from the file through show_settings, so a refused
 * change shows as undone. show_settings and fill_centre_choices set controls with their signals
 * blocked, so that filling them never calls a setter again. Autostart and capture hiding first go
 * through the optional SettingsActions callbacks to the system, and a listener on the file
 * refreshes the window when the offset changes from elsewhere.
 */
#include "settings/settings_window.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QSignalBlocker>
#include <QStandardItemModel>
#include <QStringList>
#include <QVBoxLayout>
#include <array>
#include <cstdlib>

#include "settings/settings_file.h"
#include "ui/option_menu.h"
#include "ui/theme.h"
#include "ui/window_polish.h"

namespace trelvo {

namespace {

// The menu's items are added in aim_choices' order, so an item's index picks its entry here.
struct AimChoice {
    HideWhileAiming value;
    const char* label;
};
constexpr std::array aim_choices{
    AimChoice{HideWhileAiming::off, "Off"},
    AimChoice{HideWhileAiming::hold, "Hold right mouse button"},
    AimChoice{HideWhileAiming::toggle, "Toggle with right mouse button"},
};

// What an item of the "Centre on" menu stands for: the kind, and a screen's name.
constexpr int centre_kind_role = Qt::UserRole;
// Each "Centre on" item stores its CentreOn in these two roles, written by fill_centre_choices and
// read by centre_of_item.
constexpr int centre_name_role = Qt::UserRole + 1;

// Rebuilds the CentreOn stored in an item; the name role counts only for a screen.
CentreOn centre_of_item(const QComboBox& menu, int index) {
    const auto kind = CentreOn::Kind(menu.itemData(index, centre_kind_role).toInt());
    if (kind == CentreOn::screen)
        return CentreOn::on_screen(menu.itemData(index, centre_name_role).toString());
    return {kind};
}

// The nudge as a player reads it; x grows to the right and y downwards, as on the screen.
QString offset_words(QPoint offset) {
    // For example, (5, -3) reads "5 px right, 3 px up", and (0, 7) reads "7 px down".
    if (offset.isNull()) return QStringLiteral("Not moved");
    QStringList parts;
    if (offset.x() != 0)
        parts << QStringLiteral("%1 px %2")
                     .arg(std::abs(offset.x()))
                     .arg(offset.x() > 0 ? QStringLiteral("right") : QStringLiteral("left"));
    if (offset.y() != 0)
        parts << QStringLiteral("%1 px %2")
                     .arg(std::abs(offset.y()))
                     .arg(offset.y() > 0 ? QStringLiteral("down") : QStringLiteral("up"));
    return parts.join(QStringLiteral(", "));
}

// An Esc this soon after a key capture ended is the one that cleared the key.
constexpr qint64 capture_esc_ms = 1000;

// The label becomes its control's buddy, so the two are tied for keyboard focus.
QLabel* label_for(const QString& text, QWidget* buddy) {
    auto* label = new QLabel(text);
    label->setFont(arial(12, true));
    label->setBuddy(buddy);
    // As tall as its control, so that the two share one middle line.
    label->setMinimumHeight(theme::default_widget_height);
    label->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    return label;
}

OptionMenu* labelled_menu(const QString& label) {
    auto* menu = new OptionMenu;
    menu->name_by_label(label);
    menu->setMinimumHeight(theme::default_widget_height);
    return menu;
}

}  // namespace

// The window works on the file it is given and never owns it. The listener added below captures
// this and is removed in the destructor.
SettingsWindow::SettingsWindow(QWidget* parent, SettingsFile& file, SettingsActions actions)
    : QWidget(parent, Qt::Window | Qt::WindowStaysOnTopHint),
      file_(file),
      actions_(std::move(actions)) {
    // Closing the window deletes it, which runs the destructor and removes the listener.
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("Settings"));
    setObjectName(QStringLiteral("settings_window"));
    setStyleSheet(QStringLiteral("QWidget#settings_window { background: #111111; }"));
    setMinimumWidth(420);

    auto* column = new QVBoxLayout(this);
    column_ = column;
    column->setContentsMargins(20, 15, 20, 15);
    auto* form = new QFormLayout;
    form->setLabelAlignment(Qt::AlignLeft | Qt::AlignVCenter);

    aiming_ = labelled_menu(QStringLiteral("Hide while aiming"));
    aiming_->setToolTip(QStringLiteral(
        "Hides the crosshair while the right mouse button is held in the game, or from one "
        "right click in the game to the next. The visibility switch stays as it is."));
    for (const AimChoice& c : aim_choices) aiming_->addItem(QString::fromUtf8(c.label));
    form->addRow(label_for(QStringLiteral("Hide while aiming"), aiming_), aiming_);
    // activated fires only on the user's choice, not on setCurrentIndex in show_settings; the
    // bounds check guards the lookup into aim_choices.
    connect(aiming_, &QComboBox::activated, this, [this](int index) {
        if (index < 0 || index >= int(aim_choices.size())) return;
        show_result(file_.set_hide_while_aiming(aim_choices[std::size_t(index)].value));
    });

    centre_ = labelled_menu(QStringLiteral("Center on"));
    centre_->setToolTip(QStringLiteral(
        "Where the crosshair's center is: the middle of the primary screen, of another screen, "
        "or of the window that has the focus, for games played in a window; it follows that "
        "window as it moves. While the program's own windows have the focus it stays where "
        "the game was. A MOVE CROSSHAIR nudge is kept on whichever center."));
    form->addRow(label_for(QStringLiteral("Center on"), centre_), centre_);
    connect(centre_, &QComboBox::activated, this, [this](int index) { choose_centre(index); });
    // Screens plugged in or out while the window is open.
    for (auto change : {&QGuiApplication::screenAdded, &QGuiApplication::screenRemoved}) {
        connect(
            qApp, change, this, [this] { fill_centre_choices(); }, Qt::QueuedConnection);
    }

    // Each key button gets a setter for its own key; add_key_button wraps it with the Esc timing
    // and the status line.
    pause_ = add_key_button(
        QStringLiteral("Pause key"),
        QStringLiteral("Pressed in the game, bound keys and buttons do nothing until Enter or "
                       "Esc, so that typing into the game's chat never switches the crosshair. "
                       "Click, then press a key; Esc clears it, a second click keeps the key as "
                       "it was."),
        [](SettingsFile& f, std::optional<QString> key) {
            return f.set_pause_key(std::move(key));
        });
    form->addRow(label_for(QStringLiteral("Pause key"), pause_), pause_);
    visibility_ = add_key_button(
        QStringLiteral("Visibility key"),
        QStringLiteral("Pressed anywhere, the game included, it shows or hides the crosshair "
                       "as the visibility switch does; the game still gets the key. A slot "
                       "bound to the same key no longer switches on it. Click, then press a "
                       "key; Esc clears it, a second click keeps the key as it was."),
        [](SettingsFile& f, std::optional<QString> key) {
            return f.set_visibility_key(std::move(key));
        });
    form->addRow(label_for(QStringLiteral("Visibility key"), visibility_), visibility_);

    // What MOVE CROSSHAIR did, kept for the next start, and the way back.
    auto* offset_row = new QHBoxLayout;
    offset_ = new QLabel;
    // Named by its label, as every control here is; what it says is its description.
    offset_->setAccessibleName(QStringLiteral("Moved from center"));
    offset_->setToolTip(QStringLiteral(
        "How far MOVE CROSSHAIR and the arrow keys moved the crosshair from the center, in the "
        "screen's own pixels. The crosshair keeps it on whichever center, also at the next "
        "start."));
    offset_row->addWidget(offset_, 1);
    reset_ = new QPushButton(QStringLiteral("Reset to Centre"));
    reset_->setToolTip(
        QStringLiteral("Puts the crosshair back on the center that \"Center on\" gives."));
    reset_->setStyleSheet(button_style({}));
    reset_->setFixedHeight(theme::default_widget_height);
    // Room around the caption, which the style's border leaves none of.
    reset_->setMinimumWidth(reset_->sizeHint().width() + 20);
    // The action may be left unset, and then the button does nothing. Its effect reaches the label
    // only through the file's listener below.
    connect(reset_, &QPushButton::clicked, this, [this] {
        if (actions_.reset_to_centre) actions_.reset_to_centre();
    });
    offset_row->addWidget(reset_);
    form->addRow(label_for(QStringLiteral("Moved from center"), offset_), offset_row);
    // Other changes made here are already shown by show_result; the offset changes from outside
    // the window, so this listener reloads every control when it does.
    listener_ = file_.add_listener([this](Setting changed, const Settings&) {
        if (changed == Setting::offset) show_settings();
    });

    outline_ = add_check(
        QStringLiteral("Outline"),
        QStringLiteral("Draws the built-in crosshairs with a dark edge one pixel wide, so that "
                       "they show over snow or sky. Custom images are drawn as they are."));
    form->addRow(outline_);
    // toggled also fires on setChecked, which is why show_settings blocks the boxes' signals while
    // it sets them.
    connect(outline_, &QCheckBox::toggled, this,
            [this](bool on) { show_result(file_.set_outline(on)); });

    hide_capture_ = add_check(
        QStringLiteral("Hide from screen capture"),
        QStringLiteral("Keeps the crosshair out of screenshots, recordings and streams (OBS, "
                       "Discord); you still see it on your screen."));
    form->addRow(hide_capture_);
    connect(hide_capture_, &QCheckBox::toggled, this,
            [this](bool on) { change_capture_hiding(on); });
    capture_note_ = new QLabel;
    capture_note_->setWordWrap(true);
    capture_note_->hide();
    form->addRow(capture_note_);

    autostart_ = add_check(QStringLiteral("Start when I log in"),
                           QStringLiteral("Starts this copy of the program when you log in."));
    form->addRow(autostart_);
    connect(autostart_, &QCheckBox::toggled, this, [this](bool on) { change_autostart(on); });
    autostart_note_ = new QLabel;
    autostart_note_->setWordWrap(true);
    autostart_note_->hide();
    form->addRow(autostart_note_);

    start_hidden_ = add_check(
        QStringLiteral("Start hidden in the tray"),
        QStringLiteral("Starts with the crosshair only; the tray icon's menu shows the control "
                       "window."));
    // Without a tray the box stays disabled and the note below says why.
    start_hidden_->setEnabled(actions_.tray_available);
    form->addRow(start_hidden_);
    connect(start_hidden_, &QCheckBox::toggled, this,
            [this](bool on) { show_result(file_.set_start_hidden(on)); });
    tray_note_ = new QLabel(QStringLiteral(
        "The system tray is unavailable on this desktop: there is no tray icon, and the "
        "program cannot start hidden."));
    tray_note_->setWordWrap(true);
    tray_note_->setVisible(!actions_.tray_available);
    form->addRow(tray_note_);
    column->addLayout(form);

    status_ = new QLabel;
    status_->setWordWrap(true);
    status_->setStyleSheet(QStringLiteral("color: #ff5555;"));
    column->addWidget(status_);
    column->addStretch(1);

    // Fills the controls first, then puts the load report's message, if any, in the status line;
    // show_settings never touches the status line.
    show_settings();
    const SettingsLoadReport& report = file_.load_report();
    if (std::optional<QString> message = report.message()) status_->setText(*message);
    polish_controls(*this);
}

// The key buttons give up their own captures.
SettingsWindow::~SettingsWindow() { file_.remove_listener(listener_); }

KeySettingButton* SettingsWindow::add_key_button(const QString& name, const QString& tip,
                                                 KeySetter set) {
    // Clearing a key (none is passed) starts the timer that keyPressEvent reads, so the Esc that
    // cleared it does not also close the window.
    auto* button = new KeySettingButton(
        name, actions_.capture, [this, set = std::move(set)](std::optional<QString> key) {
            if (!key) since_capture_.start();
            const std::optional<QString> failure = set(file_, std::move(key));
            show_result(failure);
        });
    button->setToolTip(tip);
    return button;
}

// Handles only a plain Esc; any other key, or Esc with a modifier, goes to QWidget.
void SettingsWindow::keyPressEvent(QKeyEvent* event) {
    if (event->key() != Qt::Key_Escape || event->modifiers() != Qt::NoModifier) {
        QWidget::keyPressEvent(event);
        return;
    }
    // While a key is captured, and just after, Esc is the key that clears it.
    bool capturing = false;
    // Any single button still capturing is enough to keep the window open.
    for (const KeySettingButton* b : findChildren<KeySettingButton*>()) capturing |= b->capturing();
    // since_capture_ is invalid until a key has first been cleared; after that an Esc counts as
    // the clearing one for capture_esc_ms.
    const bool just_captured =
        since_capture_.isValid() && since_capture_.elapsed() < capture_esc_ms;
    event->accept();
    // For example, an Esc 0.5 s after a key was cleared is swallowed, and one 1.2 s after closes
    // the window.
    if (!capturing && !just_captured) close();
}

void SettingsWindow::showEvent(QShowEvent* event) {
    // Controls added or retitled since the window was built get the same finish.
    polish_controls(*this);
    QWidget::showEvent(event);
}

QCheckBox* SettingsWindow::add_check(const QString& label, const QString& tip) {
    auto* box = new QCheckBox(label);
    box->setFont(arial(12, true));
    box->setToolTip(tip);
    return box;
}

// If the system refuses, the file is left alone, and show_result's reload puts the box back as it
// was.
void SettingsWindow::change_autostart(bool on) {
    // The system's entry first: a setting that says on without one would be a lie.
    if (actions_.set_autostart) {
        if (std::optional<QString> failure = actions_.set_autostart(on)) {
            show_result(failure);
            return;
        }
    }
    show_result(file_.set_autostart(on));
}

void SettingsWindow::change_capture_hiding(bool on) {
    // The system first; where it refuses, the choice shows as unavailable and nothing is saved.
    if (actions_.set_hide_from_capture && actions_.set_hide_from_capture(on)) {
        show_settings();
        return;
    }
    show_result(file_.set_hide_from_capture(on));
}

// Sets every control from the file's current settings and the system's state without firing any
// setter.
void SettingsWindow::show_settings() {
    const Settings& now = file_.settings();
    // When no entry matches, the menu's index stays as it was.
    for (std::size_t i = 0; i < aim_choices.size(); ++i)
        if (aim_choices[i].value == now.hide_while_aiming) aiming_->setCurrentIndex(int(i));
    fill_centre_choices();
    pause_->show_key(now.pause_key);
    offset_->setText(offset_words(now.offset));
    offset_->setAccessibleDescription(offset_->text());
    visibility_->show_key(now.visibility_key);
    // The system's own list may hold the entry off whatever the setting says.
    const std::optional<QString> held =
        actions_.autostart_held_off ? actions_.autostart_held_off() : std::nullopt;
    for (auto [box, value] :
         {std::pair{outline_, now.outline}, std::pair{autostart_, now.autostart && !held},
          std::pair{start_hidden_, now.start_hidden}}) {
        // Blocks each box while it is set, so that change_autostart and the setters do not run.
        const QSignalBlocker quiet(box);
        box->setChecked(value);
    }
    autostart_note_->setText(held ? QStringLiteral("Off: %1. Turn it on here to start the "
                                                   "program at login again.")
                                        .arg(*held)
                                  : QString());
    autostart_note_->setVisible(held.has_value());

    // Without the callback, capture hiding counts as unavailable and its box is disabled.
    const std::optional<QString> no_capture_hiding =
        actions_.capture_unavailable ? actions_.capture_unavailable()
                                     : std::optional<QString>(QStringLiteral("not offered here"));
    {
        const QSignalBlocker quiet(hide_capture_);
        hide_capture_->setChecked(now.hide_from_capture && !no_capture_hiding);
    }
    hide_capture_->setEnabled(!no_capture_hiding);
    capture_note_->setText(
        no_capture_hiding
            ? QStringLiteral("Hide from screen capture is unavailable: %1.").arg(*no_capture_hiding)
            : QString());
    capture_note_->setVisible(no_capture_hiding.has_value());
}

// Rebuilds the whole menu each time: primary screen, the connected screens, the missing screen if
// any, then active window. The item equal to the current setting becomes current.
void SettingsWindow::fill_centre_choices() {
    const QSignalBlocker quiet(centre_);
    const CentreOn now = file_.settings().centre_on;
    centre_->clear();
    const auto add = [&](const QString& text, const CentreOn& value) {
        centre_->addItem(text);
        const int i = centre_->count() - 1;
        centre_->setItemData(i, int(value.kind), centre_kind_role);
        centre_->setItemData(i, value.screen_name, centre_name_role);
        if (value == now) centre_->setCurrentIndex(i);
        return i;
    };
    add(QStringLiteral("Primary screen"), {});
    // The non-screen choices are always in the list; a screen choice only once a connected screen
    // has its name.
    bool listed = now.kind != CentreOn::screen;
    // The greying below needs a QStandardItemModel; with any other model the items stay enabled.
    auto* items = qobject_cast<QStandardItemModel*>(centre_->model());
    for (const QScreen* s : QGuiApplication::screens()) {
        const CentreOn value = CentreOn::on_screen(s->name());
        listed |= value == now;
        const int i =
            add(s->name().isEmpty() ? QStringLiteral("Unnamed screen") : s->name(), value);
        // A screen named like one of the other choices, or not at all, cannot be held in the
        // file; it is shown, greyed, with the reason.
        if (const std::optional<QString> why = centre_on_error(value); why && items) {
            items->item(i)->setEnabled(false);
            centre_->setItemData(i, *why, Qt::ToolTipRole);
        }
    }
    // The setting stays as written while its screen is away, and says so.
    if (!listed) add(QStringLiteral("%1 (not connected)").arg(now.screen_name), now);
    add(QStringLiteral("Active window"), {CentreOn::active_window});
}

// Ignores an index outside the list, then saves the CentreOn stored in the chosen item.
void SettingsWindow::choose_centre(int index) {
    if (index < 0 || index >= centre_->count()) return;
    show_result(file_.set_centre_on(centre_of_item(*centre_, index)));
}

// Keeps sections added later above the status line and the stretch, in the order they are added.
void SettingsWindow::add_section(QWidget* section) {
    // Before the status line and the stretch below it.
    column_->insertWidget(column_->indexOf(status_), section);
}

// A success empties the status line, which also removes the load message shown by the constructor.
void SettingsWindow::show_result(const std::optional<QString>& failure) {
    status_->setText(failure ? QStringLiteral("Not saved: ") + *failure : QString());
    show_settings();
}

}  // namespace trelvo
