// The studio's sliders for the keyboard and for assistive tools: steps of one stored unit, a
// page of ten, the stored value and range read through the accessibility interface, and
// readouts named with their captions.
#include <gtest/gtest.h>

#include <QAccessible>
#include <QAccessibleValueInterface>
#include <QLabel>
#include <QPushButton>

#include "app_harness.h"
#include "studio/layer.h"
#include "studio/studio_window.h"
#include "ui/real_slider.h"

namespace trelvo::test {
namespace {

// Opens the studio of slot 6 and clicks "+ Add Dot", so an active layer exists and the sliders are
// enabled; returns nullptr when no studio window was made, which every caller asserts against.
StudioWindow* open_studio_with_a_dot(AppHarness& h) {
    h.app->open_crosshair_studio(6);
    auto* studio = h.root.findChild<StudioWindow*>();
    if (!studio) return nullptr;
    for (auto* b : studio->findChildren<QPushButton*>())
        if (b->text() == QStringLiteral("+ Add Dot")) b->click();
    return studio;
}

// Reads the property as the active layer stores it; needs an active layer, as
// open_studio_with_a_dot provides.
double stored(const StudioWindow& s, LayerProp prop) {
    return layer_prop(*s.layers().active(), prop);
}

// One row of key_cases: keys pressed in order on the slider of prop, then the stored value and
// readout text expected.
struct KeyCase {
    const char* name;
    LayerProp prop;
    std::vector<Qt::Key> keys;
    double expected;      // as the layer stores it after the keys
    const char* readout;  // beside the slider
};

// Lets googletest print a case by its name instead of its raw bytes.
void PrintTo(const KeyCase& c, std::ostream* os) { *os << c.name; }

class SliderKeys : public testing::TestWithParam<KeyCase> {};

TEST_P(SliderKeys, MoveByStoredUnits) {
    const KeyCase& c = GetParam();
    AppHarness h;
    StudioWindow* s = open_studio_with_a_dot(h);
    ASSERT_NE(s, nullptr);
    RealSlider* slider = s->slider(c.prop);
    for (Qt::Key key : c.keys) QTest::keyClick(slider, key);
    EXPECT_DOUBLE_EQ(stored(*s, c.prop), c.expected);
    EXPECT_EQ(s->readout(c.prop)->text(), QString::fromLatin1(c.readout));
    EXPECT_DOUBLE_EQ(slider->stored_value(), c.expected);
}

using K = Qt::Key;
// Units are 1 for X, Y and Scale and 0.01 for Opacity, a page is ten units, and values stop at the
// range ends. X starts at 0, so eleven pages down would reach −110 but stop at −100; Scale starts
// at 200, so a page down and a step right give 190 + 1 = 191; Opacity starts at 1.0, and ten pages
// down stop at 0.1. Up moves like Right, Down like Left.
const KeyCase key_cases[] = {
    {"x right", LayerProp::X, {K::Key_Right}, 1, "1"},
    {"x up and two left", LayerProp::X, {K::Key_Up, K::Key_Left, K::Key_Left}, -1, "-1"},
    {"x a page up", LayerProp::X, {K::Key_PageUp}, 10, "10"},
    {"x pages down past the end", LayerProp::X, std::vector<K>(11, K::Key_PageDown), -100, "-100"},
    {"x home", LayerProp::X, {K::Key_Home}, -100, "-100"},
    {"y down", LayerProp::Y, {K::Key_Down}, -1, "-1"},
    {"scale left", LayerProp::Scale, {K::Key_Left}, 199, "199 px"},
    {"scale a page down", LayerProp::Scale, {K::Key_PageDown, K::Key_Right}, 191, "191 px"},
    {"scale end", LayerProp::Scale, {K::Key_End}, 400, "400 px"},
    {"opacity left", LayerProp::Opacity, {K::Key_Left}, 0.99, "0.99"},
    {"opacity a page down", LayerProp::Opacity, {K::Key_PageDown}, 0.9, "0.90"},
    {"opacity up at the top", LayerProp::Opacity, {K::Key_Up}, 1.0, "1.00"},
    {"opacity to the bottom", LayerProp::Opacity, std::vector<K>(10, K::Key_PageDown), 0.1, "0.10"},
};

// Instances are named by index, since googletest names allow only letters, digits and underscores
// and the case names hold spaces.
INSTANTIATE_TEST_SUITE_P(Table, SliderKeys, testing::ValuesIn(key_cases),
                         [](const auto& info) { return std::to_string(info.index); });

// A drag can leave a value between units. Opacity dragged to 0.5533 is stored near it, and Right
// then goes to the next unit, 0.56, not to 0.5633. X dragged to 23.7 is stored as 23, and Right
// gives 24.
TEST(SliderKeys, StepFromADraggedValueOntoTheUnitsGrid) {
    AppHarness h;
    StudioWindow* s = open_studio_with_a_dot(h);
    ASSERT_NE(s, nullptr);
    RealSlider* opacity = s->slider(LayerProp::Opacity);
    opacity->setValue(opacity->position_of(0.5533));
    ASSERT_NEAR(stored(*s, LayerProp::Opacity), 0.5533, 1e-3);
    QTest::keyClick(opacity, Qt::Key_Right);
    EXPECT_DOUBLE_EQ(stored(*s, LayerProp::Opacity), 0.56);
    RealSlider* x = s->slider(LayerProp::X);
    x->setValue(x->position_of(23.7));
    ASSERT_EQ(stored(*s, LayerProp::X), 23);
    QTest::keyClick(x, Qt::Key_Right);
    EXPECT_EQ(stored(*s, LayerProp::X), 24);
}

struct RangeCase {
    LayerProp prop;
    const char* caption;
    double from, to, step, start;
    const char* start_text;
};

TEST(SliderAccessibility, ValueAndRangeAreTheStoredOnesAndReadoutsCarryTheirCaption) {
    AppHarness h;
    StudioWindow* s = open_studio_with_a_dot(h);
    ASSERT_NE(s, nullptr);
    // Per row: the range ends, the unit, the value of a new dot and its readout text.
    const RangeCase cases[] = {
        {LayerProp::X, "X Position (Left/Right)", -100, 100, 1, 0, "0"},
        {LayerProp::Y, "Y Position (Up/Down)", -100, 100, 1, 0, "0"},
        {LayerProp::Scale, "Size Scale", 10, 400, 1, 200, "200 px"},
        {LayerProp::Opacity, "Opacity (Transparency)", 0.1, 1.0, 0.01, 1.0, "1.00"},
    };
    for (const RangeCase& c : cases) {
        SCOPED_TRACE(c.caption);
        RealSlider* slider = s->slider(c.prop);
        QAccessibleInterface* a11y = QAccessible::queryAccessibleInterface(slider);
        ASSERT_NE(a11y, nullptr);
        EXPECT_EQ(a11y->role(), QAccessible::Slider);
        EXPECT_EQ(a11y->text(QAccessible::Name), QString::fromUtf8(c.caption));
        QAccessibleValueInterface* value = a11y->valueInterface();
        ASSERT_NE(value, nullptr);
        EXPECT_DOUBLE_EQ(value->minimumValue().toDouble(), c.from);
        EXPECT_DOUBLE_EQ(value->maximumValue().toDouble(), c.to);
        EXPECT_DOUBLE_EQ(value->minimumStepSize().toDouble(), c.step);
        EXPECT_DOUBLE_EQ(value->currentValue().toDouble(), c.start);
        EXPECT_EQ(s->readout(c.prop)->accessibleName(),
                  QString::fromUtf8(c.caption) + ": " + QString::fromLatin1(c.start_text));

        // Set by an assistive tool: rounded to a unit, stored, shown and read back.
        value->setCurrentValue(c.from + 23.4 * c.step);
        // 23.4 units above the bottom is taken as 23: X gives −100 + 23 = −77, Scale 10 + 23 = 33,
        // Opacity 0.1 + 0.23 = 0.33.
        const double want = c.from + 23 * c.step;
        EXPECT_NEAR(stored(*s, c.prop), want, 1e-9);
        EXPECT_NEAR(value->currentValue().toDouble(), want, 1e-9);
        EXPECT_TRUE(s->readout(c.prop)->accessibleName().endsWith(s->readout(c.prop)->text()));
        // The accessible value text has two decimals for opacity, e.g. "0.33", and is a plain
        // number otherwise, e.g. "-77".
        EXPECT_EQ(a11y->text(QAccessible::Value), c.prop == LayerProp::Opacity
                                                      ? QString::number(want, 'f', 2)
                                                      : QString::number(want));
    }
}

// The studio opens without a layer, so the X slider starts disabled; the same widget is grabbed
// before and after it is enabled.
TEST(SliderLook, ADisabledSliderIsDrawnGreyed) {
    AppHarness h;
    h.app->open_crosshair_studio(6);
    auto* s = h.root.findChild<StudioWindow*>();
    ASSERT_NE(s, nullptr);
    RealSlider* slider = s->slider(LayerProp::X);
    ASSERT_FALSE(slider->isEnabled());
    const QImage greyed = slider->grab().toImage();
    slider->setEnabled(true);
    const QImage live = slider->grab().toImage();
    // The accent handle shows only when the slider can be moved.
    const auto accent_pixels = [](const QImage& img) {
        int n = 0;
        for (int y = 0; y < img.height(); ++y)
            for (int x = 0; x < img.width(); ++x) n += img.pixel(x, y) == QColor("#1f6aa5").rgb();
        return n;
    };
    EXPECT_GT(accent_pixels(live), 20);
    EXPECT_EQ(accent_pixels(greyed), 0);
}

}  // namespace
}  // namespace trelvo::test
