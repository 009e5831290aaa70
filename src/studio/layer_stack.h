// The studio's layers with the active one, and the resized pictures they were last shown at.
#pragma once

#include <QStringList>
#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

#include "studio/layer.h"
#include "studio/reduced_copies.h"

namespace trelvo {

/// Names a layer for as long as its stack lives, whatever its place in the stack.
using LayerId = std::uint64_t;

/// One exact resize of a layer's picture to its scale, to be run on any thread.
struct ResizeJob {
    LayerId layer = 0;
    int scale = 0;
    QImage picture;  // the layer's own picture, shared, never a resized copy
    /// The scale the layer has now, or −1 once it is deleted; null to always finish.
    std::shared_ptr<const std::atomic<int>> wanted;
    /// The resized picture, or null when the layer left scale (or was deleted) meanwhile: the
    /// work stops then, since its result could only be dropped.
    QImage run() const;
};

/// A picture made ready to become a layer. For a large one: a first look at it at the layer's
/// first scale, and its reduced copies, which cost more and may come later (add_copies).
struct PreparedPicture {
    QImage img;
    QImage first_look;              // null for a small picture
    bool first_look_exact = false;  // the picture resized exactly, when it was not too large
    std::shared_ptr<const ReducedCopies> copies;
};

class LayerStack {
public:
    /// Pictures of more pixels than this take long enough to resize that the preview should
    /// not wait for them: preview() shows such a layer from its reduced copies until
    /// store_resized brings its exact resize.
    static constexpr qint64 deferred_pixels = 800LL * 800LL;

    /// Whether img takes long enough to resize to need reduced copies and a first look.
    static bool large(const QImage& img);
    /// img with its first look when it is large: from a copy halved while it stays at least
    /// three times canvas_side on each axis, so that it costs a small part of one exact resize.
    static PreparedPicture first_look(QImage img);
    /// The reduced copies of a large picture, about one exact resize of it; null otherwise.
    static std::shared_ptr<const ReducedCopies> copies_of(const QImage& img);
    /// Both of the above: what a large picture needs, to be made off the UI thread.
    static PreparedPicture prepare(QImage img);

    /// Appends a layer named kind, a space and a number one above every number this stack
    /// has given (so a name is never given twice, deleted layers included), and makes it active.
    const Layer& add(const QString& kind, PreparedPicture picture);
    /// As above, preparing img here.
    const Layer& add(const QString& kind, const QImage& img) { return add(kind, prepare(img)); }

    /// Appends a layer named "Crosshair" and its number, drawn from crosshair, and makes it
    /// active.
    const Layer& add_crosshair(const codes::Crosshair& crosshair);
    /// Gives the active layer, when it is a crosshair layer, new parameters; false otherwise.
    bool set_crosshair(const codes::Crosshair& crosshair);

    /// Gives the layer made from picture (the same pixels, not a copy) its reduced copies; false
    /// when there is none, as when it was deleted meanwhile. Until then the layer's new scales
    /// are approximated from its first look.
    bool add_copies(const QImage& picture, std::shared_ptr<const ReducedCopies> copies);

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

    /// The stack composited, bottom first, every layer resized exactly to its scale. A layer is
    /// resized from its picture again only when its scale changed since it was last resized;
    /// moves and fades reuse that result.
    QImage composite();

    /// As composite(), except that a large picture not resized exactly to its scale yet is
    /// resized from its reduced copies instead (from its first look until they come): only the
    /// part that lands on the canvas, at a small fraction of the cost.
    QImage preview();

    /// The scale index was shown at by the last preview(), and whether exactly; −1 before any.
    int shown_scale(std::size_t index) const { return sized_[index].shown_scale; }
    bool shown_exactly(std::size_t index) const { return sized_[index].shown_exactly; }

    /// The exact resizes that preview() leaves to the caller, one per large layer not at its
    /// scale.
    std::vector<ResizeJob> deferred_jobs() const;

    /// Keeps image, made by a job of deferred_jobs(), as the layer's resized picture when the
    /// layer still exists, scale is still its scale and image is not null; otherwise drops it
    /// and returns false. So a result for a scale the layer has left never replaces the
    /// picture of the scale it has now.
    bool store_resized(LayerId layer, int scale, const QImage& image);

private:
    struct Sized {
        LayerId id = 0;
        QImage first_look;  // until copies come
        std::shared_ptr<const ReducedCopies> copies;
        std::shared_ptr<std::atomic<int>> wanted;  // the layer's scale, for running jobs
        int scale = -1;                            // of image, the exact resize
        QImage image;
        int approximate_scale = -1;  // of approximate, from the copies or the first look
        QRect approximate_part;      // the part of the layer that approximate holds
        QImage approximate;
        int shown_scale = -1;
        bool shown_exactly = false;
        // The picture last pasted, faded to the layer's opacity: a move of a faded layer
        // then costs the mix alone.
        qint64 faded_from = 0;  // cacheKey of that picture
        double faded_opacity = 1.0;
        QImage faded;
    };
    /// What is pasted for a layer, and where: its picture faded to its opacity.
    struct Placed {
        QImage image;
        QPoint at;
        bool operator==(const Placed& other) const {
            return image.cacheKey() == other.image.cacheKey() && at == other.at;
        }
    };
    bool swap_active_with(int other);
    Placed placed(std::size_t index, const QImage& picture, QPoint from = {});
    bool deferred(std::size_t index) const;
    const QImage& resized(std::size_t index);

    std::vector<Layer> layers_;
    std::vector<Sized> sized_;
    // What the last preview pasted, bottom first, and the canvas before each paste (the last
    // one after them all): a preview pastes again only from the lowest layer that changed.
    // below_[0] stays the empty canvas.
    std::vector<Placed> pasted_;
    std::vector<QImage> below_;
    int active_ = -1;
    int last_number_ = 0;
    LayerId last_id_ = 0;
};

}  // namespace trelvo
