// The server's copies of the overlay's frames: found again by key, the least recently used
// let go when full, never one that the window or a bound key may still copy from.
#include "platform/x11/x11_server_frames.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

namespace trelvo {
namespace {

struct Step {
    enum Kind { add, find } kind;
    qint64 key;
    unsigned long pixmap;  // add: the one to hold
    std::set<unsigned long> in_use;
    unsigned long expect;  // add: the one let go; find: the one found
};

struct Case {
    std::string name;
    std::size_t most;
    std::vector<Step> steps;
    std::vector<unsigned long> left;  // take_all() at the end
};

TEST(X11ServerFrames, KeepsTheRecentAndTheUsed) {
    const std::vector<Case> cases = {
        {"below its size nothing goes",
         3,
         {{Step::add, 1, 101, {}, 0}, {Step::add, 2, 102, {}, 0}, {Step::find, 2, 0, {}, 102}},
         {101, 102}},
        {"an unknown key finds nothing",
         2,
         {{Step::add, 1, 101, {}, 0}, {Step::find, 9, 0, {}, 0}},
         {101}},
        {"the least recently added goes first",
         2,
         {{Step::add, 1, 101, {}, 0}, {Step::add, 2, 102, {}, 0}, {Step::add, 3, 103, {}, 101}},
         {102, 103}},
        {"a frame found again is kept over older ones",
         3,
         {{Step::add, 1, 101, {}, 0},
          {Step::add, 2, 102, {}, 0},
          {Step::add, 3, 103, {}, 0},
          {Step::find, 1, 0, {}, 101},
          {Step::add, 4, 104, {}, 102}},
         {103, 101, 104}},
        {"one still in use is passed over",
         2,
         {{Step::add, 1, 101, {}, 0}, {Step::add, 2, 102, {}, 0}, {Step::add, 3, 103, {101}, 102}},
         {101, 103}},
        {"with all in use none goes and it grows",
         2,
         {{Step::add, 1, 101, {}, 0},
          {Step::add, 2, 102, {}, 0},
          {Step::add, 3, 103, {101, 102}, 0},
          {Step::add, 4, 104, {101, 103}, 102}},
         {101, 103, 104}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        X11ServerFrames frames(c.most);
        for (std::size_t i = 0; i < c.steps.size(); ++i) {
            const Step& s = c.steps[i];
            SCOPED_TRACE("step " + std::to_string(i));
            if (s.kind == Step::find) {
                EXPECT_EQ(frames.find(s.key), s.expect);
                continue;
            }
            const unsigned long freed =
                frames.add(s.key, s.pixmap, [&](unsigned long p) { return s.in_use.count(p) > 0; });
            EXPECT_EQ(freed, s.expect);
        }
        EXPECT_EQ(frames.size(), c.left.size());
        EXPECT_EQ(frames.take_all(), c.left);
        EXPECT_EQ(frames.size(), 0u);
        EXPECT_EQ(frames.find(c.steps.front().key), 0u) << "nothing held after take_all";
    }
}

}  // namespace
}  // namespace trelvo
