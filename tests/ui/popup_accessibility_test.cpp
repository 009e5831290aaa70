// A menu that no window holds, as the tray's, is one of the application's children for
// assistive tools while it is open, and the tree agrees with itself both ways.
#include "ui/popup_accessibility.h"

#include <gtest/gtest.h>

#include <QAccessible>
#include <QApplication>
#include <QMenu>
#include <QTest>
#include <QWidget>
#include <memory>

namespace trelvo::test {
namespace {

/// The application's children for the tools, in order.
std::vector<QObject*> application_children() {
    QAccessibleInterface* app = QAccessible::queryAccessibleInterface(qApp);
    std::vector<QObject*> out;
    for (int i = 0; i < app->childCount(); ++i) {
        QAccessibleInterface* child = app->child(i);
        out.push_back(child ? child->object() : nullptr);
    }
    return out;
}

bool listed(QObject* o) {
    const std::vector<QObject*> children = application_children();
    return std::find(children.begin(), children.end(), o) != children.end();
}

TEST(PopupAccessibility, AListedMenuIsTheApplicationsChildOnlyWhileOpen) {
    QWidget window;
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    auto menu = std::make_unique<QMenu>();
    menu->addAction(QStringLiteral("Quit"));
    list_with_windows_while_open(*menu);
    list_with_windows_while_open(*menu);  // listed once, however often asked
    QMenu unlisted;
    unlisted.addAction(QStringLiteral("Other"));

    QAccessibleInterface* app = QAccessible::queryAccessibleInterface(qApp);
    ASSERT_NE(app, nullptr);
    const int windows = app->childCount();
    EXPECT_TRUE(listed(&window));
    EXPECT_FALSE(listed(menu.get())) << "a closed menu is listed";

    struct Case {
        QMenu* popup;
        bool expected;
    };
    for (const Case c : {Case{menu.get(), true}, Case{&unlisted, false}}) {
        SCOPED_TRACE(c.expected ? "listed" : "not listed");
        c.popup->popup(QPoint(100, 100));
        ASSERT_TRUE(QTest::qWaitForWindowExposed(c.popup));
        EXPECT_EQ(listed(c.popup), c.expected);
        EXPECT_EQ(app->childCount(), windows + (c.expected ? 1 : 0));
        EXPECT_TRUE(listed(&window)) << "the windows went";
        QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(c.popup);
        ASSERT_NE(iface, nullptr);
        // The menu names the application as its parent, which finds it at its own index.
        ASSERT_NE(iface->parent(), nullptr);
        EXPECT_EQ(iface->parent()->object(), qApp);
        const int index = app->indexOfChild(iface);
        EXPECT_EQ(index >= 0, c.expected);
        if (index >= 0) {
            EXPECT_EQ(app->child(index), iface);
        }
        c.popup->hide();
        EXPECT_FALSE(listed(c.popup)) << "a closed menu stays listed";
        EXPECT_EQ(app->childCount(), windows);
    }
    EXPECT_EQ(app->child(windows), nullptr);
    EXPECT_EQ(app->child(-1), nullptr);

    // A menu deleted while open leaves no child behind.
    menu->popup(QPoint(100, 100));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(menu.get()));
    ASSERT_EQ(app->childCount(), windows + 1);
    menu.reset();
    EXPECT_EQ(app->childCount(), windows);
    EXPECT_FALSE(listed(nullptr));
}

}  // namespace
}  // namespace trelvo::test
