// What the control window looks like with the program's own dark theme applied.
#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QAccessible>
#include <QApplication>
#include <QCursor>
#include <QHelpEvent>
#include <QLabel>
#include <QStyleOptionComboBox>
#include <QToolTip>
#include <map>
#include <ostream>
#include <string>

#include "app_harness.h"
#include "slots/bind_button.h"
#include "studio/studio_window.h"
#include "test_profiles.h"
#include "ui/option_menu.h"
#include "ui/theme.h"

namespace trelvo::test {
namespace {

class DarkTheme : public testing::Environment {
public:
    void SetUp() override { apply_dark_theme(*qApp); }
};
const auto* const dark_theme = testing::AddGlobalTestEnvironment(new DarkTheme);

bool near(QColor a, QColor b, int tolerance = 24) {
    return std::abs(a.red() - b.red()) <= tolerance &&
           std::abs(a.green() - b.green()) <= tolerance &&
           std::abs(a.blue() - b.blue()) <= tolerance;
}

/// How many pixels of the menu's face within area come close to the theme's text colour.
int text_pixels(QWidget& menu, QRect area) {
    const QImage face = menu.grab().toImage();
    const qreal scale = face.devicePixelRatio();
    int n = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            if (near(face.pixelColor(QPoint(x, y) * scale), QColor(theme::text), 60)) ++n;
    return n;
}

QRect arrow_field(OptionMenu& menu) {
    QStyleOptionComboBox option;
    option.initFrom(&menu);
    return menu.style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxArrow,
                                        &menu);
}

QColor face_colour(OptionMenu& menu) {
    return menu.grab().toImage().pixelColor(4, menu.height() / 2);
}

TEST(OptionMenuLook, IsTheDefaultHeightAndShowsADropDownArrow) {
    AppHarness h;
    OptionMenu& menu = *h.app->control_window().profile_menu();
    EXPECT_EQ(menu.height(), theme::default_widget_height);
    const QRect arrow = arrow_field(menu);
    ASSERT_FALSE(arrow.isEmpty());
    EXPECT_GE(text_pixels(menu, arrow), 6) << "no arrow drawn in the drop-down field";
    const QRect label(0, 0, arrow.left(), menu.height());
    EXPECT_GE(text_pixels(menu, label), 20) << "no name drawn";
}

// The studio's layer menu is the same kind of menu, with the same arrow and face.
TEST(OptionMenuLook, TheLayerMenuLooksLikeTheProfileMenu) {
    AppHarness h;
    h.app->open_crosshair_studio(6);
    ASSERT_TRUE(h.app->studio_window());
    OptionMenu& layers = *h.app->studio_window()->layer_menu();
    OptionMenu& profiles = *h.app->control_window().profile_menu();
    const QRect arrow = arrow_field(layers);
    ASSERT_FALSE(arrow.isEmpty());
    EXPECT_GE(text_pixels(layers, arrow), 6) << "no arrow drawn in the drop-down field";
    EXPECT_EQ(text_pixels(layers, arrow), text_pixels(profiles, arrow_field(profiles)));
    EXPECT_EQ(face_colour(layers), face_colour(profiles));
    EXPECT_GE(text_pixels(layers, QRect(0, 0, arrow.left(), layers.height())), 20)
        << "\"No Layers\" is not drawn";
}

TEST(OptionMenuLook, AnEmptyProfileTableShowsDefault) {
    AppHarness h(R"({"current_profile": "Default", "profiles": {}})");
    OptionMenu& menu = *h.app->control_window().profile_menu();
    EXPECT_EQ(menu.count(), 0);
    EXPECT_EQ(menu.shown_name(), "Default");
    // What is painted is what is announced.
    QAccessibleInterface* announced = QAccessible::queryAccessibleInterface(&menu);
    ASSERT_NE(announced, nullptr);
    EXPECT_EQ(announced->text(QAccessible::Name), "Default");
    const QRect label(0, 0, arrow_field(menu).left(), menu.height());
    // As many text pixels as a menu that lists the name and shows it.
    AppHarness listed;
    EXPECT_EQ(text_pixels(menu, label),
              text_pixels(*listed.app->control_window().profile_menu(), label));
    EXPECT_GE(text_pixels(menu, label), 20);
}

TEST(OptionMenuLook, DropsItsHoverColourOnceAPickTakesThePointerAway) {
    AppHarness h(config_of({{"A", live_with({1})}, {"B", live_with({1, 2})}}));
    OptionMenu& menu = *h.app->control_window().profile_menu();
    const QColor normal = face_colour(menu);
    QTest::mouseMove(&menu, menu.rect().center());
    ASSERT_TRUE(QTest::qWaitFor([&] { return menu.underMouse(); }));
    const QColor hovered = face_colour(menu);
    ASSERT_FALSE(near(normal, hovered, 4)) << "the menu shows no hover colour at all";

    menu.showPopup();
    QAbstractItemView* list = menu.view();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(list->window()));
    const QPoint item = list->visualRect(list->model()->index(1, 0)).center();
    // The pointer travels to the item, outside the menu, through the popup.
    QCursor::setPos(list->viewport()->mapToGlobal(item));
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, item);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !list->window()->isVisible(); }));
    EXPECT_EQ(h.app->session().current_name(), "B");
    ASSERT_FALSE(menu.rect().contains(menu.mapFromGlobal(QCursor::pos())));
    EXPECT_FALSE(menu.underMouse());
    EXPECT_TRUE(near(face_colour(menu), normal, 4)) << face_colour(menu).name().toStdString();
}

