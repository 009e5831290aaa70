/*
 * Checks load_photo, which reads a PNG path into an optional RGBA8888 image. It covers pictures
 * the image library writes in each of its formats, grey with alpha, other files written byte by
 * byte with the png_fixtures helpers, palettes with transparency, a picture above the library's
 * allocation limit, a header that declares more than max_photo_pixels, and files that are no
 * picture. Each test writes its bytes into a QTemporaryDir and loads them back. It then compares
 * the pixels with the image library's own decoding or with fixed colours.
 */
#include <gtest/gtest.h>

#include <QFile>
#include <QImage>
#include <QTemporaryDir>

#include "png_fixtures.h"
#include "studio/layer.h"

namespace trelvo {
namespace {

using test::png_chunk;
using test::png_file;

// Writes the bytes unchanged under name in dir and returns the path; a failed open is recorded as
// a non-fatal failure and the path is still returned.
QString write_file(const QTemporaryDir& dir, const QString& name, const QByteArray& bytes) {
    const QString path = dir.filePath(name);
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
    return path;
}

// Lets the image library encode img as PNG, so the file holds whatever PNG form the library writes
// for that format.
QString write_image(const QTemporaryDir& dir, const QString& name, const QImage& img) {
    const QString path = dir.filePath(name);
    EXPECT_TRUE(img.save(path, "PNG"));
    return path;
}

// Alphas of 255, 128 and 0 put an opaque, a half transparent and a fully transparent pixel through
// each format; formats without alpha drop it in the written and the expected image alike.
QImage four_colours() {
    QImage img(2, 2, QImage::Format_ARGB32);
    img.setPixelColor(0, 0, QColor(255, 0, 0, 255));
    img.setPixelColor(1, 0, QColor(0, 255, 0, 128));
    img.setPixelColor(0, 1, QColor(0, 0, 255, 0));
    img.setPixelColor(1, 1, QColor(200, 150, 100, 255));
    return img;
}

struct FormatCase {
    const char* what;
    QImage::Format format;
};

class PhotoFormats : public testing::TestWithParam<FormatCase> {};

// The expectation converts the written image rather than four_colours(), so what the format itself
// loses (alpha, colour in grey) is expected too, and only the decoding and the RGBA8888 conversion
// are tested.
TEST_P(PhotoFormats, LoadAsTheirPixelsInRgba) {
    QTemporaryDir dir;
    const QImage written = four_colours().convertToFormat(GetParam().format);
    const std::optional<QImage> got = load_photo(write_image(dir, "p.png", written));
    ASSERT_TRUE(got);
    EXPECT_EQ(got->format(), QImage::Format_RGBA8888);
    EXPECT_EQ(*got, written.convertToFormat(QImage::Format_RGBA8888));
}

// The last argument names each instance by its what field, e.g.
// Png/PhotoFormats.LoadAsTheirPixelsInRgba/grey16.
INSTANTIATE_TEST_SUITE_P(Png, PhotoFormats,
                         testing::Values(FormatCase{"palette", QImage::Format_Indexed8},
                                         FormatCase{"grey", QImage::Format_Grayscale8},
                                         FormatCase{"grey16", QImage::Format_Grayscale16},
                                         FormatCase{"rgb", QImage::Format_RGB888},
                                         FormatCase{"rgba", QImage::Format_ARGB32},
                                         FormatCase{"rgb16", QImage::Format_RGBX64},
                                         FormatCase{"rgba16", QImage::Format_RGBA64}),
                         [](const auto& info) { return std::string(info.param.what); });

TEST(Photos, GreyWithAlphaInEightAndSixteenBits) {
    QTemporaryDir dir;
    // One row of two pixels: grey 200 at alpha 255, grey 10 at alpha 100.
    const QByteArray eight("\0\xc8\xff\x0a\x64", 5);
    // The same two pixels at 16 bits: each sample's high and low bytes are equal, so reduced to 8
    // bits they give the colours of eight.
    const QByteArray sixteen("\0\xc8\xc8\xff\xff\x0a\x0a\x64\x64", 9);
    // Colour type 4 is grey with alpha in PNG; both 2 × 1 files must decode to the same two
    // colours.
    for (const QByteArray& file : {png_file(2, 1, 8, 4, eight), png_file(2, 1, 16, 4, sixteen)}) {
        const std::optional<QImage> got = load_photo(write_file(dir, "ga.png", file));
        ASSERT_TRUE(got);
        EXPECT_EQ(got->pixelColor(0, 0), QColor(200, 200, 200, 255));
        EXPECT_EQ(got->pixelColor(1, 0), QColor(10, 10, 10, 100));
    }
}

struct HandMadeCase {
    const char* what;
    QByteArray file;
};

// Three rows of five pixels with channels 16-bit big-endian samples each, every row led by filter
// byte 0 (none). Samples step by 13007 along a row and 4099 down and wrap at 65536, e.g. x = 6, y
// = 0 gives 78042 − 65536 = 12506, so high and low bytes both vary and the rounding to 8 bits is
// exercised.
QByteArray sixteen_bit_ramp(int channels) {
    QByteArray rows;
    for (int y = 0; y < 3; ++y) {
        rows += '\0';
        for (int x = 0; x < 5 * channels; ++x) {
            const quint16 v = quint16((x * 13007 + y * 4099) % 65536);
            rows += char(v >> 8);
            rows += char(v & 0xff);
        }
    }
    return rows;
}

// Inserts right after IHDR: 8 bytes of signature plus 25 of the IHDR chunk (4 length, 4 type, 13
// data, 4 CRC) as png_file writes them. A later insertion lands before an earlier one, so adding
// tRNS first and PLTE second leaves PLTE ahead of tRNS, as PNG requires.
QByteArray with_chunk_before_idat(QByteArray file, const char* type, const QByteArray& data) {
    return file.insert(8 + 25, png_chunk(type, data));
}

// Files the image library does not write, decoded as it decodes them and then converted: the
// photo decoder gives the same pixels, rounding of 16-bit channels included. A pixel that tRNS
// makes transparent keeps its grey here and is black there, which no drawing can tell apart:
// of transparent pixels only the alpha is compared.
class HandMadePhotos : public testing::TestWithParam<HandMadeCase> {};

TEST_P(HandMadePhotos, MatchTheImageLibrarysPixels) {
    QTemporaryDir dir;
    const QString path = write_file(dir, "p.png", GetParam().file);
    // The image library's own decoding in the same format; a null reference would mean the library
    // cannot read the file and the case would prove nothing.
    const QImage reference = QImage(path).convertToFormat(QImage::Format_RGBA8888);
    ASSERT_FALSE(reference.isNull());
    const std::optional<QImage> got = load_photo(path);
    ASSERT_TRUE(got);
    ASSERT_EQ(got->format(), QImage::Format_RGBA8888);
    ASSERT_EQ(got->size(), reference.size());
    for (int y = 0; y < reference.height(); ++y)
        for (int x = 0; x < reference.width(); ++x) {
            const QColor want = reference.pixelColor(x, y), have = got->pixelColor(x, y);
            if (want.alpha() == 0) {
                EXPECT_EQ(have.alpha(), 0) << x << "," << y;
            } else {
                EXPECT_EQ(have, want) << x << "," << y;
            }
        }
}

// Colour types as PNG numbers them: 6 RGBA, 2 RGB, 0 grey, 3 palette; grey2 packs four 2-bit
// pixels into the one byte after the filter byte.
INSTANTIATE_TEST_SUITE_P(
    Png, HandMadePhotos,
    testing::Values(
        HandMadeCase{"rgba16", png_file(5, 3, 16, 6, sixteen_bit_ramp(4))},
        HandMadeCase{"rgb16", png_file(5, 3, 16, 2, sixteen_bit_ramp(3))},
        HandMadeCase{"grey16", png_file(5, 3, 16, 0, sixteen_bit_ramp(1))},
        HandMadeCase{"grey2", png_file(4, 1, 2, 0, QByteArray("\0\x1b", 2))},
        HandMadeCase{"grey8_trns",
                     with_chunk_before_idat(png_file(3, 1, 8, 0, QByteArray("\0\x10\x20\x30", 4)),
                                            "tRNS", QByteArray("\0\x20", 2))},
        HandMadeCase{"palette_trns",
                     with_chunk_before_idat(
                         with_chunk_before_idat(png_file(3, 1, 8, 3, QByteArray("\0\0\1\2", 4)),
                                                "tRNS", QByteArray("\xff\x40", 2)),
                         "PLTE", QByteArray("\xff\0\0\0\xff\0\0\0\xff", 9))}),
    [](const auto& info) { return std::string(info.param.what); });

TEST(Photos, PalettesWithTransparency) {
    // A colour table with alpha, and pixel x uses entry x; of the transparent entry only the alpha
    // is compared, as in HandMadePhotos.
    QImage img(3, 1, QImage::Format_Indexed8);
    img.setColorTable({qRgba(255, 0, 0, 255), qRgba(0, 0, 255, 0), qRgba(10, 20, 30, 77)});
    for (int x = 0; x < 3; ++x) img.setPixel(x, 0, uint(x));
    QTemporaryDir dir;
    const std::optional<QImage> got = load_photo(write_image(dir, "pal.png", img));
    ASSERT_TRUE(got);
    EXPECT_EQ(got->pixelColor(2, 0), QColor(10, 20, 30, 77));
    EXPECT_EQ(got->pixelColor(1, 0).alpha(), 0);
}

// Beyond the default allocation limit of the image library (128 MiB): 192 MiB as RGBA.
TEST(Photos, AFortyEightMegapixelPictureLoads) {
    QTemporaryDir dir;
    QImage phone(8000, 6000, QImage::Format_RGB888);
    phone.fill(QColor(30, 60, 90));
    // A white last pixel shows the decode reached the final row and column.
    phone.setPixelColor(7999, 5999, Qt::white);
    const std::optional<QImage> got = load_photo(write_image(dir, "phone.png", phone));
    ASSERT_TRUE(got);
    EXPECT_EQ(got->size(), QSize(8000, 6000));
    EXPECT_EQ(got->pixelColor(7999, 5999), QColor(Qt::white));
    EXPECT_EQ(got->pixelColor(0, 0), QColor(30, 60, 90));
}

// A one-bit picture of 65536 × 1025 decodes into 8 MiB, far inside any allocation limit, but
// declares 67.2 megapixels: the header alone refuses it.
TEST(Photos, MorePixelsThanTheBoundAreRefusedByTheHeader) {
    QTemporaryDir dir;
    // A 1-bit grey picture of w × h whose rows are a filter byte and (w + 7) / 8 bytes of 0xff, so
    // every pixel is white; for w = 65536 a row holds 8192 pixel bytes.
    auto one_bit = [](quint32 w, quint32 h) {
        QByteArray rows;
        const QByteArray row = QByteArray(1, '\0') + QByteArray(int((w + 7) / 8), '\xff');
        for (quint32 y = 0; y < h; ++y) rows += row;
        return png_file(w, h, 1, 0, rows);
    };
    // 65536 × 1025 = 67,174,400 must exceed the bound for the refusal to mean anything, while
    // 65536 × 16 = 1,048,576 loads.
    ASSERT_GT(65536LL * 1025, max_photo_pixels);
    EXPECT_FALSE(load_photo(write_file(dir, "wide.png", one_bit(65536, 1025))));
    const std::optional<QImage> within = load_photo(write_file(dir, "ok.png", one_bit(65536, 16)));
    ASSERT_TRUE(within);
    EXPECT_EQ(within->pixelColor(65535, 15), QColor(Qt::white));
}

TEST(Photos, AFileThatIsNoPictureGivesNothing) {
    QTemporaryDir dir;
    const QByteArray good = png_file(2, 1, 8, 4, QByteArray("\0\xc8\xff\x0a\x64", 5));
    EXPECT_FALSE(load_photo(write_file(dir, "text.png", "just some text\n")));
    EXPECT_FALSE(load_photo(write_file(dir, "empty.png", {})));
    // Dropping 20 bytes removes the 12-byte IEND chunk and the last 8 bytes of IDAT, its CRC
    // included.
    EXPECT_FALSE(load_photo(write_file(dir, "cut.png", good.left(good.size() - 20))));
    EXPECT_FALSE(load_photo(dir.filePath("missing.png")));
}

}  // namespace
}  // namespace trelvo
