// The application object: starts the program's parts in order, wires them together and
// carries the program's operations as short calls into the part that owns the state.
#pragma once

#include <QObject>
#include <QPointer>
#include <QRect>
#include <QString>
#include <memory>
#include <optional>

#include "base/result.h"
#include "platform/active_window.h"
#include "platform/autostart.h"
#include "platform/keyboard_hook.h"
#include "platform/ui_mailbox.h"
#include "profiles/profile.h"

class QWidget;

namespace trelvo {

class BindTable;
class CentreKeeper;
struct BindPosts;
class ControlWindow;
class Crosshair;
class Dialogs;
class GameWatch;
class PlayGate;
class ProfileSession;
class SettingsFile;
class SettingsWindow;
class StudioWindow;
class Tray;
class TypingWatch;
class WindowEffects;
struct ExchangeFile;

/// What the application object is given from outside: the platform layer, the dialogs and
/// the two directories, so that tests can replace each.
struct AppServices {
    std::unique_ptr<WindowEffects> effects;
    std::unique_ptr<Dialogs> dialogs;
    QString app_dir;       // holds the configuration file
    QString resource_dir;  // holds logo.ico
    /// The global keyboard hook; the system's own when none is given.
    std::unique_ptr<KeyboardHook> hook;
    /// Starting at login; the system's own when none is given.
    std::unique_ptr<Autostart> autostart;
    /// The focused window, for "Centre on: Active window"; the system's own when none is given.
    std::unique_ptr<ActiveWindowSource> active_window;
    /// Why nothing may be written in app_dir (a folder others can write to, say); empty when
    /// the files may be saved there.
    QString files_refused;
    /// app_dir as the player reads it, where app_dir is a name the system gave for a folder
    /// whose own name is not text; empty when app_dir itself is.
    QString app_dir_shown;
    /// What the help window says beside the folder (why the files are there, or not saved).
    QString files_note;
};

/// The directory of packaged resources beside the executable if there is one, else the
/// working directory, made absolute.
QString default_resource_dir();

class CrosshairApp final : public QObject {
    Q_OBJECT
public:
    CrosshairApp(ControlWindow& root, AppServices services);
    ~CrosshairApp() override;

    // The parts that own the state.
    Crosshair& crosshair() { return *crosshair_; }
    const Crosshair& crosshair() const { return *crosshair_; }
    ProfileSession& session() { return *session_; }
    const ProfileSession& session() const { return *session_; }
    ControlWindow& control_window() { return root_; }
    const ControlWindow& control_window() const { return root_; }
    WindowEffects& effects() { return *services_.effects; }
    Dialogs& dialogs() { return *services_.dialogs; }
    /// The lock over the keybinds and the capture of a bind.
    BindTable& bind_table() { return *bind_table_; }
    /// trelvo_settings.json beside the configuration file.
    SettingsFile& settings() { return *settings_; }
    /// Aiming and the typing pause, as the hook's presses change them.
    PlayGate& play_gate() { return *play_gate_; }
    /// The tray icon, where the desktop has a tray.
    Tray* tray() const { return tray_.get(); }
    /// The windows open now, each null while it is not.
    QPointer<QWidget> help_window() const { return help_window_; }
    QPointer<SettingsWindow> settings_window() const { return settings_window_; }
    /// The studio deletes itself when it closes.
    QPointer<StudioWindow> studio_window() const { return studio_window_; }

    // Overlay window and placement.
    void apply_click_through();
    void set_overlay_size(int new_size);
    void toggle_visibility(bool on);
    /// Shows the overlay while the visibility switch is on and no aim hides it, else hides it.
    void show_overlay_as_due();
    void toggle_move();
    void handle_arrow(int dx, int dy);
    /// Puts the crosshair where the "Centre on" setting says, with the player's nudge.
    void recentre();
    /// Moves the crosshair by the nudge of MOVE CROSSHAIR, which it keeps whatever the centre.
    void nudge_centre(int dx, int dy);
    /// "Show only in games" hides the crosshair: the active window is no game's.
    bool games_hide_crosshair() const;

    // Skin drawing and selection.
    void draw_skin();
    void change_skin(SlotNumber skin_num);

    // Profiles and the live state. A failure text comes back where a record is refused.
    std::optional<QString> save_live_state_to_dict();
    /// The one way a profile becomes current. On failure the text comes back and the profile
    /// that was current stays so, with its live state, rows and overlay. decoded, when given,
    /// is the record's live state already decoded (by an import).
    std::optional<QString> switch_profile(const QString& new_profile_name,
                                          std::optional<LiveState> decoded = {});

    // Configuration file.
    /// True when the profiles were written; every other way has told the player why.
    bool save_all_profiles();

    // The profile actions of the profile menu's context menu and the tray. Each asks for what
    // it needs and is an unsaved change until the profiles are saved.
    void new_profile();
    void duplicate_profile();
    void rename_profile();
    void delete_profile();

    /// Whether the program may end now. With profiles that differ from the file the player is
    /// asked first; "Save" ends only once the save went through.
    bool may_end();

