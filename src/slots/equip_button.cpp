#include "slots/equip_button.h"

#include <QBuffer>
#include <QHelpEvent>
#include <QPainter>
#include <QToolTip>

#include "ui/theme.h"

namespace trelvo {

namespace {

const ButtonLook look{.fill = "#0044cc", .hover = "#002288"};
constexpr int mark_width = 2;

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
    setStyleSheet(button_style(look));
}

void EquipButton::set_equipped(bool on) {
    if (on == equipped_) return;
    equipped_ = on;
    // Painted, not a second style sheet: restyling on every slot switch kept the UI thread
    // busy long enough to delay the key hook's next press.
    update();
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

QColor equipped_mark_colour() { return QColor(0x7f, 0xd4, 0xff); }

void EquipButton::paintEvent(QPaintEvent* event) {
    QPushButton::paintEvent(event);
    if (!equipped_) return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(equipped_mark_colour(), mark_width));
    painter.setBrush(Qt::NoBrush);
    // The pen is centred on the path: half its width inside keeps the mark within the button.
    const qreal inset = mark_width / 2.0;
    painter.drawRoundedRect(QRectF(rect()).adjusted(inset, inset, -inset, -inset),
                            look.radius - inset, look.radius - inset);
}

bool EquipButton::event(QEvent* event) {
    if (event->type() == QEvent::ToolTip) {
        QToolTip::showText(static_cast<QHelpEvent*>(event)->globalPos(), picture_tooltip(), this);
        return true;
    }
    return QPushButton::event(event);
}

}  // namespace trelvo
