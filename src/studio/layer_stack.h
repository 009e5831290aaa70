// The studio's layers with the active one, and the resized pictures they were last shown at.
#pragma once

#include <QStringList>
#include <vector>

#include "studio/layer.h"

namespace trelvo {

/// One resize of a layer's picture to its scale, to be run on any thread.
struct ResizeJob {
    std::size_t layer = 0;
    int scale = 0;
    QImage picture;  // the layer's own picture, shared, never a resized copy
    QImage run() const;
};

class LayerStack {
public:
    /// Pictures of more pixels than this take long enough to resize that the preview should
    /// not wait for them: preview() shows such a layer at its last size until store_resized.
    static constexpr qint64 deferred_pixels = 800LL * 800LL;

    /// Appends a layer named kind, a space and the new number of layers, and makes it active.
    /// at_canvas_side, when given, is img already resized to the layer's first scale.
    const Layer& add(const QString& kind, const QImage& img, const QImage& at_canvas_side = {});

    /// Makes the first layer called name active; false, changing nothing, when none is.
    bool activate(const QString& name);

    /// Stores value in the active layer; false when there is none.
    bool set(LayerProp prop, double value);

    /// −1 while there is no active layer.
    int active_index() const { return active_; }
    const Layer* active() const;
    const std::vector<Layer>& layers() const { return layers_; }
    bool empty() const { return layers_.empty(); }
    QStringList names() const;

    /// The stack composited, bottom first, every layer at its scale. A layer is resized from its
    /// picture again only when its scale changed since it was last resized; moves and fades
    /// reuse that result.
    QImage composite();

    /// As composite(), except that a large picture already shown once and not yet resized to
    /// its scale is shown at the size it was last resized to, centred for that size.
    QImage preview();

    /// The resizes that preview() leaves to the caller, one per large layer not at its scale.
    std::vector<ResizeJob> deferred_jobs() const;

    /// Keeps image, made by a job of deferred_jobs(), as layer's resized picture when scale is
    /// still the layer's scale; otherwise drops it and returns false.
    bool store_resized(std::size_t layer, int scale, const QImage& image);

private:
    struct Sized {
        int scale = -1;
        QImage image;
    };
    bool deferred(std::size_t index) const;
    const QImage& resized(std::size_t index);

    std::vector<Layer> layers_;
    std::vector<Sized> sized_;
    int active_ = -1;
};

}  // namespace trelvo
