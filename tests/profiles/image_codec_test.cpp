/*
 * Tests the picture codec: base64 decoding with strict padding, encoding a picture as one line of
 * base64 PNG, and decoding it back by what the bytes are rather than by a fixed format.
 * Parameterised tables check round trips across pixel formats, the exact padding rules, and
 * refusal of pictures whose header or decoded size exceeds the pixel bound. Accepted pictures are
 * re-encoded and decoded again to show that anything read can be written. Each table case carries
 * a PrintTo so gtest names it instead of dumping its bytes.
 */
#include "pictures/image_codec.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QRegularExpression>

#include "profiles_test_support.h"

namespace trelvo {
namespace {

using test::base64_of;
using test::pattern_image;

struct PaddingCase {
    const char* name;
    const char* text;
    // Absent means the text must be refused with the padding message.
    std::optional<QByteArray> bytes;  // none: refused
};

void PrintTo(const PaddingCase& c, std::ostream* os) { *os << c.name; }

class Base64Padding : public testing::TestWithParam<PaddingCase> {};

TEST_P(Base64Padding, AcceptsOnlyCompleteQuartets) {
    const PaddingCase& c = GetParam();
    const Result<QByteArray> decoded = decode_base64(QString::fromLatin1(c.text));
    // On success the printed error is empty, so the message only carries text when decoding
    // failed.
    ASSERT_EQ(decoded.ok(), c.bytes.has_value()) << (decoded ? "" : qPrintable(decoded.error()));
    if (c.bytes) {
        EXPECT_EQ(decoded.value(), *c.bytes);
    } else {
        EXPECT_EQ(decoded.error(), QStringLiteral("Incorrect Base64 padding"));
    }
}

// Characters outside the alphabet are dropped before quartets are counted, e.g. " Q*Q=\r\n= "
// leaves "QQ==", one byte "A"; what remains must be whole quartets with padding only at the very
// end.
INSTANTIATE_TEST_SUITE_P(
    Table, Base64Padding,
    testing::Values(PaddingCase{"two_pads", "QQ==", QByteArray("A")},
                    PaddingCase{"one_pad", "QUI=", QByteArray("AB")},
                    PaddingCase{"no_pad", "QUJD", QByteArray("ABC")},
                    PaddingCase{"empty", "", QByteArray()},
                    PaddingCase{"line_break_skipped", "QU\nJD", QByteArray("ABC")},
                    PaddingCase{"foreign_chars_skipped", " Q*Q=\r\n= ", QByteArray("A")},
                    PaddingCase{"missing_pads", "QQ", std::nullopt},
                    PaddingCase{"one_pad_short", "QQ=", std::nullopt},
                    PaddingCase{"lone_char", "Q", std::nullopt},
                    PaddingCase{"five_chars", "QUJDR", std::nullopt},
                    PaddingCase{"data_after_pads", "QQ==QQ==", std::nullopt},
                    PaddingCase{"pad_after_full_quartet", "QUJD=", std::nullopt},
                    PaddingCase{"three_pads", "QQ===", std::nullopt},
                    PaddingCase{"only_pads", "==", std::nullopt}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(EncodeImage, IsOneLineOfStandardBase64OfAPng) {
    const Result<QString> text = encode_image(pattern_image({200, 200}));
    ASSERT_TRUE(text) << qPrintable(text.error());
    // Only alphabet characters, at most two trailing '=', a length divisible by 4, and decoded
    // bytes starting with the PNG signature.
    EXPECT_TRUE(QRegularExpression("^[A-Za-z0-9+/]*={0,2}$").match(text.value()).hasMatch());
    EXPECT_EQ(text.value().size() % 4, 0);
    EXPECT_TRUE(QByteArray::fromBase64(text.value().toLatin1()).startsWith("\x89PNG\r\n\x1a\n"));
}

// A null picture has nothing to write, so encoding fails with a non-empty reason.
TEST(EncodeImage, NullImageFails) {
    const Result<QString> text = encode_image(QImage());
    ASSERT_FALSE(text);
    EXPECT_FALSE(text.error().isEmpty());
}

struct FormatCase {
    QImage::Format source;
    // Formats PNG cannot hold come back as the nearest one the reader gives, e.g. RGB888 and RGB16
    // as RGB32.
    QImage::Format decoded;  // what the PNG reader gives back for that kind of PNG
};

void PrintTo(const FormatCase& c, std::ostream* os) { *os << "format " << int(c.source); }

class ImageRoundTrip : public testing::TestWithParam<FormatCase> {};

// Any picture that comes from a file must be writable again, whatever its format.
TEST_P(ImageRoundTrip, KeepsSizeAndPixels) {
    const QImage source = pattern_image({37, 19}, GetParam().source);
    const Result<QString> text = encode_image(source);
    ASSERT_TRUE(text) << qPrintable(text.error());
    const Result<QImage> decoded = decode_image(text.value());
    ASSERT_TRUE(decoded) << qPrintable(decoded.error());
    EXPECT_EQ(decoded.value().size(), source.size());
    EXPECT_EQ(decoded.value().format(), GetParam().decoded);
    // Compared after conversion to ARGB32, so equal pixels pass whatever format each side is
    // stored in.
    EXPECT_EQ(decoded.value().convertToFormat(QImage::Format_ARGB32),
              source.convertToFormat(QImage::Format_ARGB32));
}

INSTANTIATE_TEST_SUITE_P(
    Formats, ImageRoundTrip,
    testing::Values(FormatCase{QImage::Format_RGBA8888, QImage::Format_ARGB32},
                    FormatCase{QImage::Format_ARGB32, QImage::Format_ARGB32},
                    FormatCase{QImage::Format_ARGB32_Premultiplied, QImage::Format_ARGB32},
                    FormatCase{QImage::Format_RGB32, QImage::Format_RGB32},
                    FormatCase{QImage::Format_RGB888, QImage::Format_RGB32},
                    FormatCase{QImage::Format_RGB16, QImage::Format_RGB32},
                    FormatCase{QImage::Format_Grayscale8, QImage::Format_Grayscale8},
                    FormatCase{QImage::Format_Grayscale16, QImage::Format_Grayscale16},
                    FormatCase{QImage::Format_Mono, QImage::Format_Mono},
                    FormatCase{QImage::Format_RGBA64, QImage::Format_RGBA64}));

// A palette picture keeps Indexed8 through the PNG round trip rather than being widened.
TEST(DecodeImage, PaletteImageKeepsItsSizeAndFormat) {
    const QImage source = test::palette_image({37, 90});
    const Result<QImage> decoded = decode_image(encode_image(source).value());
    ASSERT_TRUE(decoded) << qPrintable(decoded.error());
    EXPECT_EQ(decoded.value().size(), QSize(37, 90));
    EXPECT_EQ(decoded.value().format(), QImage::Format_Indexed8);
    EXPECT_EQ(decoded.value().convertToFormat(QImage::Format_ARGB32),
              source.convertToFormat(QImage::Format_ARGB32));
}

TEST(DecodeImage, RecognisesOtherFormatsFromTheBytes) {
    const QImage source = pattern_image({9, 7}, QImage::Format_RGB32);
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    // BMP bytes base64-encoded directly: decoding must detect the format from the content.
    ASSERT_TRUE(source.save(&buffer, "BMP"));
    const Result<QImage> decoded = decode_image(base64_of(buffer.data()));
    ASSERT_TRUE(decoded) << qPrintable(decoded.error());
    EXPECT_EQ(decoded.value().convertToFormat(QImage::Format_RGB32), source);
}

TEST(DecodeImage, BytesThatAreNoPictureFailWithTheReadersText) {
    const Result<QImage> decoded = decode_image(base64_of("just some text"));
    ASSERT_FALSE(decoded);
    EXPECT_FALSE(decoded.error().isEmpty());
    // The failure must come from the picture reader, not be mistaken for a padding error.
    EXPECT_NE(decoded.error(), QStringLiteral("Incorrect Base64 padding"));
}

TEST(DecodeImage, WrongPaddingFailsBeforeReading) {
    QString text = encode_image(pattern_image({4, 4})).value();
    // Dropping one character from a text whose length is a multiple of 4 leaves an incomplete
    // quartet, refused before any reading.
    text.chop(1);
    EXPECT_FALSE(decode_image(text));
}

struct SizeCase {
    const char* name;
    QByteArray bytes;
    // Null means the picture is accepted; otherwise the error must start with this text.
    const char* refusal;  // how the failure text starts; none: accepted
};

void PrintTo(const SizeCase& c, std::ostream* os) { *os << c.name; }

// Raw PNG bytes, obtained by undoing the base64 of encode_image; value() assumes a one-colour
// picture always encodes.
QByteArray mono_png(QSize size) {
    QImage image(size, QImage::Format_Mono);
    image.fill(0);
    return QByteArray::fromBase64(encode_image(image).value().toLatin1());
}

class DeclaredSize : public testing::TestWithParam<SizeCase> {};

// The header is read first, so a picture beyond the bound is never allocated.
TEST_P(DeclaredSize, RefusesPicturesBeyondTheBound) {
    const Result<QImage> decoded = decode_image(base64_of(GetParam().bytes));
    if (GetParam().refusal) {
        ASSERT_FALSE(decoded);
        EXPECT_TRUE(decoded.error().startsWith(GetParam().refusal)) << qPrintable(decoded.error());
    } else {
        EXPECT_TRUE(decoded) << qPrintable(decoded.error());
    }
}

// The bound sits at 4096 × 4096 = 16777216 pixels: that is accepted, while 4096 × 4097 = 16781312
// is refused from the header alone.
INSTANTIATE_TEST_SUITE_P(
    Table, DeclaredSize,
    testing::Values(
        SizeCase{"header_100000_square", test::png_declaring(100000, 100000), "Image is too large"},
        SizeCase{"one_row_over_bound", mono_png({4096, 4097}), "Image is too large"},
        // libpng itself rejects widths above a million, so the header has no size.
        SizeCase{"header_2g_wide", test::png_declaring(0x7FFFFFFF, 1), "Image size cannot be read"},
        SizeCase{"at_bound", mono_png({4096, 4096}), nullptr}),
    [](const auto& info) { return std::string(info.param.name); });

// Writes the canvas width and height low byte first, e.g. 4097 = 0x1001 gives 0x01 then 0x10, so
// the canvas can be large while the single frame stays 1 × 1.
QByteArray gif_frame_on_canvas(quint16 width, quint16 height) {
    QByteArray bytes("GIF89a");
    for (quint16 side : {width, height}) bytes += char(side & 0xFF), bytes += char(side >> 8);
    // Global palette of two colours, then one 1 × 1 frame; the length comes from the array.
    static const char rest[] =
        "\x80\0\0"
        "\0\0\0\xff\xff\xff"
        ",\0\0\0\0\x01\0\x01\0\0"
        "\x02\x02\x44\x01\0;";
    // sizeof minus one drops the literal's final NUL, while the NULs embedded in the data are
    // kept.
    bytes += QByteArray(rest, sizeof(rest) - 1);
    return bytes;
}

// A 24-bit picture with all its rows present.
QByteArray bmp(qint32 width, qint32 height) {
    QByteArray bytes("BM");
    const auto le32 = [&](quint32 n) {
        for (int i = 0; i < 4; ++i) bytes += char(n >> (8 * i));
    };
    le32(54), le32(0), le32(54), le32(40), le32(quint32(width)), le32(quint32(height));
    bytes += QByteArray("\x01\0\x18\0", 4);
    for (int i = 0; i < 6; ++i) le32(0);
    // Rows are padded to whole 4-byte words: width 1 gives 4 bytes a row, width 1000001 gives
    // (3000003 + 3) / 4 * 4 = 3000004.
    const qint64 row = (qint64(width) * 3 + 3) / 4 * 4;
    // A negative height stores rows top-down, so the pixel data is sized by the absolute height,
    // e.g. 4 × 1000001 bytes for bmp(1, -1000001).
    return bytes + QByteArray(qsizetype(row * std::abs(qint64(height))), '\x7f');
}

struct WriteBackCase {
    const char* name;
    QByteArray bytes;
};

void PrintTo(const WriteBackCase& c, std::ostream* os) { *os << c.name; }

class AcceptedPicture : public testing::TestWithParam<WriteBackCase> {};

// The bound holds for the decoded picture, whatever the header said, and whatever is accepted
// can be written back and read again.
TEST_P(AcceptedPicture, IsWithinTheBoundAndWritesBack) {
    const Result<QImage> decoded = decode_picture(GetParam().bytes);
    // A refusal is allowed; the test only binds what was accepted.
    if (!decoded) return;
    const QImage& image = decoded.value();
    // Computed in 64 bits, so a huge width times height cannot wrap before the comparison.
    EXPECT_LE(qint64(image.width()) * image.height(), max_image_pixels);
    const Result<QString> text = encode_image(image);
    ASSERT_TRUE(text) << qPrintable(text.error());
    const Result<QImage> again = decode_image(text.value());
    ASSERT_TRUE(again) << qPrintable(again.error());
    EXPECT_EQ(again.value().convertToFormat(QImage::Format_ARGB32),
              image.convertToFormat(QImage::Format_ARGB32));
}

INSTANTIATE_TEST_SUITE_P(
    Table, AcceptedPicture,
    testing::Values(WriteBackCase{"gif_canvas_over_bound", gif_frame_on_canvas(4096, 4097)},
                    WriteBackCase{"gif_canvas_8192", gif_frame_on_canvas(8192, 8192)},
                    WriteBackCase{"gif_canvas_small", gif_frame_on_canvas(5, 3)},
                    WriteBackCase{"bmp_1_by_1000001", bmp(1, 1000001)},
                    WriteBackCase{"bmp_1000001_by_1", bmp(1000001, 1)},
                    WriteBackCase{"bmp_top_down_tall", bmp(1, -1000001)}),
    [](const auto& info) { return std::string(info.param.name); });

// The refusal text gives the declared size as width "x" height.
TEST(DeclaredSizeMessage, NamesTheDeclaredSize) {
    const Result<QImage> decoded = decode_image(base64_of(test::png_declaring(100000, 100000)));
    ASSERT_FALSE(decoded);
    EXPECT_EQ(decoded.error(), QStringLiteral("Image is too large: 100000x100000"));
}

}  // namespace
}  // namespace trelvo
