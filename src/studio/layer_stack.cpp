/*
 * Keeps layers_ and sized_ as parallel vectors, index for index, with each Sized holding the
 * resize caches of its layer. Small layers are resized on the calling thread by resized(). A large
 * layer is shown from an approximate picture, made from its reduced copies or its first look,
 * until a ResizeJob from deferred_jobs() runs elsewhere and store_resized hands back its result.
 * The shared atomic wanted tells running jobs the layer's current scale, so that work for a scale
 * the layer has left stops early. preview() keeps the canvas under each layer and pastes again
 * only from the lowest placement that changed.
 */
#include "studio/layer_stack.h"

#include <algorithm>

#include "studio/compositor.h"
#include "studio/crosshair_layer.h"
#include "studio/halved.h"
#include "studio/lanczos.h"

namespace trelvo {

// A stop test is set only when wanted exists, so a job without it always finishes. It answers true
// once the layer's scale differs from this job's scale, which includes −1 after the layer is
// deleted.
QImage ResizeJob::run() const {
    Resample how{.size = QSize(scale, scale)};
    if (wanted)
        how.stop = [wanted = wanted.get(), scale = scale] {
            return wanted->load(std::memory_order_relaxed) != scale;
        };
    return lanczos3_resample(picture, how);
}

// The product is taken in qint64 so that it cannot overflow int: 800 × 801 = 640800 is large,
// while 800 × 800 is not.
bool LayerStack::large(const QImage& img) {
    return qint64(img.width()) * img.height() > deferred_pixels;
}

PreparedPicture LayerStack::first_look(QImage img) {
    PreparedPicture prepared{.img = std::move(img)};
    if (!large(prepared.img)) return prepared;
    // from shares img's pixels until it is halved. For example, 4000 × 3000 halves to 2000 × 1500,
    // then to 1000 × 750, and stops because 750 / 2 = 375 is below 600.
    QImage from = prepared.img;
    while (std::min(from.width(), from.height()) / 2 >= 3 * canvas_side) from = halved(from);
    // A new layer is centred at its first scale, canvas_side: all of it shows.
    prepared.first_look = lanczos3_resize(from, canvas_side, canvas_side);
    // Equal cache keys mean no halving happened, so the first look is an exact resize at
    // canvas_side.
    prepared.first_look_exact = from.cacheKey() == prepared.img.cacheKey();
    return prepared;
}

std::shared_ptr<const ReducedCopies> LayerStack::copies_of(const QImage& img) {
    if (!large(img)) return nullptr;
    auto copies = std::make_shared<const ReducedCopies>(img, min_layer_scale, max_layer_scale);
    // An empty set of copies becomes null, so callers test only the pointer.
    return copies->empty() ? nullptr : copies;
}

PreparedPicture LayerStack::prepare(QImage img) {
    PreparedPicture prepared = first_look(std::move(img));
    prepared.copies = copies_of(prepared.img);
    return prepared;
}

// Names count with last_number_ and ids with last_id_, and neither counter goes back down. wanted
// starts at the layer's first scale.
const Layer& LayerStack::add(const QString& kind, PreparedPicture picture) {
    Layer layer{.name = kind + QLatin1Char(' ') + QString::number(++last_number_),
                .img = std::move(picture.img)};
    Sized sized{.id = ++last_id_,
                .copies = std::move(picture.copies),
                .wanted = std::make_shared<std::atomic<int>>(layer.scale)};
    // An exact first look becomes the cached exact resize, so deferred() stays false until the
    // scale changes. An inexact one seeds approximate, covering the whole canvas at that scale.
    if (picture.first_look_exact) {
        sized.scale = layer.scale;
        sized.image = picture.first_look;
    } else if (!picture.first_look.isNull()) {
        sized.approximate_scale = layer.scale;
        sized.approximate_part = picture.first_look.rect();
        sized.approximate = picture.first_look;
    }
    // The first look is kept only when there are no copies, because preview() resamples from it
    // until copies come.
    if (!sized.copies) sized.first_look = std::move(picture.first_look);
    layers_.push_back(std::move(layer));
    sized_.push_back(std::move(sized));
    active_ = int(layers_.size()) - 1;
    return layers_.back();
}

bool LayerStack::add_copies(const QImage& picture, std::shared_ptr<const ReducedCopies> copies) {
    for (std::size_t i = 0; i < layers_.size(); ++i) {
        Sized& s = sized_[i];
        // The layer is matched by shared pixels (cacheKey). A layer that already has copies is
        // skipped.
        if (layers_[i].img.cacheKey() != picture.cacheKey() || s.copies) continue;
        s.copies = std::move(copies);
        if (s.copies) s.first_look = {};
        s.approximate_scale = -1;  // made again from the copies
        return true;
    }
    return false;
}

bool LayerStack::remove_active() {
    if (active_ < 0) return false;
    // −1 is stored before the erase, so a job still holding this atomic through its shared_ptr
    // sees the deletion.
    sized_[std::size_t(active_)].wanted->store(-1);  // its running resize stops
    layers_.erase(layers_.begin() + active_);
    sized_.erase(sized_.begin() + active_);
    // Removing index 2 of 3 leaves active_ at 1, and removing the only layer leaves it at −1.
    active_ = std::min(active_, int(layers_.size()) - 1);
    return true;
}

bool LayerStack::swap_active_with(int other) {
    if (active_ < 0 || other < 0 || other >= int(layers_.size())) return false;
    // Both vectors are swapped so that an index still names the same layer in each.
    std::swap(layers_[std::size_t(active_)], layers_[std::size_t(other)]);
    std::swap(sized_[std::size_t(active_)], sized_[std::size_t(other)]);
    active_ = other;
    return true;
}

bool LayerStack::raise_active() { return swap_active_with(active_ + 1); }

bool LayerStack::lower_active() { return active_ > 0 && swap_active_with(active_ - 1); }

const Layer& LayerStack::add_crosshair(const codes::Crosshair& crosshair) {
    add(QStringLiteral("Crosshair"), draw_crosshair(crosshair, canvas_side));
    // The parameters are set after add, so resized() draws this layer through layer_picture
    // instead of resampling img.
    layers_.back().crosshair = crosshair;
    return layers_.back();
}

bool LayerStack::set_crosshair(const codes::Crosshair& crosshair) {
    if (active_ < 0 || !layers_[std::size_t(active_)].crosshair) return false;
    Layer& layer = layers_[std::size_t(active_)];
    layer.crosshair = crosshair;
    layer.img = draw_crosshair(crosshair, canvas_side);
    Sized& s = sized_[std::size_t(active_)];
    // Clearing the cached scale makes resized() draw the new parameters.
    s.scale = -1;  // drawn again at its scale by the next preview
    s.image = {};
    return true;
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
    Layer& layer = layers_[std::size_t(active_)];
    set_layer_prop(layer, prop, value);
    // wanted is stored whatever prop changed, so running jobs for an older scale stop.
    sized_[std::size_t(active_)].wanted->store(layer.scale);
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
    const Sized& s = sized_[index];
    const int scale = layers_[index].scale;
    // A layer is deferred only when it is large, something can stand in for it, its exact resize
    // is not at the current scale, and that scale is positive.
    return large(layers_[index].img) && (s.copies || !s.first_look.isNull()) && s.scale != scale &&
           scale > 0;
}

const QImage& LayerStack::resized(std::size_t index) {
    Sized& s = sized_[index];
    const int scale = layers_[index].scale;
    if (s.scale != scale) {
        s.image =
            layers_[index].crosshair
                ? layer_picture(layers_[index])
                : ResizeJob{.layer = s.id, .scale = scale, .picture = layers_[index].img}.run();
        s.scale = scale;
    }
    return s.image;
}

LayerStack::Placed LayerStack::placed(std::size_t index, const QImage& picture, QPoint from) {
    const Layer& layer = layers_[index];
    // at adds the layer's shift, layer_offset of its scale, and from, which is where a part's
    // top-left lies in the whole resized picture.
    const int h = layer_offset(layer.scale);
    const QPoint at = QPoint(layer.x + h, layer.y + h) + from;
    if (layer.opacity == 1.0 || picture.isNull()) return {picture, at};
    Sized& s = sized_[index];
    // The faded copy is reused while both the source pixels and the opacity are unchanged.
    if (s.faded_from != picture.cacheKey() || s.faded_opacity != layer.opacity) {
        s.faded = faded(picture, layer.opacity);
        s.faded_from = picture.cacheKey();
        s.faded_opacity = layer.opacity;
    }
    return {s.faded, at};
}

QImage LayerStack::composite() {
    QImage canvas = empty_canvas();
    for (std::size_t i = 0; i < layers_.size(); ++i) {
        const Placed p = placed(i, resized(i));
        paste_by_alpha(canvas, p.image, p.at);
    }
    return canvas;
}

QImage LayerStack::preview() {
    std::vector<Placed> now;
    for (std::size_t i = 0; i < layers_.size(); ++i) {
        const Layer& layer = layers_[i];
        Sized& s = sized_[i];
        s.shown_scale = layer.scale;
        s.shown_exactly = !deferred(i);
        if (s.shown_exactly) {
            now.push_back(placed(i, resized(i)));
            continue;
        }
        const QRect part = visible_part(layer);
        if (part.isEmpty()) {
            now.push_back({});
            continue;
        }
        // approximate is reused while the scale is the same and the new visible part lies inside
        // the part it already holds.
        if (s.approximate_scale != layer.scale || !s.approximate_part.contains(part)) {
            s.approximate =
                s.copies ? s.copies->resize(layer.scale, part)
                         : lanczos3_resample(s.first_look,
                                             {.size = {layer.scale, layer.scale}, .part = part});
            s.approximate_scale = layer.scale;
            s.approximate_part = part;
        }
        now.push_back(placed(i, s.approximate, s.approximate_part.topLeft()));
    }
    std::size_t same = 0;
    while (same < now.size() && same < pasted_.size() && now[same] == pasted_[same]) ++same;
    // There is one canvas more than layers: the empty one, below everything.
    below_.resize(now.size() + 1);
    if (below_[0].isNull()) below_[0] = empty_canvas();
    // Each canvas is written from the one below in one pass; the last one, handed out, gets
    // new memory the next time while it is still shown.
    for (std::size_t i = same; i < now.size(); ++i)
        paste_by_alpha_onto(below_[i + 1], below_[i], now[i].image, now[i].at);
    pasted_ = std::move(now);
    return below_.back();
}

std::vector<ResizeJob> LayerStack::deferred_jobs() const {
    std::vector<ResizeJob> jobs;
    for (std::size_t i = 0; i < layers_.size(); ++i)
        if (deferred(i))
            jobs.push_back({.layer = sized_[i].id,
                            .scale = layers_[i].scale,
                            .picture = layers_[i].img,
                            .wanted = sized_[i].wanted});
    return jobs;
}

bool LayerStack::store_resized(LayerId layer, int scale, const QImage& image) {
    if (image.isNull()) return false;
    // The layer is found by id, not by index, because swaps and removals may have moved it since
    // the job was made.
    for (std::size_t i = 0; i < layers_.size(); ++i) {
        Sized& s = sized_[i];
        if (s.id != layer) continue;
        // A result for a scale the layer has left is dropped, so it never replaces the picture for
        // the scale it has now.
        if (layers_[i].scale != scale) return false;
        s.scale = scale;
        s.image = image;
        // Not needed again at this scale: the exact picture is kept for it.
        s.approximate = {};
        s.approximate_scale = -1;
        return true;
    }
    return false;
}

}  // namespace trelvo
