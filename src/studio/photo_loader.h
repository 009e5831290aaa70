// A photo chosen in the studio, read and prepared as a layer off the UI thread.
#pragma once

#include <QImage>
#include <QString>
#include <functional>
#include <memory>

#include "studio/layer_stack.h"

class QObject;

namespace trelvo {

/// Loads one photo at a time. What it brings lands on the UI thread through landing, unless
/// owner (which holds the loader) has gone by then.
class PhotoLoader {
public:
    struct Landing {
        /// The photo as a layer's picture, a large one with a first look at it; not called for
        /// a file that cannot be read as a picture, which adds nothing.
        std::function<void(PreparedPicture)> photo;
        /// A large photo's reduced copies, after photo.
        std::function<void(const QImage& photo, std::shared_ptr<const ReducedCopies>)> copies;
        /// Nothing more comes for this photo; loading() is false again.
        std::function<void()> done;
    };

    PhotoLoader(QObject& owner, Landing landing);

    /// Whether a photo is still being read or prepared.
    bool loading() const { return loading_; }

    /// Starts reading the photo at path; nothing while another is loading.
    void start(const QString& path);

private:
    void finish();

    QObject& owner_;
    Landing landing_;
    bool loading_ = false;
};

}  // namespace trelvo
