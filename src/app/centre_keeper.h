// Keeps the crosshair's centre where the "Centre on" setting says while screens come and go
// and, for "Active window", while the game window moves or another one takes the focus.
#pragma once

#include <QObject>
#include <QPoint>
#include <QRect>
#include <optional>

#include "overlay/placement.h"

class QScreen;

namespace trelvo {

class ActiveWindowSource;
class CrosshairApp;

class CentreKeeper final : public QObject {
public:
    /// Follows the screens at once, and the active window while the setting asks for it.
    CentreKeeper(CrosshairApp& app, ActiveWindowSource& source);
    ~CentreKeeper() override;

    /// Where an overlay of side size goes now.
    Origin origin(int size) const;
    void nudge(QPoint by) { offset_ += by; }
    /// Starts or stops following the active window as the setting says.
    void follow_setting();

private:
    void watch(QScreen* screen);
    void recentre_later();

    CrosshairApp& app_;
    ActiveWindowSource& source_;
    bool following_ = false;
    std::optional<QRect> game_window_;
    QPoint offset_;
};

}  // namespace trelvo
