// The controls of a crosshair layer's parameters, shown in the studio while one is active.
#pragma once

#include <QWidget>
#include <functional>

#include "codes/crosshair.h"

class QCheckBox;
class QComboBox;
class QPushButton;
class QSpinBox;

namespace trelvo {

class Dialogs;

/// Style and outline menus, spin boxes for the sizes and the alpha, the dot switch and two
/// colour buttons. Each change by the player hands edited the shown crosshair with that
/// change; the window stores it and shows it back through show_crosshair. Hidden, the panel
/// keeps its room, so that the widgets around it never move.
class CrosshairControls final : public QWidget {
    Q_OBJECT
public:
    CrosshairControls(Dialogs& dialogs, std::function<void(const codes::Crosshair&)> edited);

    /// Sets every control to crosshair without calling edited.
    void show_crosshair(const codes::Crosshair& crosshair);

private:
    void connect_controls();
    template <class Change>
    void change(Change how);
    void choose_colour(bool outline);

    Dialogs& dialogs_;
    std::function<void(const codes::Crosshair&)> edited_;
    codes::Crosshair shown_;
    QComboBox* style_menu_ = nullptr;
    QComboBox* outline_menu_ = nullptr;
    QSpinBox* length_box_ = nullptr;
    QSpinBox* thickness_box_ = nullptr;
    QSpinBox* gap_box_ = nullptr;
    QSpinBox* outline_box_ = nullptr;
    QSpinBox* alpha_box_ = nullptr;
    QCheckBox* dot_box_ = nullptr;
    QPushButton* colour_button_ = nullptr;
    QPushButton* outline_colour_button_ = nullptr;
};

}  // namespace trelvo
