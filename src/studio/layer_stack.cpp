#include "studio/layer_stack.h"

#include "studio/compositor.h"

namespace trelvo {

const Layer& LayerStack::add(const QString& kind, const QImage& img) {
    Layer layer{.name = kind + QLatin1Char(' ') + QString::number(layers_.size() + 1), .img = img};
    layers_.push_back(std::move(layer));
    sized_.push_back({std::make_shared<const ResizeSource>(img)});
    active_ = int(layers_.size()) - 1;
    return layers_.back();
}

bool LayerStack::activate(const QString& name) {
    for (std::size_t i = 0; i < layers_.size(); ++i) {
        if (layers_[i].name != name) continue;
        active_ = int(i);
        return true;
    }
    return false;
}

bool LayerStack::set(LayerProp prop, double value) {
    if (active_ < 0) return false;
    set_layer_prop(layers_[std::size_t(active_)], prop, value);
    return true;
}

const Layer* LayerStack::active() const {
    return active_ < 0 ? nullptr : &layers_[std::size_t(active_)];
}

QStringList LayerStack::names() const {
    QStringList out;
    for (const Layer& layer : layers_) out << layer.name;
    return out;
}

const QImage& LayerStack::resized(std::size_t index) {
    Sized& s = sized_[index];
    const int scale = layers_[index].scale;
    if (s.scale != scale) {
        s.image = s.source->resized(scale, scale);
        s.scale = scale;
    }
    return s.image;
}

QImage LayerStack::composite() {
    QImage canvas = empty_canvas();
    for (std::size_t i = 0; i < layers_.size(); ++i) paste_layer(canvas, layers_[i], resized(i));
    return canvas;
}

}  // namespace trelvo
