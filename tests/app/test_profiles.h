// Configuration texts for widget tests, built with the program's own writer.
#pragma once

#include <QImage>
#include <QPainter>
#include <initializer_list>

#include "profiles/config_file.h"
#include "profiles/profile.h"

namespace trelvo::test {

/// A 200 × 200 custom image: a white ring on transparent.
inline QImage ring_image(QColor colour = Qt::white) {
    QImage img(200, 200, QImage::Format_RGBA8888);
    img.fill(Qt::transparent);
    QPainter p(&img);
    p.setPen(QPen(colour, 6));
    p.drawEllipse(QPointF(100, 100), 40, 40);
    p.fillRect(95, 95, 10, 10, colour);
    return img;
}

/// A live state with the given slots, each bound to its own number, and images for some.
inline LiveState live_with(std::initializer_list<SlotNumber> slots,
                           std::initializer_list<SlotNumber> with_images = {}) {
    LiveState live;
    for (SlotNumber s : slots) {
        live.active_slots.push_back(s);
        live.keybinds.set(s, QString::number(s));
    }
    for (SlotNumber s : with_images) {
        live.custom_raw_images.set(s, ring_image());
        live.custom_photos.set(s, make_display_image(ring_image()));
    }
    return live;
}

/// The configuration file text of named live states, the first one current.
inline QByteArray config_of(std::initializer_list<std::pair<QString, LiveState>> named) {
    ProfileTable table;
    for (const auto& [name, live] : named) table.set(name, record_from_live_state(live).value());
    return QByteArray::fromStdString(config_text(table, named.begin()->first));
}

}  // namespace trelvo::test
