// Raw picture bytes of any format the image library reads. Beyond not crashing: a picture
// that is accepted can be written back, and what is written back reads as the same pixels.
#include <QBuffer>
#include <QGuiApplication>
#include <cstdlib>

#include "pictures/image_codec.h"
#include "png_crc_mutator.h"

TRELVO_PNG_CRC_MUTATOR

namespace {

QImage comparable(const QImage& image) { return image.convertToFormat(QImage::Format_ARGB32); }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace trelvo;
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    const Result<QImage> picture = decode_picture(bytes);
    if (!picture) return 0;
    const Result<QString> written = encode_image(picture.value());
    if (!written) std::abort();  // every accepted picture is written back
    const Result<QImage> again = decode_image(written.value());
    if (!again) std::abort();
    if (again.value().size() != picture.value().size()) std::abort();
    if (comparable(again.value()) != comparable(picture.value())) std::abort();
    return 0;
}
