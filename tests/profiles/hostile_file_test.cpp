// Configuration files made by hand or by a fuzzer: every one is read without crashing, in
// bounded memory, and every record in it survives the next save.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <csignal>

#include "pictures/image_codec.h"
#include "profiles/config_file.h"
#include "profiles_test_support.h"

namespace trelvo {
namespace {

// A record that applies, with colour "#0000FF", used as "Default" in every file here so that a
// refused current profile has something to fall back to; the surrogate test reads that colour back
// to prove the current profile applied.
const std::string good_default =
    R"({"active_slots": [1, 2], "keybinds": {"1": "a", "2": null}, "color": "#0000FF", )"
    R"("images": {}})";

std::string config(const std::string& current, const std::string& profiles) {
    return R"({"current_profile": ")" + current + R"(", "profiles": {)" + profiles + "}}";
}

// Depth opening brackets then as many closing ones: depth 3 gives "[[[]]]", and depth 100000 gives
// 200000 bytes of nesting.
std::string nested_arrays(size_t depth) {
    return std::string(depth, '[') + std::string(depth, ']');
}

// Writes the text to a fresh temporary directory and loads it once, at construction; start holds
// what the program would begin with.
struct Loaded {
    QTemporaryDir dir;
    // Relies on dir being declared first, so the directory exists before its path is taken.
    QString path = dir.filePath(config_file_name);
    StartState start;

