/*
 * Builds one slot row as a styled QFrame with a horizontal layout: the equip button, a studio
 * button for custom slots, a stretch, the bind button, and a delete button or the same width of
 * empty space. Every widget is parented to the frame, which owns it. Each click calls the matching
 * command with the row's slot number. The returned pointers let the caller change the equip mark
 * and the bind caption later.
 */
#include "slots/slot_row.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QPushButton>

#include "slots/bind_button.h"
#include "slots/equip_button.h"
#include "slots/slot_rules.h"
#include "ui/theme.h"

namespace trelvo {

namespace {

constexpr int row_button_height = 35;
constexpr int delete_button_width = 35;

// Shares the row's fixed height and takes no keyboard focus, so key presses meant for binding
// never activate a row button.
QPushButton* row_button(QWidget* parent, const QString& caption, int width, const QFont& font,
                        const ButtonLook& look) {
    auto* b = new QPushButton(caption, parent);
    b->setFixedSize(width, row_button_height);
    b->setFont(font);
    b->setStyleSheet(button_style(look));
    b->setFocusPolicy(Qt::NoFocus);
    return b;
}

// The command is copied into the lambda. An empty command makes the click do nothing. The button
// is the connection's context, so the connection goes away with the button.
void on_click(QPushButton* b, const std::function<void(SlotNumber)>& command, SlotNumber slot) {
    QObject::connect(b, &QPushButton::clicked, b, [command, slot] {
        if (command) command(slot);
    });
}

}  // namespace

QString bind_button_style() { return button_style(key_button_look()); }

QString bind_button_listening_style() { return button_style(key_button_listening_look()); }

SlotRow build_slot_row(QWidget* parent, SlotNumber slot, const QString& bind_text,
                       const SlotRowCommands& commands, std::function<QImage()> picture) {
    auto* frame = new QFrame(parent);
    frame->setObjectName(QStringLiteral("slot_row"));
    frame->setStyleSheet(
        QStringLiteral("QFrame#slot_row { background: #111111; border-radius: 8px; }"));
    auto* row = new QHBoxLayout(frame);
    row->setContentsMargins(5, 5, 5, 5);
    row->setSpacing(0);

    auto* equip = new EquipButton(slot_caption(slot), std::move(picture), frame);
    equip->setFixedSize(80, row_button_height);
    equip->setFont(arial(12, true));
    equip->setFocusPolicy(Qt::NoFocus);
    on_click(equip, commands.equip, slot);
    row->addSpacing(5);
    row->addWidget(equip);
    row->addSpacing(5);
    if (is_custom_slot(slot)) {
        auto* studio = row_button(frame, QStringLiteral("🎨 Studio"), 70, arial(11, true),
                                  {.fill = "#660066", .hover = "#880088"});
        on_click(studio, commands.open_studio, slot);
        row->addWidget(studio);
        row->addSpacing(5);
    }
    // Pushes the bind and delete buttons to the right end of the row.
    row->addStretch(1);

    auto* bind = new BindButton(bind_text, frame);
    bind->setFixedSize(60, row_button_height);
    bind->setFont(arial(11, true));
    bind->setStyleSheet(bind_button_style());
    bind->setFocusPolicy(Qt::NoFocus);
    on_click(bind, commands.listen_for_bind, slot);
    row->addSpacing(5);
    row->addWidget(bind);
    row->addSpacing(5);
    // Both branches leave the same width after the bind button's trailing spacing: 5 + 35 + 5 = 45
    // pixels.
    if (is_custom_slot(slot)) {
        auto* del = row_button(frame, QStringLiteral("🗑️"), delete_button_width, QFont(),
                               {.fill = "#880000", .hover = "#aa0000"});
        on_click(del, commands.remove, slot);
        row->addSpacing(5);
        row->addWidget(del);
        row->addSpacing(5);
    } else {
        // The delete button's room, so that every row's bind button stands in one column.
        row->addSpacing(5 + delete_button_width + 5);
    }
    // The pointers stay valid only while the frame lives, since it owns the widgets.
    return {frame, equip, bind};
}

}  // namespace trelvo
