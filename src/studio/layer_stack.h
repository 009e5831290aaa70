// The studio's layers with the active one, and the resized pictures they were last shown at.
#pragma once

#include <QStringList>
#include <memory>
#include <vector>

#include "studio/lanczos.h"
#include "studio/layer.h"

namespace trelvo {

class LayerStack {
public:
    /// Appends a layer named kind, a space and the new number of layers, and makes it active.
    const Layer& add(const QString& kind, const QImage& img);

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

    /// The stack composited, bottom first. A layer is resized from its picture again only when
    /// its scale changed since it was last composited; moves and fades reuse that result.
    QImage composite();

private:
    struct Sized {
        std::shared_ptr<const ResizeSource> source;
        int scale = -1;
        QImage image;
    };
    const QImage& resized(std::size_t index);

    std::vector<Layer> layers_;
    std::vector<Sized> sized_;
    int active_ = -1;
};

}  // namespace trelvo