    // Exchange files. An import reads and decodes its file off the UI thread; the import
    // button is disabled and the control window shows a busy cursor meanwhile.
    void export_profile_file();
    void import_profile_file();

    // Control window.
    void show_help();
    /// Opens the "Settings" window, or brings the open one forward.
    void open_settings();
    /// Whether the control window stays hidden at start: asked for, and a tray to bring it.
    bool starts_hidden() const;
    void choose_color();

    // Slot list.
    void rebuild_ui_list();
    void update_add_btn();
    void add_new_slot();
    void delete_slot(SlotNumber slot_num);

    // Studio. The studio window owns its layers; a finished image comes back through
    // apply_studio_image.
    void open_crosshair_studio(SlotNumber slot_num);
    /// Stores image, when there is one, as slot's custom image and equips the slot; then
    /// returns the focus.
    void apply_studio_image(SlotNumber slot, const std::optional<QImage>& image);

    // Key binds and global hotkeys. safe_change_skin runs on the hook's thread.
    void listen_for_bind(SlotNumber skin_num);
    void setup_weapon_hotkeys();
    void update_bind_ui(SlotNumber skin_num, const QString& display_text);
    void safe_change_skin(SlotNumber skin_num);
    /// Makes the bound slots' frames ready for the hook's thread to show at once, as the
    /// overlay stands now; none while it is hidden.
    void publish_quick_slots();

    /// Makes the control window the program's focus window again, without activating it.
    void return_focus();

    /// The screen area, in the toolkit's coordinates, that the crosshair may take around its
    /// centre: the program's windows open clear of it.
    QRect keep_clear_area() const;

    /// relative_path joined to the resource directory.
    QString resource_path(const QString& relative_path) const;
    /// The files' folder as the player reads it.
    QString files_dir_shown() const {
        return services_.app_dir_shown.isEmpty() ? services_.app_dir : services_.app_dir_shown;
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void setup_frame();
    void create_crosshair();
    void setup_ui();
    void pick_profile(const QString& name);
    /// The hotkeys and the crosshair of a profile just made current.
    void follow_switch();
    std::optional<QString> add_profile_and_switch(const QString& name, Profile record,
                                                  LiveState decoded);
    void finish_import(Result<ExchangeFile> file);
    /// A profile action that made another profile current, or the failure it met.
    void follow_profile_action(const Result<QString>& made, const QString& what);
    /// The game rules follow a renamed profile; the file keeps them at once.
    void rename_in_game_rules(const QString& from, const QString& to);
    /// Ending without a save, the game rules name the profiles again as the file has them.
    void undo_unsaved_renames_in_game_rules();
    void end_bind_capture();
    /// Shows slot's bind on its button in the resting look.
    void show_bind_at_rest(SlotNumber slot);
    BindPosts bind_posts();
    /// Reads the settings file and lets the hook's presses through the aiming and pause rules.
    void setup_play_settings();
    /// Makes the system start the program at login as the settings say.
    std::optional<QString> apply_autostart(bool on);
    /// Keeps the crosshair out of screen captures, or not; the system's refusal is kept for the
    /// "Settings" window to show.
    std::optional<QString> apply_capture_hiding(bool on);
    /// Why the crosshair cannot be kept out of captures here, known before or found by trying.
    std::optional<QString> capture_hiding_unavailable() const;
    void setup_tray();
    /// The lines under the title that say what the system's input layer cannot do, fed from
    /// the hook's thread.
    void setup_input_notices();
    /// Saves first if the player agrees, starts a copy as administrator and ends this one.
    void restart_as_administrator();
    /// Centres the crosshair and follows the screens and, when asked, the active window.
    void setup_centring();
    /// Follows the active game for the game rules.
    void setup_games();
    /// A game's rule makes its profile current.
    void switch_to_game_profile(const QString& name);
    /// The "Games" list at the end of the "Settings" window.
    void add_games_section(SettingsWindow& window);

    ControlWindow& root_;
    AppServices services_;
    std::unique_ptr<ProfileSession> session_;
    /// What the hook's thread hands to the UI thread.
    UiMailbox from_hook_;
    std::unique_ptr<BindTable> bind_table_;
    std::unique_ptr<SettingsFile> settings_;
    std::unique_ptr<PlayGate> play_gate_;
    /// Bound keys type rather than switch while a text field of the program has the focus.
    std::unique_ptr<TypingWatch> typing_watch_;
    std::unique_ptr<Crosshair> crosshair_;
    /// The active window, shared by the centring and the game rules.
    std::unique_ptr<ActiveWindowFeed> window_feed_;
    std::unique_ptr<ActiveWindowSource> centre_tap_;
    std::unique_ptr<CentreKeeper> centring_;
    std::unique_ptr<GameWatch> games_;
    std::unique_ptr<Tray> tray_;
    std::optional<QString> capture_refused_;
    QPointer<QWidget> help_window_;
    QPointer<SettingsWindow> settings_window_;
    QPointer<StudioWindow> studio_window_;
};

}  // namespace trelvo
