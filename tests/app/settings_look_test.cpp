// The "Settings" window finished as the control window is, with the program's own theme: its
// menus, the keyboard's way through it, visible focus frames and check boxes, tooltips of a
// readable width, labels beside their controls, and Esc.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QToolTip>
#include <algorithm>

#include "app_harness.h"
#include "settings/settings_window.h"
#include "ui/option_menu.h"
#include "ui/theme.h"
#include "ui/window_polish.h"

namespace trelvo::test {
namespace {

class DarkTheme : public testing::Environment {
public:
    void SetUp() override { apply_dark_theme(*qApp); }
};
const auto* const dark_theme = testing::AddGlobalTestEnvironment(new DarkTheme);

SettingsWindow* open_settings(AppHarness& h) {
    SettingsWindow* w = h.open_settings();
    if (w) (void)QTest::qWaitForWindowActive(w);
    return w;
}

/// The controls a player reaches with Tab: shown, enabled, taking the focus from the keyboard.
std::vector<QWidget*> tab_controls(QWidget& window) {
    std::vector<QWidget*> out;
    for (QWidget* w : window.findChildren<QWidget*>()) {
        if (w->isVisibleTo(&window) && w->isEnabled() && (w->focusPolicy() & Qt::TabFocus) &&
            w->focusProxy() == nullptr)
            out.push_back(w);
    }
    return out;
}

QString name_of(const QWidget* w) {
    if (!w->accessibleName().isEmpty()) return w->accessibleName();
    if (auto* b = qobject_cast<const QAbstractButton*>(w)) return b->text();
    return QString::fromLatin1(w->metaObject()->className());
}

TEST(SettingsLook, TabVisitsEveryControlTopToBottomAndBackToTheFirst) {
    AppHarness h;
    SettingsWindow* window = open_settings(h);
    ASSERT_NE(window, nullptr);
    std::vector<QWidget*> reading = tab_controls(*window);
    ASSERT_GE(reading.size(), 6u);
    std::stable_sort(reading.begin(), reading.end(), [&](QWidget* a, QWidget* b) {
        const QPoint pa = a->mapTo(window, QPoint()), pb = b->mapTo(window, QPoint());
        return pa.y() != pb.y() ? pa.y() < pb.y() : pa.x() < pb.x();
    });
    QStringList expected, visited;
    for (QWidget* w : reading) expected << name_of(w);
    reading.front()->setFocus(Qt::TabFocusReason);
    for (std::size_t i = 0; i < reading.size(); ++i) {
        visited << name_of(QApplication::focusWidget());
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    }
    EXPECT_EQ(visited, expected);
    EXPECT_EQ(QApplication::focusWidget(), reading.front()) << "Tab comes round again";
}

TEST(SettingsLook, EveryControlShowsAFrameWhileItHasTheFocus) {
    AppHarness h;
    SettingsWindow* window = open_settings(h);
    ASSERT_NE(window, nullptr);
    const std::vector<QWidget*> controls = tab_controls(*window);
    ASSERT_GE(controls.size(), 6u);
    const QColor frame(theme::focus_frame);
    for (QWidget* w : controls) {
        SCOPED_TRACE(name_of(w).toStdString());
        // Another control has the focus, then this one.
        (w == controls.front() ? controls.back() : controls.front())->setFocus();
        const QImage without = w->grab().toImage();
        w->setFocus(Qt::TabFocusReason);
        ASSERT_TRUE(w->hasFocus());
        const QImage with = w->grab().toImage();
        ASSERT_EQ(with.size(), without.size()) << "taking the focus resizes nothing";
        // The frame's colour, all round the edge: on each side, only while it has the focus.
        const auto framed = [&](const QImage& img) {
            const int x = img.width() / 2, y = img.height() / 2;
            int sides = 0;
            for (QPoint p : {QPoint(x, 0), QPoint(x, img.height() - 1), QPoint(0, y),
                             QPoint(img.width() - 1, y)}) {
                bool seen = false;
                for (int d = 0; d < 3 && !seen; ++d) {
                    const QPoint q(p.x() == 0                 ? d
                                   : p.x() == img.width() - 1 ? p.x() - d
                                                              : p.x(),
                                   p.y() == 0                  ? d
                                   : p.y() == img.height() - 1 ? p.y() - d
                                                               : p.y());
                    const QColor c = img.pixelColor(q);
                    seen = std::abs(c.red() - frame.red()) < 40 &&
                           std::abs(c.green() - frame.green()) < 40 &&
                           std::abs(c.blue() - frame.blue()) < 40;
                }
                sides += seen;
            }
            return sides;
        };
        EXPECT_EQ(framed(with), 4);
        EXPECT_EQ(framed(without), 0);
    }
}

TEST(SettingsLook, TooltipsAreWrappedToAboutFourHundredPixels) {
    AppHarness h;
    SettingsWindow* window = open_settings(h);
    ASSERT_NE(window, nullptr);
    int long_ones = 0;
    for (QWidget* w : window->findChildren<QWidget*>()) {
        const QString tip = w->toolTip();
        if (tip.isEmpty()) continue;
        SCOPED_TRACE(name_of(w).toStdString());
        QToolTip::showText(w->mapToGlobal(QPoint(4, 4)), tip, w);
        QWidget* label = nullptr;
        for (QWidget* top : QApplication::topLevelWidgets())
            if (top->inherits("QTipLabel") && top->isVisible()) label = top;
        ASSERT_NE(label, nullptr);
        EXPECT_LE(label->width(), tooltip_width + 30);
        // Long ones are those that ran across the screen before.
        if (label->height() > 2 * label->fontMetrics().height()) ++long_ones;
        QToolTip::hideText();
        QTest::qWait(1);
    }
    EXPECT_GE(long_ones, 4);
}

TEST(SettingsLook, AWrappedTooltipKeepsItsWholeText) {
    const QString plain = QStringLiteral("Short one");
    EXPECT_EQ(wrapped_tooltip(plain), plain);
    const QString text = QString(60, QLatin1Char('w')) + QStringLiteral(" 1 < 2 & \"q\" ") +
                         QString(60, QLatin1Char('w'));
    const QString wrapped = wrapped_tooltip(text);
    EXPECT_NE(wrapped, text);
    EXPECT_TRUE(wrapped.contains(text.toHtmlEscaped()));
    EXPECT_EQ(wrapped_tooltip(wrapped), wrapped) << "wrapped once";
}

TEST(SettingsLook, EachLabelSitsLeftOfItsControlOnItsMiddleLine) {
    AppHarness h;
    SettingsWindow* window = open_settings(h);
    ASSERT_NE(window, nullptr);
    int labelled = 0;
    for (QLabel* label : window->findChildren<QLabel*>()) {
        QWidget* buddy = label->buddy();
        if (!buddy) continue;
        ++labelled;
        SCOPED_TRACE(label->text().toStdString());
        const QRect l(label->mapTo(window, QPoint()), label->size());
        const QRect b(buddy->mapTo(window, QPoint()), buddy->size());
        EXPECT_LE(std::abs(l.center().y() - b.center().y()), 1);
        EXPECT_LT(l.right(), b.left());
        EXPECT_EQ(buddy->accessibleName(), label->text());
    }
    EXPECT_GE(labelled, 4);
}

TEST(SettingsLook, MenusAreTheThemedOptionMenuAndWordsAreAmerican) {
    AppHarness h;
    SettingsWindow* window = open_settings(h);
    ASSERT_NE(window, nullptr);
    const auto menus = window->findChildren<QComboBox*>();
    ASSERT_GE(menus.size(), 2);
    for (QComboBox* menu : menus)
        EXPECT_NE(qobject_cast<OptionMenu*>(menu), nullptr) << name_of(menu).toStdString();
    // The face names the choice; the label stays the name.
    window->hide_while_aiming()->setCurrentIndex(1);
    EXPECT_EQ(window->hide_while_aiming()->accessibleName(), QStringLiteral("Hide while aiming"));
    // A caption the player was promised word for word keeps its words.
    const QStringList promised{QStringLiteral("Reset to Centre")};
    for (QWidget* w : window->findChildren<QWidget*>()) {
        QStringList words{w->toolTip(), w->accessibleName()};
        if (auto* l = qobject_cast<QLabel*>(w)) words << l->text();
        if (auto* b = qobject_cast<QAbstractButton*>(w)) words << b->text();
        words.removeIf([&](const QString& text) { return promised.contains(text); });
        for (const QString& text : words)
            for (const char* british : {"centre", "colour", "grey"})
                EXPECT_FALSE(text.contains(QLatin1String(british), Qt::CaseInsensitive))
                    << text.toStdString();
    }
}

TEST(SettingsLook, CheckBoxesShowTheirBoxOnTheBlackWindow) {
    AppHarness h;
    SettingsWindow* window = open_settings(h);
    ASSERT_NE(window, nullptr);
    for (QCheckBox* box : window->findChildren<QCheckBox*>()) {
        SCOPED_TRACE(box->text().toStdString());
        const QImage img = box->grab().toImage();
        // Left of the text: the box's edge stands out from the window's #111111.
        int bright = 0;
        for (int y = 0; y < img.height(); ++y)
            for (int x = 0; x < 24 && x < img.width(); ++x) bright += qGray(img.pixel(x, y)) > 100;
        EXPECT_GE(bright, 20);
        const bool was = box->isChecked();
        const QSignalBlocker quiet(box);
        box->setChecked(!was);
        const QImage other = box->grab().toImage();
        box->setChecked(was);
        EXPECT_NE(img, other) << "checked and unchecked look alike";
    }
}

TEST(SettingsLook, EscClosesTheWindowButNotTheEscThatClearsAKey) {
    AppHarness h;
    SettingsWindow* window = open_settings(h);
    ASSERT_NE(window, nullptr);
    // While a key is captured, Esc is the captured key's.
    window->pause_key()->click();
    QTest::keyClick(window, Qt::Key_Escape);
    EXPECT_TRUE(window->isVisible());
    h.hook->press("esc");
    EXPECT_TRUE(QTest::qWaitFor([&] { return window->pause_key()->text() == "[NONE]"; }, 2000));
    // The same Esc reaching the window just after the capture took it.
    QTest::keyClick(window, Qt::Key_Escape);
    EXPECT_TRUE(window->isVisible());
    QTest::qWait(1100);
    QTest::keyClick(window, Qt::Key_Escape);
    EXPECT_TRUE(QTest::qWaitFor([&] { return h.app->settings_window().isNull(); }, 2000));

    // Opened again, Esc closes it at once, whichever of its controls has the focus, also
    // just after another key was taken.
    window = open_settings(h);
    ASSERT_NE(window, nullptr);
    window->visibility_key()->click();
    h.hook->press("f9");
    EXPECT_TRUE(QTest::qWaitFor([&] { return window->visibility_key()->text() == "[F9]"; }, 2000));
    QTest::keyClick(window->hide_while_aiming(), Qt::Key_Escape);
    EXPECT_TRUE(QTest::qWaitFor([&] { return h.app->settings_window().isNull(); }, 2000));
}

}  // namespace
}  // namespace trelvo::test
