// What the control window looks like with the program's own dark theme applied.
#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QApplication>
#include <QCursor>
#include <QLabel>
#include <QStyleOptionComboBox>

#include "app/theme.h"
#include "app_harness.h"
#include "test_profiles.h"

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

QRect arrow_field(ProfileMenu& menu) {
    QStyleOptionComboBox option;
    option.initFrom(&menu);
    return menu.style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxArrow,
                                        &menu);
}

QColor face_colour(ProfileMenu& menu) {
    return menu.grab().toImage().pixelColor(4, menu.height() / 2);
}

TEST(ProfileMenuLook, IsTheDefaultHeightAndShowsADropDownArrow) {
    AppHarness h;
    ProfileMenu& menu = *h.app->profile_dropdown;
    EXPECT_EQ(menu.height(), theme::default_widget_height);
    const QRect arrow = arrow_field(menu);
    ASSERT_FALSE(arrow.isEmpty());
    EXPECT_GE(text_pixels(menu, arrow), 6) << "no arrow drawn in the drop-down field";
    const QRect label(0, 0, arrow.left(), menu.height());
    EXPECT_GE(text_pixels(menu, label), 20) << "no name drawn";
}

TEST(ProfileMenuLook, AnEmptyProfileTableShowsDefault) {
    AppHarness h(R"({"current_profile": "Default", "profiles": {}})");
    ProfileMenu& menu = *h.app->profile_dropdown;
    EXPECT_EQ(menu.count(), 0);
    EXPECT_EQ(menu.shown_name(), "Default");
    const QRect label(0, 0, arrow_field(menu).left(), menu.height());
    // As many text pixels as a menu that lists the name and shows it.
    AppHarness listed;
    EXPECT_EQ(text_pixels(menu, label), text_pixels(*listed.app->profile_dropdown, label));
    EXPECT_GE(text_pixels(menu, label), 20);
}

TEST(ProfileMenuLook, DropsItsHoverColourOnceAPickTakesThePointerAway) {
    AppHarness h(config_of({{"A", live_with({1})}, {"B", live_with({1, 2})}}));
    ProfileMenu& menu = *h.app->profile_dropdown;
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
    EXPECT_EQ(h.app->current_profile_name, "B");
    ASSERT_FALSE(menu.rect().contains(menu.mapFromGlobal(QCursor::pos())));
    EXPECT_FALSE(menu.underMouse());
    EXPECT_TRUE(near(face_colour(menu), normal, 4)) << face_colour(menu).name().toStdString();
}

TEST(HelpWindowLook, GotItHasTheDefaultHeight) {
    AppHarness h;
    h.app->help_btn->click();
    auto* ok = h.app->help_window->findChild<QPushButton*>();
    ASSERT_NE(ok, nullptr);
    EXPECT_EQ(ok->size(), QSize(120, theme::default_widget_height));
    EXPECT_GE(ok->height(), ok->fontMetrics().height() + 8) << "the text touches the edges";
    h.app->help_window->close();
}

}  // namespace
}  // namespace trelvo::test
