/*
 * Renders each slot into a square frame with render_slot and checks its pixels. Built-in skins are
 * shapes drawn in one colour on black around the frame's centre, and an optional outline adds a
 * one-pixel ring of outline_colour. A given picture is instead centred and composited over black.
 * Black is the colour key, so builtin_ink turns pure black into a visible near-black, and each
 * skin in any colour is compared with its green rendering.
 */
#include "overlay/skins.h"

#include <gtest/gtest.h>

#include <QPainter>
#include <set>
#include <vector>

namespace trelvo {
namespace {

const QColor green("#00FF00");

// Offsets are measured from pixel (size / 2, size / 2), so at size 50 the offset (-1, 9) is pixel
// (24, 34).
struct Offset {
    int dx, dy;  // from the centre pixel (c, c): the pixel whose top-left corner is the centre
};

struct SkinCase {
    int skin;
    std::vector<Offset> drawn;  // must show the colour
    std::vector<Offset> clear;  // must stay black
};

bool is_drawn(const QImage& frame, int size, Offset o) {
    const int c = size / 2;
    return frame.pixel(c + o.dx, c + o.dy) == green.rgb();
}

// Each skin case runs at frame sides 50 and 200 with the same offset lists, so the listed pixels
// must hold at both sizes.
class BuiltinSkin : public testing::TestWithParam<std::tuple<SkinCase, int>> {};

TEST_P(BuiltinSkin, DrawsItsShapesAroundTheCentre) {
    const auto& [c, size] = GetParam();
    const QImage frame = render_slot(size, c.skin, green, nullptr);
    ASSERT_EQ(frame.size(), QSize(size, size));
    for (Offset o : c.drawn) EXPECT_TRUE(is_drawn(frame, size, o)) << o.dx << "," << o.dy;
    for (Offset o : c.clear)
        EXPECT_EQ(frame.pixel(size / 2 + o.dx, size / 2 + o.dy), qRgb(0, 0, 0))
            << o.dx << "," << o.dy;
}

// Pixel (x, y) is compared with (size - 1 - x, size - 1 - y), its mirror through the frame's
// centre, so each shape must be point-symmetric with no blended colours.
TEST_P(BuiltinSkin, IsSymmetricAndUsesOnlyTheColourAndBlack) {
    const auto& [c, size] = GetParam();
    const QImage frame = render_slot(size, c.skin, green, nullptr);
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            const QRgb p = frame.pixel(x, y);
            ASSERT_TRUE(p == green.rgb() || p == qRgb(0, 0, 0)) << x << "," << y;
            // Turned half a circle about the centre, every skin looks the same.
            ASSERT_EQ(p, frame.pixel(size - 1 - x, size - 1 - y)) << x << "," << y;
        }
    }
}

// Offsets: -1 and 0 are the two pixels that a 2-pixel line through the centre covers.
const SkinCase skins[] = {
    {1, {{0, -10}, {-1, 9}, {-10, 0}, {9, -1}, {0, 0}}, {{0, -11}, {0, 10}, {-11, 0}, {5, 5}}},
    {2,
     {{0, 0}, {-1, -2}, {0, -15}, {0, -6}, {0, 5}, {0, 14}, {-15, 0}, {14, -1}},
     {{0, -4}, {0, 3}, {-4, 0}, {3, 0}, {0, -16}, {0, 15}, {-2, -2}}},
    {3,
     {{0, 0}, {-3, 0}, {2, 0}, {0, -3}, {0, 2}, {1, 1}, {-2, -2}},
     {{-4, 0}, {3, 0}, {-3, -3}, {2, 2}}},
    {4, {{0, 0}, {12, 0}, {-13, 0}, {0, 12}, {0, -13}}, {{0, -10}, {8, 0}, {0, -15}, {14, 0}}},
    {5, {{0, 0}, {-8, -8}, {7, 7}, {-8, 7}, {7, -8}}, {{0, -5}, {5, 0}, {-10, -10}}},
};

INSTANTIATE_TEST_SUITE_P(Skins, BuiltinSkin,
                         testing::Combine(testing::ValuesIn(skins), testing::Values(50, 200)));

// Slot numbers with no built-in skin and a null picture must leave the whole frame at the black
// key colour, zero and negative numbers included.
TEST(RenderSlot, NumbersWithoutABuiltinSkinOrImageDrawNothing) {
    for (int slot : {0, -3, 6, 42}) {
        const QImage frame = render_slot(50, slot, green, nullptr);
        for (int y = 0; y < 50; ++y)
            for (int x = 0; x < 50; ++x) ASSERT_EQ(frame.pixel(x, y), qRgb(0, 0, 0)) << slot;
    }
}