    explicit Loaded(const std::string& text) {
        test::write_bytes(path, text);
        start = load_start_state(path);
    }
    std::string saved() const { return config_text(start.profiles, start.current_profile_name); }
};

struct KeptCase {
    const char* name;
    std::string file;  // in the program's own text form
    QString current;
    QStringList table;
    // Empty means the file names the same current profile the load ended on.
    QString file_current = {};  // where it differs from the current one
};

// Lets gtest name a failing case by its name instead of printing the very long file text.
void PrintTo(const KeptCase& c, std::ostream* os) { *os << c.name; }

class KeptAsRead : public testing::TestWithParam<KeptCase> {};

// A file in the program's own form is written back byte for byte when nothing changed, also
// where a record cannot be applied.
TEST_P(KeptAsRead, StartsAndSavesTheFileBackByteForByte) {
    const KeptCase& c = GetParam();
    const Loaded loaded(c.file);
    EXPECT_EQ(loaded.start.current_profile_name, c.current);
    EXPECT_EQ(test::names_of(loaded.start.profiles), c.table);
    const ProfileTable copy = loaded.start.profiles;
    // When the current record is refused, the load falls back to "Default" while the file still
    // names the refused one; saving with file_current reproduces the file's own bytes.
    const QString name = c.file_current.isEmpty() ? c.current : c.file_current;
    EXPECT_EQ(config_text(copy, name), c.file);
}

// The four members plus an unknown "x" nested 100000 deep, so the depth sits in a member that
// applying never reads.
const std::string deep_record = R"({"active_slots": [], "keybinds": {}, "color": "#000000", )"
                                R"("images": {}, "x": )" +
                                nested_arrays(100000) + "}";

// Each file is built with config in the program's own form, so the saved text can be compared byte
// for byte.
INSTANTIATE_TEST_SUITE_P(
    Table, KeptAsRead,
    testing::Values(
        KeptCase{"deep_record_not_current",
                 config("Default", R"("Default": )" + good_default + R"(, "Deep": )" + R"({"x": )" +
                                       nested_arrays(100000) + "}"),
                 "Default",
                 {"Default", "Deep"}},
        KeptCase{"deep_writer_depth",
                 config("Default",
                        R"("Default": )" + good_default + R"(, "Deep": )" + nested_arrays(20000)),
                 "Default",
                 {"Default", "Deep"}},
        // Applying reads the four members only; the deep one is kept for the next save.
        KeptCase{"deep_unknown_member_current_applies",
                 config("Deep", R"("Default": )" + good_default + R"(, "Deep": )" + deep_record),
                 "Deep",
                 {"Default", "Deep"}},
        KeptCase{"deep_slot_list_current_is_refused",
                 config("Deep", R"("Default": )" + good_default + R"(, "Deep": {"active_slots": )" +
                                    nested_arrays(100000) +
                                    R"(, "keybinds": {}, "color": "#000000", "images": {}})"),
                 "Default",
                 {"Default", "Deep"},
                 "Deep"},
        KeptCase{"number_beyond_double",
                 config("Pro", R"("Default": )" + good_default +
                                   R"(, "Pro": {"v": 1e400, "active_slots": [3], )"
                                   R"("keybinds": {}, "color": "#ff0000", "images": {}})"),
                 "Pro",
                 {"Default", "Pro"}},
        KeptCase{"lone_surrogate_in_a_name",
                 config("Default", R"("Default": )" + good_default + R"(, "x\ud800": [])"),
                 "Default",
                 {"Default", QStringLiteral("x") + QChar(0xD800)}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(LoneSurrogate, NamesStayApartAndTheCurrentOneApplies) {
    const Loaded loaded(config("\\udc00", R"("\udc00": )" + good_default + R"(, "\ud800": [])"));
    EXPECT_EQ(loaded.start.profiles.size(), 2u);
    EXPECT_EQ(loaded.start.current_profile_name, QString(QChar(0xDC00)));
    EXPECT_EQ(loaded.start.live.color, "#0000FF");
}

// Runs what in a child under an alarm and a limit on its address space (not with ASan, which
// reserves terabytes for its own use), and gives the child's exit status.
template <class F>
int in_bounded_child(F what) {
    // The child ends through SIGALRM after 20 seconds if a read blocks, and the address space
    // limit of 2 << 30 bytes (2 GiB) turns an endless read into a failed allocation rather than a
    // stalled machine.
    const pid_t child = fork();
    if (child == 0) {
        alarm(20);
#if !defined(__SANITIZE_ADDRESS__)
        const rlimit space{rlim_t(2) << 30, rlim_t(2) << 30};
        setrlimit(RLIMIT_AS, &space);
#endif
        // _exit skips atexit handlers and stdio flushing in the child; status 0 means what
        // returned true.
        _exit(what() ? 0 : 1);
    }
    int status = 0;
    // -1 when the wait fails; a child killed by a signal gives 128 plus its number, e.g. 142 for
    // SIGALRM (14), so it never matches 0.
    if (waitpid(child, &status, 0) != child) return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

// True only when the load produced the built-in table with the default name, i.e. the file counted
// as if absent.
bool starts_with_builtin(const QString& path) {
    const StartState start = load_start_state(path);
    return start.current_profile_name == default_profile_name &&
           start.profiles == builtin_profile_table();
}

TEST(SpecialFile, AFifoNeitherBlocksNorCounts) {
    QTemporaryDir dir;
    const QString path = dir.filePath(config_file_name);
    // A FIFO with no writer would block a plain open for reading; the child's alarm catches that.
    ASSERT_EQ(mkfifo(QFile::encodeName(path).constData(), 0600), 0);
    EXPECT_EQ(in_bounded_child([&] { return starts_with_builtin(path); }), 0);
}

TEST(SpecialFile, ALinkToAnEndlessDeviceIsNotRead) {
    QTemporaryDir dir;
    const QString path = dir.filePath(config_file_name);
    // /dev/zero never reaches end of file, so a read that followed the link would only stop at the
    // memory limit or the alarm.
    ASSERT_TRUE(QFile::link(QStringLiteral("/dev/zero"), path));
    EXPECT_EQ(in_bounded_child([&] { return starts_with_builtin(path); }), 0);
}

// Peak resident size of a child that ran what, in MiB.
template <class F>
long child_peak_mib(F what) {
    // Returns -1 if the child did not exit normally. ru_maxrss is taken as KiB, so dividing by
    // 1024 gives MiB, capped at 250 to fit the 0–255 exit status.
    const pid_t child = fork();
    if (child == 0) {
        what();
        rusage usage{};
        getrusage(RUSAGE_SELF, &usage);
        _exit(int(std::min(usage.ru_maxrss / 1024, 250L)));
    }
    int status = 0;
    if (waitpid(child, &status, 0) != child || !WIFEXITED(status)) return -1;
    return WEXITSTATUS(status);
}

// Signature, an IHDR chunk for a 1 × 1 picture, then a chunk length and the type "tEXt" with no
// data or CRC after it: 8 + (4 + 4 + 13 + 4) + 4 + 4 = 41 bytes.
QByteArray png_text_chunk_declaring(quint32 length) {
    const QByteArray header =
        test::big_endian(1) + test::big_endian(1) + QByteArray("\x08\x06\0\0\0", 5);
    return QByteArray("\x89PNG\r\n\x1a\n", 8) + test::png_chunk("IHDR", header) +
           test::big_endian(length) + "tEXt";
}

TEST(DeclaredLength, ATextChunkBeyondTheBytesIsRefusedWithoutItsCost) {
    const QByteArray bytes = png_text_chunk_declaring(0x7FFFFFFF);
    ASSERT_EQ(bytes.size(), 41);
    // An empty child is the baseline, so only the decoder's own growth is compared.
    const long before = child_peak_mib([] {});
    const long after = child_peak_mib([&] { (void)decode_picture(bytes); });
    EXPECT_FALSE(decode_picture(bytes));
    // A declared length of 0x7FFFFFFF (about 2 GiB) that were allocated would far exceed the 64
    // MiB margin.
    EXPECT_LT(after - before, 64) << "peak MiB before " << before << ", after " << after;
}

// slot_list(3) gives "[1, 2, 3]".
std::string slot_list(int count) {
    std::string out = "[";
    for (int i = 1; i <= count; ++i) out += (i > 1 ? ", " : "") + std::to_string(i);
    return out + "]";
}

std::string record_with_slots(int count) {
    return R"({"active_slots": )" + slot_list(count) +
           R"(, "keybinds": {}, "color": "#ff0000", "images": {}})";
}

// Keys the images "6", "7", ... in order, while only slot 6 is active, so every image counts
// against the bound whether or not its slot is in use.
std::string record_with_images(const std::vector<QSize>& sizes) {
    std::string images;
    int slot = 6;
    for (QSize size : sizes) {
        QImage image(size, QImage::Format_Mono);
        image.fill(0);
        // value() assumes a one-colour picture always encodes.
        images += (images.empty() ? "\"" : ", \"") + std::to_string(slot++) + "\": \"" +
                  encode_image(image).value().toStdString() + "\"";
    }
    return R"({"active_slots": [6], "keybinds": {}, "color": "#ff0000", "images": {)" + images +
           "}}";
}

struct BoundCase {
    const char* name;
    std::string record;
    bool applies;
};

void PrintTo(const BoundCase& c, std::ostream* os) { *os << c.name; }

class RecordBounds : public testing::TestWithParam<BoundCase> {};

// With "Pro" current, a refused record makes the load fall back to "Default".
TEST_P(RecordBounds, ARecordBeyondThemIsRefused) {
    const Loaded loaded(
        config("Pro", R"("Default": )" + good_default + R"(, "Pro": )" + GetParam().record));
    EXPECT_EQ(loaded.start.current_profile_name, GetParam().applies ? "Pro" : "Default");
}

// Two 4096 × 2048 pictures are 16777216 pixels, accepted; one more 1 × 1 makes 16777217, refused,
// so the pixel bound is on the record's total. Slots bound likewise at 1000 versus 1001.
INSTANTIATE_TEST_SUITE_P(
    Table, RecordBounds,
    testing::Values(BoundCase{"slots_at_bound", record_with_slots(1000), true},
                    BoundCase{"slots_over_bound", record_with_slots(1001), false},
                    BoundCase{"pixels_at_bound", record_with_images({{4096, 2048}, {4096, 2048}}),
                              true},
                    BoundCase{"pixels_over_bound",
                              record_with_images({{4096, 2048}, {4096, 2048}, {1, 1}}), false}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace trelvo
