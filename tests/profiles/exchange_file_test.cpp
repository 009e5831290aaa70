/*
 * Tests export and import of single-profile exchange files: the one-line form of exchange_text,
 * write and read round trips, parse_exchange_file's refusals and error texts, size and file-kind
 * checks, a write that fails part-way, and the helpers that propose import names and file names.
 * sample_live supplies a live state whose order, null bind, mixed-case colour and pictures would
 * expose any loss. Parse cases are table-driven: refused expects the fixed not_an_exchange_file
 * text, malformed expects an "Invalid profile data: " prefix followed by the record's own error,
 * and good expects success with a given proposed name. The failed-write test runs the write in a
 * forked child under a file size limit.
 */
#include "profiles/exchange_file.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <csignal>
#include <nlohmann/json.hpp>

#include "base/json_text.h"
#include "pictures/image_codec.h"
#include "profiles_test_support.h"

namespace trelvo {
namespace {

// Lists every entry, hidden and system ones included, so a leftover temporary file from a write
// would show up.
QStringList entries(const QString& dir) {
    return QDir(dir).entryList(QDir::AllEntries | QDir::Hidden | QDir::System |
                               QDir::NoDotAndDotDot);
}

// A live state that shows lost order, lost null binds, lost colours and lost pixels.
LiveState sample_live() {
    // Slots out of numeric order, a bind set to nullopt, a mixed-case colour, and pictures of
    // different heights (slot 7 gets 200 by 193, slot 6 gets 200 by 194) so a swap between slots
    // shows.
    LiveState live;
    live.active_slots = {1, 7, 6, 3};
    live.keybinds.set(7, QStringLiteral("f7"));
    live.keybinds.set(6, std::nullopt);
    live.keybinds.set(1, QStringLiteral("1"));
    live.color = QStringLiteral("#12ab9F");
    for (SlotNumber slot : {7, 6}) {
        const QImage image = test::pattern_image({200, 200 - slot});
        live.custom_raw_images.set(slot, image);
        live.custom_photos.set(slot, make_display_image(image));
    }
    return live;
}

const std::string good_record =
    R"({"active_slots": [2], "keybinds": {"2": "q"}, "color": "#FF0000", "images": {}})";

// Wraps member text in braces to make an exchange file's JSON object.
std::string exchange(const std::string& members) { return "{" + members + "}"; }

TEST(ExchangeText, IsTheTypeTheNameAndTheRecordInOrderOnOneLine) {
    EXPECT_EQ(exchange_text(QStringLiteral("Caf\u00e9 \"A/B\""), default_profile()),
              R"({"type": "trelvo_full_profile", "profile_name": "Caf\u00e9 \"A/B\"", "data": )"
              R"({"active_slots": [1, 2, 3, 4, 5, 6], "keybinds": {"1": "1", "2": "2", "3": "3", )"
              R"("4": "4", "5": "5", "6": "6"}, "color": "#00FF00", "images": {}}})");
}

TEST(ExchangeFile, WrittenAndReadBackGivesTheSameSlotsBindsColourAndImages) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("mine.trv"));
    const LiveState live = sample_live();
    // std::nullopt means the write succeeded; otherwise the optional holds the error text.
    ASSERT_EQ(
        write_exchange_file(path, QStringLiteral("Mine"), record_from_live_state(live).value()),
        std::nullopt);

    const Result<ExchangeFile> file = read_exchange_file(path);
    ASSERT_TRUE(file) << file.error().toStdString();
    EXPECT_EQ(file.value().profile_name, "Mine");
    const Result<LiveState> back = live_state_from_record(file.value().data);
    ASSERT_TRUE(back);
    EXPECT_EQ(back.value().active_slots, live.active_slots);
    EXPECT_EQ(back.value().keybinds, live.keybinds);
    EXPECT_EQ(back.value().color, live.color);
    // Both maps are walked side by side, so they must list the same slots in the same order.
    ASSERT_EQ(back.value().custom_raw_images.size(), 2u);
    auto read = back.value().custom_raw_images.begin();
    for (const auto& [slot, image] : live.custom_raw_images) {
        EXPECT_EQ(read->first, slot);
        // The image read back can be in another pixel format, so it is converted to the original's
        // format before the pixels are compared.
        EXPECT_EQ(read->second.convertToFormat(image.format()), image) << "slot " << slot;
        ++read;
    }
    // Only the target file remains, so nothing used during the write is left in the directory.
    EXPECT_EQ(entries(dir.path()), QStringList{"mine.trv"});
}

