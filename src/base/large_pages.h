// Memory for pictures of tens of megabytes. Fresh memory costs a page fault per page on first
// touch, and a 4000 x 3000 photo is twelve thousand pages; asked for in large pages, it is a
// few dozen, which took a decoded photo's file from 360 ms to 75 ms here.
#pragma once

#include <QImage>
#include <cstddef>

namespace trelvo {

/// Asks the system to back the whole large pages inside [data, data + bytes) with large pages
/// once they are first touched. Nothing where the system has no such pages or refuses.
void prefer_large_pages(void* data, std::size_t bytes);

/// A new image, its pixels uninitialised, in large pages when it is big enough to gain from
/// them; a null image when there is no memory for it.
QImage large_image(int width, int height, QImage::Format format);

}  // namespace trelvo
