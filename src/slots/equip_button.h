// The equip button of a slot row: its tooltip shows the slot as the crosshair draws it, and
// the button of the slot on screen is marked, for the eye and for screen readers.
#pragma once

#include <QColor>
#include <QImage>
#include <QPushButton>
#include <functional>

namespace trelvo {

class EquipButton final : public QPushButton {
    Q_OBJECT
public:
    /// picture gives the slot as the crosshair would show it, null for nothing to show. It is
    /// asked each time the tooltip shows, so that the tooltip follows the colour, the outline
    /// and the studio.
    EquipButton(const QString& caption, std::function<QImage()> picture, QWidget* parent = nullptr);

    /// Marks the button as the one of the slot on screen, or takes the mark away. The button
    /// keeps its size and caption: nothing in the row moves.
    void set_equipped(bool on);
    bool equipped() const { return equipped_; }

    /// The tooltip as it shows now: the caption, and the slot's picture as large as the
    /// crosshair shows it on this button's screen.
    QString picture_tooltip() const;

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    std::function<QImage()> picture_;
    bool equipped_ = false;
};

/// The colour of the mark around the equipped slot's button.
QColor equipped_mark_colour();

/// What a screen reader says of the equipped slot's button beside its name.
QString equipped_description();

}  // namespace trelvo
