// The studio's layers with the active one, and the resized pictures they were last shown at.
#pragma once

#include <QStringList>
#include <cstdint>
#include <vector>

#include "studio/layer.h"

namespace trelvo {

/// Names a layer for as long as its stack lives, whatever its place in the stack.
using LayerId = std::uint64_t;

/// One resize of a layer's picture to its scale, to be run on any thread.
struct ResizeJob {
    LayerId layer = 0;
    int scale = 0;
    QImage picture;  // the layer's own picture, shared, never a resized copy
    QImage run() const;
};

class LayerStack {
public:
    /// Pictures of more pixels than this take long enough to resize that the preview should
    /// not wait for them: preview() shows such a layer at its last size until store_resized.
    static constexpr qint64 deferred_pixels = 800LL * 800LL;

    /// Appends a layer named kind, a space and a number one above every number this stack
    /// has given (so a name is never given twice, deleted layers included), and makes it active.
    /// at_canvas_side, when given, is img already resized to the layer's first scale.
    const Layer& add(const QString& kind, const QImage& img, const QImage& at_canvas_side = {});

    /// Removes the active layer; the one that took its place becomes active, else the one
    /// below it, else none. False, changing nothing, when no layer is active.
    bool remove_active();

    /// Moves the active layer one place up (towards the top, drawn later) or down; it stays
    /// active. False, changing nothing, when none is active or it is already at that end.
    bool raise_active();
    bool lower_active();

    /// Makes the first layer called name active; false, changing nothing, when none is.
    bool activate(const QString& name);

    /// Stores value in the active layer; false when there is none.
    bool set(LayerProp prop, double value);

    /// −1 while there is no active layer.
    int active_index() const { return active_; }
    const Layer* active() const;
    const std::vector<Layer>& layers() const { return layers_; }
    LayerId id_at(std::size_t index) const { return sized_[index].id; }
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

    /// Keeps image, made by a job of deferred_jobs(), as the layer's resized picture when the
    /// layer still exists and scale is still its scale; otherwise drops it and returns false.
    bool store_resized(LayerId layer, int scale, const QImage& image);

private:
    struct Sized {
        LayerId id = 0;
        int scale = -1;
        QImage image;
    };
    bool swap_active_with(int other);
    bool deferred(std::size_t index) const;
    const QImage& resized(std::size_t index);

    std::vector<Layer> layers_;
    std::vector<Sized> sized_;
    int active_ = -1;
    int last_number_ = 0;
    LayerId last_id_ = 0;
};

}  // namespace trelvo