TEST(RenderSlot, DrawsInTheGivenColour) {
    const QColor red("#ff0000");
    EXPECT_EQ(render_slot(50, 1, red, nullptr).pixel(25, 25), red.rgb());
    // Pure black, the colour key, is drawn as the darkest colour that still shows.
    EXPECT_EQ(render_slot(50, 3, QColor("#000000"), nullptr).pixel(25, 25), outline_colour);
}

// Every built-in skin in a colour shows exactly the pixels it shows in green, in that colour;
// pure black alone is replaced, by (1, 1, 1), and colours next to it are kept as chosen.
TEST(RenderSlot, PureBlackIsDrawnAsTheDarkestVisibleColourAndOthersAsChosen) {
    // Each colour is paired with the RGB it must be drawn in. Only exact #000000 becomes (1, 1,
    // 1), while #000001 and #010000 are already not black and stay as given.
    const struct {
        const char* colour;
        QRgb drawn;
    } cases[] = {
        {"#000000", qRgb(1, 1, 1)}, {"#000001", qRgb(0, 0, 1)},       {"#010000", qRgb(1, 0, 0)},
        {"#010101", qRgb(1, 1, 1)}, {"#ffffff", qRgb(255, 255, 255)},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(builtin_ink(QColor(QString::fromLatin1(c.colour))), c.drawn) << c.colour;
        for (int size : {50, 200}) {
            for (int skin = 1; skin <= builtin_skin_count; ++skin) {
                const QImage shape = render_slot(size, skin, green, nullptr);
                const QImage frame =
                    render_slot(size, skin, QColor(QString::fromLatin1(c.colour)), nullptr);
                // shown counts the pixels expected in colour, so a skin that drew nothing fails
                // the check below even if every pixel matched.
                int shown = 0;
                for (int y = 0; y < size; ++y) {
                    for (int x = 0; x < size; ++x) {
                        const QRgb want =
                            shape.pixel(x, y) == green.rgb() ? c.drawn : qRgb(0, 0, 0);
                        ASSERT_EQ(frame.pixel(x, y), want)
                            << c.colour << " skin " << skin << " at " << x << "," << y;
                        shown += want != qRgb(0, 0, 0);
                    }
                }
                EXPECT_GT(shown, 0) << c.colour << " skin " << skin;
            }
        }
    }
    // A picture's own black stays the colour key, whatever the global colour.
    QImage photo(200, 200, QImage::Format_ARGB32);
    photo.fill(qRgba(0, 0, 0, 255));
    // Slot 6 with a picture draws the picture. Its pure black pixel stays (0, 0, 0) even though
    // the colour asked for is black, so builtin_ink is not applied to pictures.
    const QImage frame = render_slot(200, 6, QColor("#000000"), &photo);
    EXPECT_EQ(frame.pixel(100, 100), qRgb(0, 0, 0));
}

// Builds a test picture split at side / 2 into red, green, blue and white quarters, so the
// position of a crop can be read from the colours at its corners.
QImage quadrants(int side) {
    QImage img(side, side, QImage::Format_ARGB32);
    QPainter p(&img);
    const int h = side / 2;
    p.fillRect(0, 0, h, h, Qt::red);
    p.fillRect(h, 0, side - h, h, Qt::green);
    p.fillRect(0, h, h, side - h, Qt::blue);
    p.fillRect(h, h, side - h, side - h, Qt::white);
    return img;
}

// The 300-pixel picture sits at (200 - 300) / 2 = -50. Frame pixel 99 therefore shows picture
// pixel 149, which is red before the split at 150, and frame pixel 100 shows pixel 150.
TEST(RenderSlot, CentresALargerPictureAndCutsItAtTheEdges) {
    const QImage photo = quadrants(300);
    const QImage frame = render_slot(200, 7, green, &photo);
    // The picture's 50-pixel margin on every side falls outside the frame.
    EXPECT_EQ(frame.pixel(0, 0), QColor(Qt::red).rgb());
    EXPECT_EQ(frame.pixel(99, 99), QColor(Qt::red).rgb());
    EXPECT_EQ(frame.pixel(100, 99), QColor(Qt::green).rgb());
    EXPECT_EQ(frame.pixel(99, 100), QColor(Qt::blue).rgb());
    EXPECT_EQ(frame.pixel(199, 199), QColor(Qt::white).rgb());
}

