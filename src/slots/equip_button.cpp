#include "slots/equip_button.h"

#include <QBuffer>
#include <QHelpEvent>
#include <QToolTip>

#include "ui/theme.h"

namespace trelvo {

namespace {

QString look(bool equipped) {
    ButtonLook l{.fill = "#0044cc", .hover = "#002288"};
    if (equipped) {
        l.border = QStringLiteral("#7fd4ff");
        l.border_width = 2;
    }
    return button_style(l);
}

QByteArray png_of(const QImage& image) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

}  // namespace

QString equipped_description() { return QStringLiteral("Equipped: the crosshair shows this slot"); }

EquipButton::EquipButton(const QString& caption, std::function<QImage()> picture, QWidget* parent)
    : QPushButton(caption, parent), picture_(std::move(picture)) {
    setStyleSheet(look(false));
}

void EquipButton::set_equipped(bool on) {
    if (on == equipped_) return;
    equipped_ = on;
    setStyleSheet(look(on));
    setAccessibleDescription(on ? equipped_description() : QString());
}

QString EquipButton::picture_tooltip() const {
    const QString caption =
        text().toHtmlEscaped() + (equipped_ ? QStringLiteral(" (equipped)") : QString());
    const QImage picture = picture_ ? picture_() : QImage();
    if (picture.isNull())
        return QStringLiteral(
                   "<p style=\"white-space:pre\">%1<br>Empty: equipping it opens the "
                   "studio.</p>")
            .arg(caption);
    // The crosshair is drawn in the screen's own pixels: the picture takes as many here.
    const qreal scale = devicePixelRatioF();
    return QStringLiteral(
               "<p style=\"white-space:pre\">%1<br><img src=\"data:image/png;base64,%2\" "
               "width=\"%3\" height=\"%4\"></p>")
        .arg(caption, QString::fromLatin1(png_of(picture).toBase64()))
        .arg(picture.width() / scale)
        .arg(picture.height() / scale);
}

bool EquipButton::event(QEvent* event) {
    if (event->type() == QEvent::ToolTip) {
        QToolTip::showText(static_cast<QHelpEvent*>(event)->globalPos(), picture_tooltip(), this);
        return true;
    }
    return QPushButton::event(event);
}

}  // namespace trelvo