TEST(HelpWindowLook, GotItHasTheDefaultHeight) {
    AppHarness h;
    h.app->control_window().help_button()->click();
    auto* ok = h.app->help_window()->findChild<QPushButton*>();
    ASSERT_NE(ok, nullptr);
    EXPECT_EQ(ok->size(), QSize(120, theme::default_widget_height));
    EXPECT_GE(ok->height(), ok->fontMetrics().height() + 8) << "the text touches the edges";
    h.app->help_window()->close();
}

}  // namespace
}  // namespace trelvo::test

namespace trelvo::test {
namespace {

// The brightest pixel of the widget as it is painted: the core of a glyph, where the text's
// own colour shows least mixed with the background.
QColor brightest(QWidget& w) {
    const QImage img = w.grab().toImage().convertToFormat(QImage::Format_RGB32);
    QColor best(Qt::black);
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x) {
            const QColor c(img.pixel(x, y));
            if (c.red() + c.green() + c.blue() > best.red() + best.green() + best.blue()) best = c;
        }
    return best;
}

QLabel* label_saying(QWidget& window, const QString& text) {
    for (auto* label : window.findChildren<QLabel*>())
        if (label->text() == text) return label;
    return nullptr;
}

struct LabelColour {
    const char* window;
    const char* text;
    const char* colour;  // as the layout gives it; "gray" is 190 in each channel
};

void PrintTo(const LabelColour& c, std::ostream* os) { *os << c.window << ": " << c.text; }

const LabelColour label_colours[] = {
    {"control", "TRELVO CROSSHAIR", "#0077ff"},
    {"control", "Made for players, by Trelvo", "#0055ff"},
    {"help", "How Keybinds Work", "#0077ff"},
    {"studio", "CUSTOM STUDIO (SLOT 6)", "#0077ff"},
    {"studio", "200x200 Canvas", "#bebebe"},
};

class LabelLook : public testing::TestWithParam<LabelColour> {};

TEST_P(LabelLook, IsPaintedInTheColourOfTheLayout) {
    const LabelColour& c = GetParam();
    AppHarness h(config_of({{"Default", live_with({1, 2, 3, 4, 5, 6})}}));
    QWidget* window = &h.root;
    if (std::string(c.window) == "help") {
        h.app->control_window().help_button()->click();
        window = h.app->help_window();
    } else if (std::string(c.window) == "studio") {
        h.row_button(6, "🎨 Studio")->click();
        window = h.app->studio_window();
    }
    ASSERT_NE(window, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
    QLabel* label = label_saying(*window, c.text);
    ASSERT_NE(label, nullptr);
    const QColor shown = brightest(*label);
    EXPECT_TRUE(near(shown, QColor(c.colour), 8))
        << c.text << " shows " << shown.name().toStdString() << ", not " << c.colour;
}

INSTANTIATE_TEST_SUITE_P(Tables, LabelLook, testing::ValuesIn(label_colours));

// A long key name fits its 60 px bind button, smaller or elided, never cut at the border;
// what a screen reader and the tooltip say is the whole caption. The mouse buttons' names,
// the longest single words a bind shows, keep two pixels of air inside the border too.
TEST(BindButtonLook, LongKeyNamesFitAndAreAnnouncedWhole) {
    LiveState live = live_with({1, 2, 3, 4, 5, 6, 7, 8});
    live.keybinds.set(1, QStringLiteral("num lock"));
    live.keybinds.set(2, QStringLiteral("page down"));
    live.keybinds.set(3, QStringLiteral("right shift"));
    live.keybinds.set(4, QStringLiteral("print screen"));
    live.keybinds.set(6, QStringLiteral("mouse4"));
    live.keybinds.set(7, QStringLiteral("mouse3"));
    live.keybinds.set(8, QStringLiteral("mouse5"));
    AppHarness h(config_of({{"Default", live}}));
    const std::map<SlotNumber, QString> captions{
        {1, "[NUM LOCK]"}, {2, "[PAGE DOWN]"}, {3, "[RIGHT SHIFT]"}, {4, "[PRINT SCREEN]"},
        {5, "[5]"},        {6, "[MOUSE4]"},    {7, "[MOUSE3]"},      {8, "[MOUSE5]"}};
    for (const auto& [slot, caption] : captions) {
        BindButton& b = *h.app->control_window().bind_buttons().at(slot);
        EXPECT_EQ(b.text(), caption);
        EXPECT_EQ(b.toolTip(), caption);
        QAccessibleInterface* a = QAccessible::queryAccessibleInterface(&b);
        ASSERT_NE(a, nullptr);
        EXPECT_EQ(a->text(QAccessible::Name), caption);

        // The face the button paints.
        const QSize field = b.size() - QSize(2 * caption_margin, 2 * caption_margin);
        const FittedCaption face = fit_caption(caption, b.font(), field);
        constexpr int border_and_air = 2 + 2;
        const QStringList lines = face.text.split('\n');
        EXPECT_LE(QFontMetrics(face.font).height() * lines.size(), field.height());
        for (const QString& line : lines)
            EXPECT_LE(QFontMetrics(face.font).horizontalAdvance(line) + 2 * border_and_air,
                      b.width())
                << caption.toStdString();
        // Nothing of the name is lost while it can be shown whole on two lines.
        EXPECT_EQ(lines.join(' '), caption);
        EXPECT_GE(face.font.pixelSize(), 8);
        // The painted face: no text pixel on the border or the two pixels of air inside it.
        const QImage img = b.grab().toImage().convertToFormat(QImage::Format_RGB32);
        for (int y = 0; y < img.height(); ++y)
            for (int x :
                 {0, 1, 2, 3, img.width() - 4, img.width() - 3, img.width() - 2, img.width() - 1})
                EXPECT_FALSE(near(QColor(img.pixel(x, y)), QColor(theme::text), 80))
                    << caption.toStdString() << " touches the border at " << x << "," << y;
    }
    // A short name keeps the row's font; a long one is smaller, or on two lines, never larger;
    // one that fits nowhere whole is elided rather than cut.
    const QFont row_font = h.app->control_window().bind_buttons().at(5)->font();
    const QSize field(54, 29);
    EXPECT_EQ(fit_caption("[5]", row_font, field).font.pixelSize(), row_font.pixelSize());
    const FittedCaption num_lock = fit_caption("[NUM LOCK]", row_font, field);
    EXPECT_TRUE(num_lock.font.pixelSize() < row_font.pixelSize() || num_lock.text.contains('\n'))
        << "[NUM LOCK] does not fit 54 pixels at the row's size";
    EXPECT_EQ(fit_caption("[PAGE DOWN]", row_font, field).text, "[PAGE\nDOWN]");
    const FittedCaption long_word = fit_caption("[XF86AUDIOLOWERVOLUME]", row_font, field);
    EXPECT_EQ(long_word.font.pixelSize(), 8);
    EXPECT_TRUE(long_word.text.contains(QChar(0x2026))) << long_word.text.toStdString();
    EXPECT_LE(QFontMetrics(long_word.font).horizontalAdvance(long_word.text), field.width());
}

// The gear's tooltip is dark, also where the platform gives tooltips a light palette of its
// own (Windows, many desktops) before the theme is applied.
TEST(TooltipLook, TheGearsTooltipIsDarkOverALightPlatformPalette) {
    QPalette light;
    light.setColor(QPalette::ToolTipBase, QColor("#ffffdc"));
    light.setColor(QPalette::ToolTipText, Qt::black);
    light.setColor(QPalette::Window, QColor("#ffffdc"));
    light.setColor(QPalette::WindowText, Qt::black);
    QToolTip::setPalette(light);
    apply_dark_theme(*qApp);
    AppHarness h;
    QPushButton* gear = h.app->control_window().settings_button();
    QHelpEvent hover(QEvent::ToolTip, QPoint(4, 4), gear->mapToGlobal(QPoint(4, 4)));
    QApplication::sendEvent(gear, &hover);
    QWidget* tip = nullptr;
    for (QWidget* top : QApplication::topLevelWidgets())
        if (top->inherits("QTipLabel") && top->isVisible()) tip = top;
    ASSERT_NE(tip, nullptr);
    EXPECT_EQ(qobject_cast<QLabel*>(tip)->text(), "Settings");
    EXPECT_EQ(tip->palette().color(QPalette::ToolTipBase), QColor(theme::tooltip_fill));
    EXPECT_EQ(tip->palette().color(QPalette::ToolTipText), QColor(theme::text));
    // As painted: the fill inside the border, and the text's brightest pixel.
    const QImage face = tip->grab().toImage().convertToFormat(QImage::Format_RGB32);
    const qreal scale = face.devicePixelRatio();
    EXPECT_TRUE(near(face.pixelColor(QPoint(3, 3) * scale), QColor(theme::tooltip_fill), 8))
        << face.pixelColor(QPoint(3, 3) * scale).name().toStdString();
    EXPECT_TRUE(near(brightest(*tip), QColor(theme::text), 40))
        << brightest(*tip).name().toStdString();
    QToolTip::hideText();
}

}  // namespace
}  // namespace trelvo::test