// The 50-pixel picture starts at (200 - 50) / 2 = 75, so frame pixels 75 to 124 show it and pixels
// 74 and 125 stay black.
TEST(RenderSlot, CentresASmallerPictureWithTransparentSpaceAround) {
    const QImage photo = quadrants(50);
    const QImage frame = render_slot(200, 7, green, &photo);
    EXPECT_EQ(frame.pixel(74, 74), qRgb(0, 0, 0));
    EXPECT_EQ(frame.pixel(75, 75), QColor(Qt::red).rgb());
    EXPECT_EQ(frame.pixel(124, 124), QColor(Qt::white).rgb());
    EXPECT_EQ(frame.pixel(125, 125), qRgb(0, 0, 0));
}

TEST(RenderSlot, ShowsAPictureOverBlackByItsAlpha) {
    QImage photo(200, 200, QImage::Format_ARGB32);
    photo.fill(qRgba(255, 255, 255, 0));
    photo.setPixel(10, 10, qRgba(200, 100, 0, 255));
    const QImage frame = render_slot(200, 9, green, &photo);
    EXPECT_EQ(frame.pixel(10, 10), qRgb(200, 100, 0));
    EXPECT_EQ(frame.pixel(11, 10), qRgb(0, 0, 0));  // fully transparent stays the key colour
}

// '#' the skin's colour, 'o' the outline, '.' black.
QStringList picture(const QImage& frame, QRect area) {
    // Any colour other than the three expected ones shows as '?', so a blended or wrong pixel
    // stands out in the failure message.
    QStringList rows;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        QString row;
        for (int x = area.left(); x <= area.right(); ++x) {
            const QRgb p = frame.pixel(x, y);
            row += p == green.rgb()      ? '#'
                   : p == outline_colour ? 'o'
                   : p == qRgb(0, 0, 0)  ? '.'
                                         : '?';
        }
        rows << row;
    }
    return rows;
}

// The last argument true asks for the outline. The 'oo' pairs at the corners show that the ring
// covers the dot's diagonal neighbours, not only its sides.
TEST(Outline, RingsTheDotOfSkinThreeOnePixelWide) {
    const QImage frame = render_slot(50, 3, green, nullptr, true);
    EXPECT_EQ(picture(frame, QRect(20, 20, 11, 10)), (QStringList{
                                                         "...........",
                                                         "..oooooo...",
                                                         ".oo####oo..",
                                                         ".o######o..",
                                                         ".o######o..",
                                                         ".o######o..",
                                                         ".o######o..",
                                                         ".oo####oo..",
                                                         "..oooooo...",
                                                         "...........",
                                                     }));
}

// A pixel must become outline_colour exactly when it is not coloured itself and one of its
// in-frame eight neighbours is coloured in the plain rendering. Coloured pixels stay unchanged.
TEST(Outline, EveryBuiltinSkinKeepsItsPixelsAndGainsExactlyTheBlackOnesBesideThem) {
    for (int size : {50, 200}) {
        for (int skin = 1; skin <= builtin_skin_count; ++skin) {
            const QImage plain = render_slot(size, skin, green, nullptr);
            const QImage outlined = render_slot(size, skin, green, nullptr, true);
            int ring = 0;
            for (int y = 0; y < size; ++y) {
                for (int x = 0; x < size; ++x) {
                    bool beside = false;
                    for (int dy = -1; dy <= 1; ++dy)
                        for (int dx = -1; dx <= 1; ++dx)
                            beside |= QRect(0, 0, size, size).contains(x + dx, y + dy) &&
                                      plain.pixel(x + dx, y + dy) == green.rgb();
                    const QRgb want = plain.pixel(x, y) == green.rgb() ? green.rgb()
                                      : beside                         ? outline_colour
                                                                       : qRgb(0, 0, 0);
                    ASSERT_EQ(outlined.pixel(x, y), want)
                        << "skin " << skin << " size " << size << " at " << x << "," << y;
                    ring += want == outline_colour;
                }
            }
            // ring > 0 makes sure each skin really gains an outline, rather than passing because
            // no outline pixel was expected.
            EXPECT_GT(ring, 0) << "skin " << skin;
        }
    }
}

// With a picture the outline flag changes nothing, and the outlined and plain frames are compared
// as whole images.
TEST(Outline, PicturesAreDrawnAsTheyAre) {
    const QImage photo = quadrants(50);
    EXPECT_EQ(render_slot(200, 7, green, &photo, true), render_slot(200, 7, green, &photo));
}

}  // namespace
}  // namespace trelvo
