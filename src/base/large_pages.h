// Memory for pictures of tens of megabytes. Fresh memory costs a page fault per page on first
// touch, and a 4000 x 3000 photo is twelve thousand pages; asked for in large pages, it is a
// few dozen, which took a decoded photo's file from 360 ms to 75 ms here.
#pragma once

#include <QImage>

namespace trelvo {

/// A new image, its pixels uninitialised, in large pages when it is big enough to gain from
/// them and the system has them; a null image when there is no memory for it.
QImage large_image(int width, int height, QImage::Format format);

}  // namespace trelvo
