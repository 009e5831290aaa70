// One active-window source for several users: it runs while a tap is started, each started
// tap hears each report, a tap started late hears the last one at once, and a tap stopped in
// its own callback hears nothing more.
#include <gtest/gtest.h>

#include <QStringList>

#include "platform/active_window.h"
#include "platform/fake/fake_active_window.h"

namespace trelvo {
namespace {

ActiveWindow other(const char* instance) {
    ActiveWindow w;
    w.kind = ActiveWindow::other;
    w.instance = QString::fromUtf8(instance);
    return w;
}

TEST(ActiveWindowFeed, RunsTheSourceWhileATapIsStarted) {
    FakeActiveWindow source;
    source.set_active(other("first"));
    ActiveWindowFeed feed(source);
    auto a = feed.tap();
    auto b = feed.tap();
    EXPECT_FALSE(source.started());

    QStringList heard_a, heard_b;
    a->start([&](const ActiveWindow& w) { heard_a << w.instance; });
    EXPECT_TRUE(source.started());
    EXPECT_EQ(heard_a, QStringList{"first"});
    b->start([&](const ActiveWindow& w) { heard_b << w.instance; });
    EXPECT_EQ(source.starts, 1) << "a second tap started the source again";
    EXPECT_EQ(heard_b, QStringList{"first"}) << "the late tap did not hear the window of now";

    source.set_active(other("second"));
    EXPECT_EQ(heard_a, (QStringList{"first", "second"}));
    EXPECT_EQ(heard_b, (QStringList{"first", "second"}));

    a->stop();
    EXPECT_TRUE(source.started());
    source.set_active(other("third"));
    EXPECT_EQ(heard_a.size(), 2);
    EXPECT_EQ(heard_b.size(), 3);
    b.reset();  // a tap destroyed is stopped
    EXPECT_FALSE(source.started());
    EXPECT_FALSE(feed.running());
}

TEST(ActiveWindowFeed, ATapStoppedByAnotherInTheSameReportHearsNoMore) {
    FakeActiveWindow source;
    ActiveWindowFeed feed(source);
    auto a = feed.tap();
    auto b = feed.tap();
    int heard_b = 0;
    a->start([&](const ActiveWindow& w) {
        if (w.instance == QLatin1String("stop")) b->stop();
    });
    b->start([&](const ActiveWindow&) { ++heard_b; });
    EXPECT_EQ(heard_b, 1);
    source.set_active(other("stop"));
    EXPECT_EQ(heard_b, 1);
    EXPECT_TRUE(source.started());
}

TEST(ActiveWindowFeed, StartingAStartedTapReplacesItsCallback) {
    FakeActiveWindow source;
    ActiveWindowFeed feed(source);
    auto a = feed.tap();
    int first = 0, second = 0;
    a->start([&](const ActiveWindow&) { ++first; });
    a->start([&](const ActiveWindow&) { ++second; });
    source.set_active(other("x"));
    EXPECT_EQ(first, 1);
    EXPECT_EQ(second, 2);  // the window of now, then the new one
}

}  // namespace
}  // namespace trelvo
