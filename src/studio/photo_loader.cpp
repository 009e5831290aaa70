#include "studio/photo_loader.h"

#include "studio/layer.h"
#include "ui/off_ui_thread.h"

namespace trelvo {

PhotoLoader::PhotoLoader(QObject& owner, Landing landing)
    : owner_(owner), landing_(std::move(landing)) {}

void PhotoLoader::start(const QString& path) {
    if (loading_) return;
    loading_ = true;
    run_off_ui_thread(owner_, [this, path](const PostToUi& post) {
        // A file that cannot be read as a picture adds nothing.
        QImage photo = load_photo(path).value_or(QImage());
        // A large photo lands with a quick first look at it, then its reduced copies follow
        // (they take about one resize of it), and its exact resize comes from the pool.
        PreparedPicture prepared = LayerStack::first_look(std::move(photo));
        const QImage picture = prepared.img;
        const bool copies_follow = LayerStack::large(picture);
        post([this, prepared = std::move(prepared), copies_follow]() mutable {
            if (!prepared.img.isNull()) landing_.photo(std::move(prepared));
            if (!copies_follow) finish();
        });
        if (!copies_follow) return;
        post([this, picture, copies = LayerStack::copies_of(picture)] {
            landing_.copies(picture, copies);
            finish();
        });
    });
}

void PhotoLoader::finish() {
    loading_ = false;
    landing_.done();
}

}  // namespace trelvo