struct ParseCase {
    const char* name;
    std::string bytes;
    // The expected failure: exact, or (with prefix) its start; empty when the file is good.
    QString failure;
    // True when failure is only the start of the expected error text.
    bool prefix = false;
    // The profile name a good file must propose for import.
    QString proposed = {};
};

void PrintTo(const ParseCase& c, std::ostream* os) { *os << c.name; }

// Anything that parses as JSON but is not an object carrying exactly this type string fails with
// not_an_exchange_file.
ParseCase refused(const char* name, std::string bytes) {
    return {name, std::move(bytes), not_an_exchange_file};
}
// The right type with a bad record must fail with the invalid-data prefix plus the record's own
// message.
ParseCase malformed(const char* name, const std::string& record) {
    return {name, exchange(R"("type": "trelvo_full_profile", "data": )" + record),
            "Invalid profile data: ", true};
}
// An empty failure marks the case as one that must parse.
ParseCase good(const char* name, std::string bytes, QString proposed) {
    return {name, std::move(bytes), {}, false, std::move(proposed)};
}

std::vector<ParseCase> parse_cases() {
    // A picture whose header declares 100000 by 100000 pixels, for the data_image_huge case.
    const std::string huge = test::base64_of(test::png_declaring(100000, 100000)).toStdString();
    // 100000 nested arrays: inside data the record must be refused, while beside data, in a member
    // that is otherwise ignored, the file must still parse.
    const std::string deep = std::string(100000, '[') + std::string(100000, ']');
    // repeated_member_last_counts expects the last of duplicate members to win, for both type and
    // data; a non-text or missing profile_name proposes Imported Profile, while an empty one is
    // kept as an empty name.
    return {
        {"empty", "", "The file is not JSON."},
        {"not_json", "TRV profile", "The file is not JSON."},
        {"truncated", R"({"type": "trelvo_full_profile", "data": {)", "The file is not JSON."},
        {"ill_formed_utf8", "{\"type\": \"\xff\"}", "The file is not JSON."},
        {"nested_deeply_in_data",
         exchange(R"("type": "trelvo_full_profile", "data": {"active_slots": )" + deep +
                  R"(, "keybinds": {}, "color": "#000000", "images": {}})"),
         "Invalid profile data: ", true},
        good("nested_deeply_beside_data",
             exchange(R"("type": "trelvo_full_profile", "x": )" + deep + R"(, "data": )" +
                      good_record),
             "Imported Profile"),
        good("repeated_member_last_counts",
             exchange(R"("type": "other", "type": "trelvo_full_profile", "data": [], "data": )" +
                      good_record),
             "Imported Profile"),
        refused("top_level_array", R"([{"type": "trelvo_full_profile"}])"),
        refused("top_level_text", R"("trelvo_full_profile")"),
        refused("type_missing", exchange(R"("profile_name": "A", "data": )" + good_record)),
        refused("type_other", exchange(R"("type": "trelvo_profile", "data": )" + good_record)),
        refused("type_other_case",
                exchange(R"("type": "Trelvo_Full_Profile", "data": )" + good_record)),
        refused("type_padded",
                exchange(R"("type": "trelvo_full_profile ", "data": )" + good_record)),
        refused("type_not_text", exchange(R"("type": ["trelvo_full_profile"], "data": {})")),
        refused("type_null", exchange(R"("type": null, "data": )" + good_record)),
        {"data_missing", exchange(R"("type": "trelvo_full_profile", "profile_name": "A")"),
         "The file holds no profile (\"data\" is missing)."},
        malformed("data_null", "null"),
        malformed("data_array", "[" + good_record + "]"),
        malformed("data_member_missing",
                  R"({"active_slots": [], "keybinds": {}, "color": "#000000"})"),
        malformed("data_colour_wrong",
                  R"({"active_slots": [], "keybinds": {}, "color": "green", "images": {}})"),
        malformed("data_slot_text",
                  R"({"active_slots": ["1"], "keybinds": {}, "color": "#000000", "images": {}})"),
        malformed(
            "data_bind_number",
            R"({"active_slots": [], "keybinds": {"1": 1}, "color": "#000000", "images": {}})"),
        malformed("data_image_not_png",
                  R"({"active_slots": [], "keybinds": {}, )"
                  R"("color": "#000000", "images": {"6": "bm90IGEgcGljdHVyZQ=="}})"),
        malformed("data_image_huge", R"({"active_slots": [], "keybinds": {}, )"
                                     R"("color": "#000000", "images": {"6": ")" +
                                         huge + "\"}}"),
        good("named",
             exchange(R"("type": "trelvo_full_profile", "profile_name": "Pro", "data": )" +
                      good_record),
             "Pro"),
        good("name_missing", exchange(R"("type": "trelvo_full_profile", "data": )" + good_record),
             "Imported Profile"),
        good(
            "name_not_text",
            exchange(R"("type": "trelvo_full_profile", "profile_name": 7, "data": )" + good_record),
            "Imported Profile"),
        good("name_empty",
             exchange(R"("type": "trelvo_full_profile", "profile_name": "", "data": )" +
                      good_record),
             ""),
        good("members_in_any_order_and_more",
             exchange(R"("data": )" + good_record +
                      R"(, "v": [1, {"x": null}], "profile_name": "a\nb", )"
                      R"("type": "trelvo_full_profile")"),
             "a\nb"),
    };
}

class ParseExchangeFile : public testing::TestWithParam<ParseCase> {};

TEST_P(ParseExchangeFile, AcceptsOnlyAnExchangeFileWhoseRecordApplies) {
    const ParseCase& c = GetParam();
    // Parses bytes directly, with no file involved.
    const Result<ExchangeFile> file = parse_exchange_file(QByteArray::fromStdString(c.bytes));
    if (c.failure.isEmpty()) {
        ASSERT_TRUE(file) << file.error().toStdString();
        EXPECT_EQ(file.value().profile_name, c.proposed);
        // The record is kept exactly as it was read.
        EXPECT_EQ(file.value().data, Profile(Json::parse(good_record)));
        return;
    }
    ASSERT_FALSE(file);
    if (c.prefix) {
        EXPECT_TRUE(file.error().startsWith(c.failure)) << file.error().toStdString();
        // More text must follow the prefix, so the record's own error is not lost.
        EXPECT_GT(file.error().size(), c.failure.size()) << "the failure's own text follows";
    } else {
        EXPECT_EQ(file.error(), c.failure);
    }
}

INSTANTIATE_TEST_SUITE_P(Table, ParseExchangeFile, testing::ValuesIn(parse_cases()),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(ParseExchangeFile, AMalformedRecordSaysWhichMemberIsWrong) {
    const Result<ExchangeFile> file = parse_exchange_file(QByteArray::fromStdString(
        exchange(R"("type": "trelvo_full_profile", "data": {"active_slots": [], "keybinds": {}, )"
                 R"("color": "green", "images": {}})")));
    ASSERT_FALSE(file);
    // The message names the bad member, here color.
    EXPECT_TRUE(file.error().contains("color")) << file.error().toStdString();
}

TEST(ReadExchangeFile, ATooLargeFileIsRefusedBeforeItIsRead) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("big.trv"));
    const std::string text = exchange_text(QStringLiteral("A"), default_profile());
    test::write_bytes(path, text);
    // The second argument caps the size; a cap equal to the file's size is accepted and one byte
    // less is refused.
    EXPECT_TRUE(read_exchange_file(path, qint64(text.size())));
    const Result<ExchangeFile> one_byte_over = read_exchange_file(path, qint64(text.size()) - 1);
    ASSERT_FALSE(one_byte_over);
    EXPECT_TRUE(one_byte_over.error().startsWith("The file is larger than"))
        << one_byte_over.error().toStdString();

    // Four gigabytes that take no disk space: refused by its size, at once.
    QFile sparse(path);
    // 4LL << 30 is 4294967296 bytes, past any 32-bit length, and the default cap must refuse it by
    // its size.
    ASSERT_TRUE(sparse.open(QIODevice::ReadWrite) && sparse.resize(4LL << 30));
    sparse.close();
    const Result<ExchangeFile> huge = read_exchange_file(path);
    ASSERT_FALSE(huge);
    EXPECT_TRUE(huge.error().startsWith("The file is larger than")) << huge.error().toStdString();
}

TEST(ReadExchangeFile, OnlyARegularFileIsOpened) {
    QTemporaryDir dir;
    const QString fifo = dir.filePath(QStringLiteral("pipe.trv"));
    // A named pipe readable and writable by the owner only.
    ASSERT_EQ(mkfifo(fifo.toLocal8Bit().constData(), 0600), 0);
    // Opening the pipe would wait for a writer for ever.
    EXPECT_EQ(read_exchange_file(fifo).error(), "Not a regular file");
    // A directory fails with the same text; a missing path must fail too, but with an error text
    // this test leaves open.
    EXPECT_EQ(read_exchange_file(dir.path()).error(), "Not a regular file");
    const Result<ExchangeFile> missing = read_exchange_file(dir.filePath(QStringLiteral("no.trv")));
    ASSERT_FALSE(missing);
    EXPECT_FALSE(missing.error().isEmpty());
}

// The child's file size limit stops the write part-way, as a full disk would.
int export_under_size_limit(const QString& path, const Profile& data, rlim_t limit) {
    // The limit is set in a child process so that it cannot affect the test process.
    const pid_t child = fork();
    if (child == 0) {
        // With SIGXFSZ ignored, a write past RLIMIT_FSIZE fails with an error instead of killing
        // the process.
        std::signal(SIGXFSZ, SIG_IGN);
        const rlimit size_limit{limit, limit};
        // Exit code 2 means the limit could not be set.
        if (setrlimit(RLIMIT_FSIZE, &size_limit) != 0) _exit(2);
        const std::optional<QString> error = write_exchange_file(path, QStringLiteral("A"), data);
        // 0 only when the write reported a non-empty error, 1 otherwise; _exit leaves the child
        // without running the test runner's exit handlers.
        _exit(error && !error->isEmpty() ? 0 : 1);
    }
    int status = 0;
    // -1 when fork or waitpid fails or the child did not exit normally, for example when a signal
    // killed it.
    if (child < 0 || waitpid(child, &status, 0) != child || !WIFEXITED(status)) return -1;
    return WEXITSTATUS(status);
}

TEST(WriteExchangeFile, AFailedWriteLeavesNoFileBehind) {
    LiveState live = sample_live();
    // A 900 by 900 picture in slot 8 makes the record large enough that the 64 KiB limit is
    // reached part-way through the write.
    live.custom_raw_images.set(8, test::pattern_image({900, 900}));
    live.custom_photos.set(8, test::pattern_image({900, 900}));
    const Profile data = record_from_live_state(live).value();
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("mine.trv"));
    EXPECT_EQ(export_under_size_limit(path, data, 64 * 1024), 0)
        << "the write must fail with an error text";
    // Neither a partial file nor any temporary remains.
    EXPECT_TRUE(entries(dir.path()).isEmpty());

    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("taken.trv")));
    // A returned error text means failure: writing onto an existing directory or into a directory
    // that does not exist fails, and neither leaves anything behind.
    EXPECT_TRUE(write_exchange_file(dir.filePath(QStringLiteral("taken.trv")), "A", data));
    EXPECT_TRUE(write_exchange_file(dir.filePath(QStringLiteral("no/such.trv")), "A", data));
    EXPECT_EQ(entries(dir.path()), QStringList{"taken.trv"});
    EXPECT_TRUE(entries(dir.filePath(QStringLiteral("taken.trv"))).isEmpty());
}

TEST(UnusedImportName, AppendsImportedThenANumberNeverReplacingAProfile) {
    ProfileTable table;
    const QString current = QStringLiteral("Default");
    // A name is free when the table lacks it and it is not the current name; otherwise "
    // (Imported)" is appended, then " (Imported 2)", " (Imported 3)" and so on until one is free.
    EXPECT_EQ(unused_import_name("Default", table, "Other"), "Default");
    // The current name counts as taken even before a write-back adds it to the table.
    EXPECT_EQ(unused_import_name("Default", table, current), "Default (Imported)");
    table.set("Default", default_profile());
    EXPECT_EQ(unused_import_name("Default", table, current), "Default (Imported)");
    table.set("Default (Imported)", default_profile());
    EXPECT_EQ(unused_import_name("Default", table, current), "Default (Imported 2)");
    table.set("Default (Imported 2)", default_profile());
    EXPECT_EQ(unused_import_name("Default", table, current), "Default (Imported 3)");
    // A name of spaces only is returned unchanged.
    EXPECT_EQ(unused_import_name("   ", table, current), "   ");
    EXPECT_EQ(unused_import_name("Pro", table, current), "Pro");
}

struct FileNameCase {
    const char* name;
    QString profile;
    QString proposed;
};

void PrintTo(const FileNameCase& c, std::ostream* os) { *os << c.name; }

class ProposedFileName : public testing::TestWithParam<FileNameCase> {};

TEST_P(ProposedFileName, NamesAFileInTheDialogsOwnFolder) {
    const FileNameCase& c = GetParam();
    const QString proposed = proposed_file_name(c.profile);
    // An empty expectation would skip the exact comparison and keep only the general rules below.
    if (!c.proposed.isEmpty()) {
        EXPECT_EQ(proposed, c.proposed);
    }
    EXPECT_TRUE(proposed.endsWith(".trv"));
    EXPECT_FALSE(proposed.contains('/') || proposed.contains('\\'));
    EXPECT_EQ(QFileInfo(proposed).fileName(), proposed);
    // long_accented ends at 97 two-byte characters plus .trv, 198 bytes; long_emoji ends at 48
    // four-byte characters plus .trv, 196 bytes.
    EXPECT_LE(proposed.toUtf8().size(), 200);
    // A surrogate pair cut in half would not survive the UTF-8 round trip, so equality shows the
    // cut fell between characters.
    EXPECT_EQ(QString::fromUtf8(proposed.toUtf8()), proposed) << "no split surrogate pair";
    QTemporaryDir dir;
    // The name must also be usable as a real file, creating exactly one entry of that name.
    ASSERT_EQ(write_exchange_file(dir.filePath(proposed), "A", default_profile()), std::nullopt);
    EXPECT_EQ(entries(dir.path()), QStringList{proposed});
}

// Path separators, reserved and control characters become underscores, a leading dot or a device
// name in any case (even with an extension) gets an underscore in front, trailing dots and spaces
// are dropped, and names left with nothing usable fall back to profile.trv; CONSOLE is no device
// name and stays.
INSTANTIATE_TEST_SUITE_P(
    Table, ProposedFileName,
    testing::Values(
        FileNameCase{"plain", "Default", "Default.trv"},
        FileNameCase{"dotted", "v1.2 Pro", "v1.2 Pro.trv"},
        FileNameCase{"parent_path", "../../etc/passwd", "_.._.._etc_passwd.trv"},
        FileNameCase{"absolute_path", "/tmp/x", "_tmp_x.trv"},
        FileNameCase{"windows_path", "C:\\Users\\x", "C__Users_x.trv"},
        FileNameCase{"reserved_characters", "a<b>c:d\"e|f?g*h", "a_b_c_d_e_f_g_h.trv"},
        FileNameCase{"control_characters", QString("line\nfeed\ttab") + QChar(0) + QChar(0x7f),
                     "line_feed_tab__.trv"},
        FileNameCase{"hidden", ".bashrc", "_.bashrc.trv"},
        FileNameCase{"dots_only", "..", "profile.trv"},
        FileNameCase{"spaces_only", "   ", "profile.trv"}, FileNameCase{"empty", "", "profile.trv"},
        FileNameCase{"trailing_dots_and_spaces", "Pro. . ", "Pro.trv"},
        FileNameCase{"device", "CON", "_CON.trv"},
        FileNameCase{"device_any_case_with_extension", "nul.backup", "_nul.backup.trv"},
        FileNameCase{"device_numbered", "Lpt1", "_Lpt1.trv"},
        FileNameCase{"not_a_device", "CONSOLE", "CONSOLE.trv"},
        FileNameCase{"accented", QString::fromUtf8("Pr\xC3\xA4zision"),
                     QString::fromUtf8("Pr\xC3\xA4zision.trv")},
        FileNameCase{"long_accented", QString(300, QChar(0xe9)), QString(97, QChar(0xe9)) + ".trv"},
        FileNameCase{"long_emoji", QString::fromUtf8("\xF0\x9F\x8E\xAF").repeated(100),
                     QString::fromUtf8("\xF0\x9F\x8E\xAF").repeated(48) + ".trv"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace trelvo
