#include "base/large_pages.h"

#include <gtest/gtest.h>

#include <QImage>
#include <cstdint>
#include <cstring>

#include "platform/system_hints.h"

namespace trelvo {
namespace {

struct SizeCase {
    int width, height;
    QImage::Format format;
};

// Below and above the size worth large pages, with lines that need padding to whole words.
const SizeCase size_cases[] = {
    {64, 64, QImage::Format_RGBA8888},       {4000, 3000, QImage::Format_RGBA8888},
    {3001, 3001, QImage::Format_Grayscale8}, {5001, 1001, QImage::Format_RGB888},
    {2049, 1024, QImage::Format_RGBA64},
};

TEST(LargeImage, IsLaidOutAsQtsOwnAndWholeToItsLastByte) {
    for (const SizeCase& c : size_cases) {
        SCOPED_TRACE(testing::Message() << c.width << "x" << c.height << " format " << c.format);
        QImage image = large_image(c.width, c.height, c.format);
        const QImage own(c.width, c.height, c.format);
        ASSERT_FALSE(image.isNull());
        EXPECT_EQ(image.size(), own.size());
        EXPECT_EQ(image.format(), own.format());
        EXPECT_EQ(image.bytesPerLine(), own.bytesPerLine());
        // Every byte is there to write (AddressSanitizer would catch one short).
        std::memset(image.bits(), 0x5A, size_t(image.sizeInBytes()));
        EXPECT_EQ(image.constScanLine(c.height - 1)[image.bytesPerLine() - 1], 0x5A);
    }
}

TEST(LargeImage, ABigPictureStartsOnALargePageWhereTheSystemHasThem) {
    const std::size_t page = large_page_size();
    if (page == 0) GTEST_SKIP() << "this system gives a program no large pages";
    // From four large pages up, the smallest of them exactly four.
    const SizeCase cases[] = {{4000, 3000, QImage::Format_RGBA8888},
                              {1024, 2048, QImage::Format_RGBA8888},
                              {2049, 1024, QImage::Format_RGBA64}};
    for (const SizeCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << "x" << c.height << " format " << c.format);
        const QImage image = large_image(c.width, c.height, c.format);
        ASSERT_FALSE(image.isNull());
        EXPECT_EQ(reinterpret_cast<std::uintptr_t>(image.constBits()) % page, 0u);
    }
}

TEST(LargeImage, ACopyChangedLeavesTheOriginal) {
    QImage image = large_image(4000, 3000, QImage::Format_RGBA8888);
    ASSERT_FALSE(image.isNull());
    image.fill(Qt::red);
    {
        QImage copy = image;
        copy.setPixelColor(0, 0, Qt::blue);
        EXPECT_EQ(copy.pixelColor(0, 0), QColor(Qt::blue));
    }
    EXPECT_EQ(image.pixelColor(0, 0), QColor(Qt::red));
    // The original still owns its pixels once the copy is gone.
    image.setPixelColor(3999, 2999, Qt::green);
    EXPECT_EQ(image.pixelColor(3999, 2999), QColor(Qt::green));
}

TEST(LargeImage, NoPixelsGiveANullImage) {
    EXPECT_TRUE(large_image(0, 100, QImage::Format_RGBA8888).isNull());
    EXPECT_TRUE(large_image(100, 0, QImage::Format_RGBA8888).isNull());
}

}  // namespace
}  // namespace trelvo
