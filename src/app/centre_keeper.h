// Keeps the crosshair's centre where the "Centre on" setting says while screens come and go
// and, for "Active window", while the game window moves or another one takes the focus; and
// keeps the player's nudge, in the settings file once a nudge ends.
#pragma once

#include <QObject>
#include <QPoint>
#include <QRect>
#include <QTimer>
#include <optional>

#include "centring/centring.h"
#include "overlay/placement.h"

class QScreen;

namespace trelvo {

class ActiveWindowSource;
class CrosshairApp;

class CentreKeeper final : public QObject {
public:
    /// The arrow keys rest this long before a nudge counts as ended.
    static constexpr int nudge_rest_ms = 1000;

    /// Follows the screens at once, and the active window while the setting asks for it; the
    /// nudge is the one the settings file kept.
    CentreKeeper(CrosshairApp& app, ActiveWindowSource& source);
    /// A nudge that has not ended yet is kept.
    ~CentreKeeper() override;

    /// Where an overlay of side size goes now.
    Origin origin(int size) const;
    /// Moves the crosshair's centre by `by` from where it shows. The arrow keys may take it past
    /// the screen's edge; whatever places it afresh brings it back onto its screen.
    void nudge(QPoint by);
    /// Keeps the nudge in the settings file, if it changed since it was kept; the file's failure.
    std::optional<QString> end_nudge();
    /// Whether a nudge is under way: moved, and not kept yet.
    bool nudging() const { return pending_; }
    /// No nudge, kept at once; the file's failure.
    std::optional<QString> reset();
    /// The nudge as the player set it, kept or not.
    QPoint offset() const { return offset_; }
    /// Starts or stops following the active window as the setting says.
    void follow_setting();
    /// The crosshair placed again on its centre: the nudge applies as far as it keeps the
    /// crosshair on its screen.
    void place_afresh();

private:
    void watch(QScreen* screen);
    void recentre_later();
    CentringInput input(int size) const;

    CrosshairApp& app_;
    ActiveWindowSource& source_;
    bool following_ = false;
    std::optional<QRect> game_window_;
    QPoint offset_;
    /// The arrow keys placed the crosshair last: the nudge applies whole, past the edges too.
    bool free_ = false;
    bool pending_ = false;
    QTimer rest_;
};

}  // namespace trelvo
