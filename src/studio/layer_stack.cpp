#include "studio/layer_stack.h"

#include <algorithm>

#include "studio/compositor.h"
#include "studio/lanczos.h"

namespace trelvo {

QImage ResizeJob::run() const { return lanczos3_resize(picture, scale, scale); }

const Layer& LayerStack::add(const QString& kind, const QImage& img, const QImage& at_canvas_side) {
    Layer layer{.name = kind + QLatin1Char(' ') + QString::number(++last_number_), .img = img};
    const int first_scale = layer.scale;
    layers_.push_back(std::move(layer));
    Sized sized{.id = ++last_id_};
    if (!at_canvas_side.isNull()) sized.scale = first_scale, sized.image = at_canvas_side;
    sized_.push_back(std::move(sized));
    active_ = int(layers_.size()) - 1;
    return layers_.back();
}

bool LayerStack::remove_active() {
    if (active_ < 0) return false;
    layers_.erase(layers_.begin() + active_);
    sized_.erase(sized_.begin() + active_);
    active_ = std::min(active_, int(layers_.size()) - 1);
    return true;
}

bool LayerStack::swap_active_with(int other) {
    if (active_ < 0 || other < 0 || other >= int(layers_.size())) return false;
    std::swap(layers_[std::size_t(active_)], layers_[std::size_t(other)]);
    std::swap(sized_[std::size_t(active_)], sized_[std::size_t(other)]);
    active_ = other;
    return true;
}

bool LayerStack::raise_active() { return swap_active_with(active_ + 1); }

bool LayerStack::lower_active() { return active_ > 0 && swap_active_with(active_ - 1); }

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

bool LayerStack::deferred(std::size_t index) const {
    const QImage& img = layers_[index].img;
    return sized_[index].scale >= 0 && sized_[index].scale != layers_[index].scale &&
           qint64(img.width()) * img.height() > deferred_pixels;
}

const QImage& LayerStack::resized(std::size_t index) {
    Sized& s = sized_[index];
    const int scale = layers_[index].scale;
    if (s.scale != scale) {
        s.image = ResizeJob{index, scale, layers_[index].img}.run();
        s.scale = scale;
    }
    return s.image;
}

QImage LayerStack::composite() {
    QImage canvas = empty_canvas();
    for (std::size_t i = 0; i < layers_.size(); ++i) paste_layer(canvas, layers_[i], resized(i));
    return canvas;
}

QImage LayerStack::preview() {
    QImage canvas = empty_canvas();
    for (std::size_t i = 0; i < layers_.size(); ++i) {
        if (!deferred(i)) {
            paste_layer(canvas, layers_[i], resized(i));
            continue;
        }
        Layer as_shown = layers_[i];
        as_shown.scale = sized_[i].scale;
        paste_layer(canvas, as_shown, sized_[i].image);
    }
    return canvas;
}

std::vector<ResizeJob> LayerStack::deferred_jobs() const {
    std::vector<ResizeJob> jobs;
    for (std::size_t i = 0; i < layers_.size(); ++i)
        if (deferred(i)) jobs.push_back({sized_[i].id, layers_[i].scale, layers_[i].img});
    return jobs;
}

bool LayerStack::store_resized(LayerId layer, int scale, const QImage& image) {
    for (std::size_t i = 0; i < layers_.size(); ++i) {
        if (sized_[i].id != layer) continue;
        if (layers_[i].scale != scale) return false;
        sized_[i].scale = scale;
        sized_[i].image = image;
        return true;
    }
    return false;
}

}  // namespace trelvo
