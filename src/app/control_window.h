// The program's decorated main window: the profile menu, the slot list and the buttons,
// following the profile session and the crosshair; closing it ends the program.
#pragma once

#include <QTimer>
#include <QWidget>
#include <cstdint>
#include <functional>
#include <map>

#include "profiles/profile.h"
#include "slots/slot_row.h"

class QAction;
class QFrame;
class QMenu;
class QPushButton;
class QScrollArea;
class QVBoxLayout;

namespace trelvo {

class BindButton;
class BindTable;
class Crosshair;
class InputNoticeBar;
class OptionMenu;
class ProfileSession;
class SwitchButton;

/// What the window's controls ask of the program.
struct ControlCommands {
    std::function<void(const QString& name)> pick_profile;
    std::function<void()> add_slot, import_file, export_file, choose_colour, toggle_move, save,
        help, settings, restart_as_administrator;
    std::function<void(bool on)> set_visible;
    /// The profile actions of the profile menu's context menu (and the tray's).
    std::function<void()> new_profile, duplicate_profile, rename_profile, delete_profile;
    /// Asked when the window is closed by hand: whether the program may end now.
    std::function<bool()> may_close;
    SlotRowCommands row;
};

class ControlWindow final : public QWidget {
    Q_OBJECT
public:
    using QWidget::QWidget;

    /// The title, the fixed size and the background, before the window is placed.
    void set_up_frame();
    /// Builds the controls over session, crosshair and binds, which outlive it, and follows
    /// them from then on.
    void build(ProfileSession& session, Crosshair& crosshair, BindTable& binds,
               ControlCommands commands);

    /// Closes the window, and with it the program, without asking anything: the system or
    /// another copy asked for the end, or the player has already been asked.
    void end();

    /// The program lets go before the session and the crosshair end: the controls do nothing
    /// from then on, and the rows go.
    void detach();

    OptionMenu* profile_menu() const { return profile_menu_; }
    QScrollArea* slot_list() const { return slot_list_; }
    QPushButton* add_slot_button() const { return add_slot_; }
    QPushButton* import_button() const { return import_; }
    QPushButton* export_button() const { return export_; }
    QPushButton* colour_button() const { return colour_; }
    SwitchButton* visibility_switch() const { return visibility_; }
    QPushButton* move_button() const { return move_; }
    QPushButton* save_button() const { return save_; }
    QPushButton* help_button() const { return help_; }
    QPushButton* settings_button() const { return settings_; }
    InputNoticeBar* input_notices() const { return input_notices_; }
    /// "New Profile…", "Duplicate Profile…", "Rename Profile…" and "Delete Profile", which the
    /// profile menu's context menu holds; the tray shows the same actions.
    QList<QAction*> profile_actions() const;
    QMenu* profile_actions_menu() const { return profile_actions_menu_; }
    /// The rows on screen, by slot, and their bind buttons.
    const std::map<SlotNumber, QFrame*>& rows() const { return rows_; }
    const std::map<SlotNumber, BindButton*>& bind_buttons() const { return bind_buttons_; }

    /// The session's names, with the current one shown.
    void fill_profile_menu();
    /// Rows for every active slot, built in batches between events.
    void rebuild_rows();
    /// Builds at once the rows that are still to come in later batches.
    void finish_rows();
    /// Appends slot's row; a row it had before is replaced.
    void add_row(SlotNumber slot);
    void remove_row(SlotNumber slot);
    void update_add_button();
    /// slot's bind button waits for a key.
    void show_bind_listening(SlotNumber slot);
    /// slot's bind button at rest, with caption and the note of its bind.
    void show_bind(SlotNumber slot, const QString& caption);
    /// "✅ ALL SAVED TO FOLDER!" for two seconds.
    void show_saved();
    /// The import button is disabled and the cursor busy while a file is read.
    void show_importing(bool busy);

Q_SIGNALS:
    void closed();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void add_title(QVBoxLayout& column);
    void add_slot_list(QVBoxLayout& column);
    void add_buttons(QVBoxLayout& column);
    void add_settings_button();
    void add_profile_actions();
    /// "Delete Profile" only while another profile remains.
    void update_profile_actions();
    void show_move_mode(bool on);
    void build_rows_from(std::size_t first);

    ProfileSession* session_ = nullptr;
    Crosshair* crosshair_ = nullptr;
    BindTable* binds_ = nullptr;
    ControlCommands commands_;

    OptionMenu* profile_menu_ = nullptr;
    QScrollArea* slot_list_ = nullptr;
    QVBoxLayout* slot_list_layout_ = nullptr;
    QPushButton* add_slot_ = nullptr;
    QPushButton* import_ = nullptr;
    QPushButton* export_ = nullptr;
    QPushButton* colour_ = nullptr;
    SwitchButton* visibility_ = nullptr;
    QPushButton* move_ = nullptr;
    QPushButton* save_ = nullptr;
    QPushButton* help_ = nullptr;
    QPushButton* settings_ = nullptr;
    InputNoticeBar* input_notices_ = nullptr;
    QMenu* profile_actions_menu_ = nullptr;
    QAction* delete_profile_ = nullptr;
    /// The end needs no question; set for good once asked for.
    bool ending_ = false;
    /// The question about unsaved work is open.
    bool asking_ = false;

    std::map<SlotNumber, QFrame*> rows_;
    std::map<SlotNumber, BindButton*> bind_buttons_;
    /// Rows of the active slots from this index on are still to be built; a later rebuild
    /// drops the batches of an earlier one.
    std::size_t rows_pending_from_ = 0;
    std::uint64_t row_rebuild_ = 0;
    QTimer save_caption_timer_;
};

}  // namespace trelvo
