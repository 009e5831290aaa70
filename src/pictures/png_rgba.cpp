#include "pictures/png_rgba.h"

#include <png.h>

#include <csetjmp>
#include <cstring>
#include <vector>

#include "base/large_pages.h"

namespace trelvo {
namespace {

struct Source {
    const QByteArray& bytes;
    qsizetype at = 0;
    QString error;
};

void on_error(png_structp png, png_const_charp message) {
    static_cast<Source*>(png_get_error_ptr(png))->error = QString::fromLatin1(message);
    png_longjmp(png, 1);
}

// Warnings (a bad CRC in an ancillary chunk, say) do not stop the decode.
void on_warning(png_structp, png_const_charp) {}

void read_bytes(png_structp png, png_bytep out, png_size_t length) {
    auto* source = static_cast<Source*>(png_get_io_ptr(png));
    if (qsizetype(length) > source->bytes.size() - source->at) png_error(png, "File is cut short");
    std::memcpy(out, source->bytes.constData() + source->at, length);
    source->at += qsizetype(length);
}

// The transforms that leave every format as four 8-bit channels in the order R, G, B, A.
void ask_for_rgba8(png_structp png, png_infop info) {
    const int colour = png_get_color_type(png, info);
    png_set_expand(png);  // palette to RGB, grey below 8 bits to 8, tRNS to alpha
    png_set_scale_16(png);
    if (colour == PNG_COLOR_TYPE_GRAY || colour == PNG_COLOR_TYPE_GRAY_ALPHA)
        png_set_gray_to_rgb(png);
    if (!(colour & PNG_COLOR_MASK_ALPHA) && !png_get_valid(png, info, PNG_INFO_tRNS))
        png_set_add_alpha(png, 0xff, PNG_FILLER_AFTER);
    png_set_interlace_handling(png);
    png_read_update_info(png, info);
}

struct ReadStruct {
    png_structp png = nullptr;
    png_infop info = nullptr;
    ~ReadStruct() { png_destroy_read_struct(&png, info ? &info : nullptr, nullptr); }
};

// The two steps that hold a setjmp own nothing with a destructor, and neither do the libpng
// calls that may jump back to them: what they fill lives in the caller.
bool read_header(png_structp png, png_infop info, Source& source, int max_side) {
    if (setjmp(png_jmpbuf(png))) return false;
    png_set_read_fn(png, &source, read_bytes);
    static const png_byte skipped[] = "tEXt\0zTXt\0iTXt\0iCCP";
    png_set_keep_unknown_chunks(png, PNG_HANDLE_CHUNK_NEVER, skipped, 4);
    png_set_user_limits(png, png_uint_32(max_side), png_uint_32(max_side));
#ifdef PNG_IGNORE_ADLER32
    // Every chunk's CRC is still checked, which already guards the compressed bytes; the
    // zlib checksum over the inflated pixels would take a sixth of a large photo's decoding.
    png_set_option(png, PNG_IGNORE_ADLER32, PNG_OPTION_ON);
#endif
    png_read_info(png, info);
    return true;
}

bool read_rows(png_structp png, png_infop info, png_bytepp rows) {
    if (setjmp(png_jmpbuf(png))) return false;
    ask_for_rgba8(png, info);
    if (png_get_rowbytes(png, info) != png_size_t(png_get_image_width(png, info)) * 4)
        png_error(png, "Unexpected row size");
    png_read_image(png, rows);
    return true;
}

Failure failure(const Source& source) {
    return Failure{source.error.isEmpty() ? QStringLiteral("Cannot decode the PNG") : source.error};
}

}  // namespace

Result<QImage> decode_png_rgba(const QByteArray& bytes, qint64 max_pixels, int max_side) {
    Source source{bytes};
    ReadStruct s;
    s.png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &source, on_error, on_warning);
    if (!s.png) return Failure{QStringLiteral("Cannot start the PNG decoder")};
    s.info = png_create_info_struct(s.png);
    if (!s.info) return Failure{QStringLiteral("Cannot start the PNG decoder")};
    if (!read_header(s.png, s.info, source, max_side)) return failure(source);
    const png_uint_32 width = png_get_image_width(s.png, s.info);
    const png_uint_32 height = png_get_image_height(s.png, s.info);
    if (qint64(width) * height > max_pixels)
        return Failure{QStringLiteral("Image is too large: %1x%2").arg(width).arg(height)};
    QImage image = large_image(int(width), int(height), QImage::Format_RGBA8888);
    if (image.isNull()) return Failure{QStringLiteral("Out of memory for the image")};
    std::vector<png_bytep> rows(height);
    for (png_uint_32 y = 0; y < height; ++y) rows[y] = image.scanLine(int(y));
    if (!read_rows(s.png, s.info, rows.data())) return failure(source);
    return image;
}

}  // namespace trelvo
