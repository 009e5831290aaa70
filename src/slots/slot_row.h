// The row of one slot in the control window's list.
#pragma once

#include <QImage>
#include <QString>
#include <functional>

#include "profiles/profile.h"

class QFrame;
class QWidget;

namespace trelvo {

class BindButton;
class EquipButton;

/// The row's commands; each is bound to the row's own slot number when the row is built.
struct SlotRowCommands {
    std::function<void(SlotNumber)> equip, open_studio, remove, listen_for_bind;
};

struct SlotRow {
    QFrame* frame = nullptr;
    EquipButton* equip_button = nullptr;
    BindButton* bind_button = nullptr;
};

/// Builds the row of slot inside parent: equip, studio and delete (custom slots), bind. The
/// bind buttons of all rows stand in one column. picture gives the slot as the crosshair
/// would show it, for the equip button's tooltip.
SlotRow build_slot_row(QWidget* parent, SlotNumber slot, const QString& bind_text,
                       const SlotRowCommands& commands, std::function<QImage()> picture);

/// The bind button's resting look.
QString bind_button_style();

/// The bind button's look while it waits for a key.
QString bind_button_listening_style();

}  // namespace trelvo
