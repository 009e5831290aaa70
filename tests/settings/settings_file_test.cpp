// trelvo_settings.json in a folder: the defaults when it is missing, writes on change only,
// files that cannot be read kept as a backup before they are first replaced (never before),
// refused values, and the change listeners.
#include "settings/settings_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <climits>

#include "settings_test_support.h"

namespace trelvo {
namespace {

class Folder : public testing::Test {
protected:
    // The temporary folder is declared before path, so it exists when path is built from it;
    // putting path first would build it from a folder not yet made.
    QTemporaryDir dir;
    QString path = dir.filePath(settings_file_name);
};

// Each setter returns std::nullopt on success. A value equal to the one held counts as success but
// is not a change, so with the file missing nothing may create it.
TEST_F(Folder, AMissingFileMeansTheDefaultsAndNothingIsWritten) {
    SettingsFile file = SettingsFile::load(dir.path());
    EXPECT_EQ(file.settings(), Settings{});
    EXPECT_EQ(file.load_report().file, SettingsLoadReport::missing);
    // A missing file is the normal first start, so it yields no message to show.
    EXPECT_EQ(file.load_report().message(), std::nullopt);
    EXPECT_EQ(file.path(), path);
    // Setting what already holds changes nothing.
    EXPECT_EQ(file.set_outline(false), std::nullopt);
    EXPECT_EQ(file.set_pause_key(std::nullopt), std::nullopt);
    EXPECT_EQ(file.set_centre_on({}), std::nullopt);
    EXPECT_EQ(file.set_offset({}), std::nullopt);
    EXPECT_EQ(file.set_all(Settings{}), std::nullopt);
    // An empty listing shows that none of the no-op setters created the settings file, a temporary
    // file or a backup.
    EXPECT_TRUE(test::entries(dir.path()).isEmpty());
    EXPECT_FALSE(file.unsaved());
}

// The first real change creates the file. Each later change rewrites the whole text, so what is on
// disk always equals settings_text of the full current settings.
TEST_F(Folder, AChangeWritesTheWholeFileAndReadsBack) {
    SettingsFile file = SettingsFile::load(dir.path());
    ASSERT_EQ(file.set_pause_key(QStringLiteral("enter")), std::nullopt);
    // Right after the first write only the settings file exists: no temporary or backup entry is
    // left in the folder.
    EXPECT_EQ(test::entries(dir.path()), QStringList{settings_file_name});
    ASSERT_EQ(file.set_hide_while_aiming(HideWhileAiming::hold), std::nullopt);
    ASSERT_EQ(file.set_centre_on(CentreOn::on_screen(QStringLiteral("DP-1"))), std::nullopt);
    ASSERT_EQ(file.set_visibility_key(QStringLiteral("f9")), std::nullopt);
    ASSERT_EQ(file.set_offset({-12, 40}), std::nullopt);
    EXPECT_FALSE(file.unsaved());
    // The second argument is empty because a missing file had no unknown members to keep.
    EXPECT_EQ(test::read_bytes(path), settings_text(file.settings(), {}));
    const SettingsFile again = SettingsFile::load(dir.path());
    EXPECT_EQ(again.load_report().file, SettingsLoadReport::read);
    EXPECT_EQ(again.load_report().message(), std::nullopt);
    EXPECT_EQ(again.settings(), file.settings());
    EXPECT_EQ(again.settings().pause_key, QStringLiteral("enter"));
    EXPECT_EQ(again.settings().centre_on.screen_name, QStringLiteral("DP-1"));
    EXPECT_EQ(again.settings().visibility_key, QStringLiteral("f9"));
    EXPECT_EQ(again.settings().offset, QPoint(-12, 40));
}

TEST_F(Folder, KeptMembersSurviveAChangeAndNoBackupIsMade) {
    const std::string text =
        "{\"future\": {\"b\": [1, 2e400]},\n \"outline\": true, \"other\": \"\\ud800\"}";
    ASSERT_TRUE(test::write_bytes(path, text));
    SettingsFile file = SettingsFile::load(dir.path());
    ASSERT_EQ(file.set_autostart(true), std::nullopt);
    const std::string written = test::read_bytes(path);
    // The expected substrings pin the layout. The first kept member is on its own line followed by
    // a comma. The last member, "other", ends its line with no comma.
    EXPECT_NE(written.find("\"future\": {\"b\": [1, 2e400]},\n"), std::string::npos) << written;
    EXPECT_NE(written.find("\"other\": \"\\ud800\"\n"), std::string::npos) << written;
    // The file was readable, so replacing it makes no backup.
    EXPECT_EQ(test::entries(dir.path()), QStringList{settings_file_name});
    const SettingsFile again = SettingsFile::load(dir.path());
    // The kept text is stable: written once and read again, it compares equal to what was first
    // loaded.
    EXPECT_EQ(again.unknown_members(), file.unknown_members());
    EXPECT_TRUE(again.settings().outline);
    EXPECT_TRUE(again.settings().autostart);
}

// Entries of "games" that are no rules are reported, and survive any change, that of the
// rules included.
TEST_F(Folder, GameEntriesThatAreNoRulesAreReportedAndKeptThroughChanges) {
    // The first rule carries an extra member, "since". The second entry is a bare string and not a
    // rule object. The third rule is plain.
    ASSERT_TRUE(test::write_bytes(
        path, R"({"games": [{"match": "r5apex.exe", "profile": "Apex", "since": 3}, )"
              R"("half a rule", {"match": "csgo_linux64", "profile": "CS"}]})"));
    SettingsFile file = SettingsFile::load(dir.path());
    // The rule with the extra member still counts; only the string is left unread, so two rules
    // remain.
    ASSERT_EQ(file.settings().games.size(), 2u);
    const std::optional<QString> message = file.load_report().message();
    ASSERT_TRUE(message.has_value());
    // Entries are counted from 1 in the message, so the string, second in the array, is "entry 2".
    EXPECT_TRUE(message->contains(QStringLiteral("entry 2"))) << message->toStdString();

    // An unrelated change first, to show that unread entries survive writes that do not touch the
    // rules.
    ASSERT_EQ(file.set_show_only_in_games(true), std::nullopt);
    std::vector<GameRule> rules = file.settings().games;
    // Removing the csgo rule and appending a new one changes both the count and the order of the
    // rules.
    rules.erase(rules.begin() + 1);
    rules.push_back({.match = QStringLiteral("new.exe"), .profile = QStringLiteral("Default")});
    ASSERT_EQ(file.set_games(rules), std::nullopt);

    const std::string written = test::read_bytes(path);
    // The surviving rule keeps its "since" member, the new rule follows it, and the unread string
    // is written after all the rules.
    EXPECT_NE(written.find(R"("games": [{"match": "r5apex.exe", "profile": "Apex", "since": 3}, )"
                           R"({"match": "new.exe", "profile": "Default"}, "half a rule"])"),
              std::string::npos)
        << written;
    const SettingsFile again = SettingsFile::load(dir.path());
    EXPECT_EQ(again.settings(), file.settings());
    EXPECT_TRUE(again.settings().show_only_in_games);
    // unread_games holds the raw JSON text of each unread entry, its quotes included.
    EXPECT_EQ(again.settings().unread_games, std::vector<std::string>{R"("half a rule")"});
}

TEST_F(Folder, MembersThatDidNotCountAreReportedAndThenWrittenWithTheirDefaults) {
    // "yes" is not a boolean and "esc" is refused as a pause key, as in the Refused table. The
    // JSON is well formed, so only these two members fail.
    ASSERT_TRUE(test::write_bytes(path, R"({"outline": "yes", "pause_key": "esc"})"));
    SettingsFile file = SettingsFile::load(dir.path());
    const std::optional<QString> message = file.load_report().message();
    ASSERT_TRUE(message.has_value());
    EXPECT_TRUE(message->contains(QStringLiteral("\"outline\""))) << message->toStdString();
    // The message names the member that did not count and also quotes the refused value.
    EXPECT_TRUE(message->contains(QStringLiteral("\"esc\""))) << message->toStdString();
    ASSERT_EQ(file.set_start_hidden(true), std::nullopt);
    const SettingsFile again = SettingsFile::load(dir.path());
    // The first change wrote defaults in place of both failed members, so a reload finds nothing
    // to report.
    EXPECT_TRUE(again.load_report().notes.empty());
    EXPECT_EQ(again.settings(), file.settings());
    // A file that read as a JSON object is replaced without a backup, even though some of its
    // values failed.
    EXPECT_EQ(test::entries(dir.path()), QStringList{settings_file_name});
}

TEST_F(Folder, TheProfilesFileIsNeverTouched) {
    const QString config = dir.filePath(QStringLiteral("trelvo_config.json"));
    const std::string config_text = R"({"current_profile": "Default", "profiles": {}})";
    // trelvo_config.json is a second file in the same folder. Its bytes must come through a backup
    // and two writes unchanged.
    ASSERT_TRUE(test::write_bytes(config, config_text));
    ASSERT_TRUE(test::write_bytes(path, "not json"));
    SettingsFile file = SettingsFile::load(dir.path());
    ASSERT_EQ(file.set_outline(true), std::nullopt);
    // An explicit save after the change also succeeds and makes no second backup: the listing
    // below shows a single .bak.
    ASSERT_EQ(file.save(), std::nullopt);
    EXPECT_EQ(test::read_bytes(config), config_text);
    EXPECT_EQ(test::entries(dir.path()),
              (QStringList{"trelvo_config.json", settings_file_name,
                           settings_file_name + QStringLiteral(".bak")}));
}

// name names the test and prints the case. set makes one change that must be refused and returns
// its error.
struct RefusedCase {
    const char* name;
    std::function<std::optional<QString>(SettingsFile&)> set;
};

// Without PrintTo, gtest would print the case's raw bytes in failure messages.
void PrintTo(const RefusedCase& c, std::ostream* os) { *os << c.name; }

class Refused : public testing::TestWithParam<RefusedCase> {};

TEST_P(Refused, LeavesTheSettingsAndTheFolderAsTheyWere) {
    QTemporaryDir dir;
    SettingsFile file = SettingsFile::load(dir.path());
    // A valid change first, so there is a file with known bytes to compare against after the
    // refusal.
    ASSERT_EQ(file.set_pause_key(QStringLiteral("t")), std::nullopt);
    const Settings before = file.settings();
    const std::string text = test::read_bytes(file.path());
    int heard = 0;
    // The listener counts calls. A refused change must reach no listener.
    file.add_listener([&](Setting, const Settings&) { ++heard; });
    const std::optional<QString> error = GetParam().set(file);
    ASSERT_TRUE(error.has_value());
    EXPECT_FALSE(error->isEmpty());
    // The settings, the file's bytes and the listener count must all stay as before: a refusal has
    // no partial effect.
    EXPECT_EQ(file.settings(), before);
    EXPECT_EQ(test::read_bytes(file.path()), text);
    EXPECT_EQ(heard, 0);
}

// outline alone would be a valid change. With the refused "esc" beside it, set_all must apply
// neither, and the comparison with the earlier settings checks that outline stayed false.
Settings changed_with_esc() {
    Settings settings;
    settings.outline = true;
    settings.pause_key = QStringLiteral("esc");
    return settings;
}

// The last lambda turns each case's name into the test-name suffix. gtest needs these to be unique
// and made of letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Table, Refused,
    testing::Values(
        RefusedCase{"esc_pause_key", [](SettingsFile& f) { return f.set_pause_key("esc"); }},
        RefusedCase{"unknown_pause_key", [](SettingsFile& f) { return f.set_pause_key("hyper"); }},
        RefusedCase{"empty_pause_key", [](SettingsFile& f) { return f.set_pause_key(""); }},
        RefusedCase{"esc_visibility_key",
                    [](SettingsFile& f) { return f.set_visibility_key("esc"); }},
        RefusedCase{"button_visibility_key",
                    [](SettingsFile& f) { return f.set_visibility_key("mouse5"); }},
        RefusedCase{"empty_screen_name",
                    [](SettingsFile& f) { return f.set_centre_on(CentreOn::on_screen("")); }},
        RefusedCase{"screen_name_too_long",
                    [](SettingsFile& f) {
                        // One character past max_screen_name_length.
                        return f.set_centre_on(
                            CentreOn::on_screen(QString(max_screen_name_length + 1, 'x')));
                    }},
        RefusedCase{
            "screen_named_primary",
            [](SettingsFile& f) { return f.set_centre_on(CentreOn::on_screen("primary")); }},
        RefusedCase{
            "screen_named_active_window",
            [](SettingsFile& f) { return f.set_centre_on(CentreOn::on_screen("active_window")); }},
        RefusedCase{
            "game_with_an_empty_match",
            [](SettingsFile& f) {
                // Only the second of the two rules is invalid. A single bad rule refuses the whole
                // list.
                return f.set_games({{.match = "a", .profile = "P"}, {.match = "", .profile = "P"}});
            }},
        RefusedCase{"game_with_an_empty_profile",
                    [](SettingsFile& f) { return f.set_games({{.match = "a", .profile = ""}}); }},
        RefusedCase{"offset_too_far_right",
                    [](SettingsFile& f) {
                        // One past max_offset on the positive x side.
                        return f.set_offset({max_offset + 1, 0});
                    }},
        RefusedCase{"offset_too_far_up",
                    [](SettingsFile& f) {
                        // One past the bound on the negative y side, so the bound is checked on
                        // both signs.
                        return f.set_offset({0, -max_offset - 1});
                    }},
        RefusedCase{"offset_at_the_lowest_int",
                    [](SettingsFile& f) {
                        // INT_MIN has no positive counterpart in int. Its refusal is pinned apart
                        // from the one-past cases.
                        return f.set_offset({INT_MIN, INT_MIN});
                    }},
        RefusedCase{"all_at_once_with_one_refused",
                    [](SettingsFile& f) { return f.set_all(changed_with_esc()); }}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(LongScreenName, TheLongestIsKeptAndReadBack) {
    QTemporaryDir dir;
    SettingsFile file = SettingsFile::load(dir.path());
    // The name is exactly max_screen_name_length QChars of é. Each é takes two bytes in UTF-8, so
    // the bound counts characters and not encoded bytes.
    const QString name(max_screen_name_length, QChar(0x00e9));
    ASSERT_EQ(file.set_centre_on(CentreOn::on_screen(name)), std::nullopt);
    EXPECT_EQ(SettingsFile::load(dir.path()).settings().centre_on, CentreOn::on_screen(name));
}

TEST(Listeners, HearEachChangeInOrderUntilRemoved) {
    QTemporaryDir dir;
    SettingsFile file = SettingsFile::load(dir.path());
    std::vector<std::pair<std::string, Settings>> heard;
    // add_listener returns the handle that remove_listener takes later.
    const auto first = file.add_listener([&](Setting setting, const Settings& now) {
        heard.emplace_back("first " + std::string(member_name(setting)), now);
    });
    file.add_listener([&](Setting setting, const Settings&) {
        heard.emplace_back("second " + std::string(member_name(setting)), Settings{});
    });
    ASSERT_EQ(file.set_outline(true), std::nullopt);
    // A second identical set is no change, so no listener hears it.
    ASSERT_EQ(file.set_outline(true), std::nullopt);  // no change, nothing heard
    Settings both = file.settings();
    both.autostart = true;
    both.hide_while_aiming = HideWhileAiming::toggle;
    // set_all changes two members. Each listener hears one call per changed member, not one for
    // the whole set.
    ASSERT_EQ(file.set_all(both), std::nullopt);
    file.remove_listener(first);
    ASSERT_EQ(file.set_outline(false), std::nullopt);

    std::vector<std::string> names;
    for (const auto& entry : heard) names.push_back(entry.first);
    // Listeners run in the order they were added. After remove_listener, only the second one hears
    // the last change.
    EXPECT_EQ(names,
              (std::vector<std::string>{"first outline", "second outline",
                                        "first hide_while_aiming", "second hide_while_aiming",
                                        "first autostart", "second autostart", "second outline"}));
    ASSERT_GE(heard.size(), 3u);
    // The settings passed to a listener are those after the change: outline is already true.
    EXPECT_TRUE(heard[0].second.outline);
    // During set_all, even the first call sees both members already changed, so all of them are
    // applied before any listener runs.
    EXPECT_EQ(heard[2].second, both);
}

TEST(Listeners, ReadTheFileAlreadyWritten) {
    QTemporaryDir dir;
    SettingsFile file = SettingsFile::load(dir.path());
    std::optional<Settings> on_disk;
    file.add_listener(
        [&](Setting, const Settings&) { on_disk = SettingsFile::load(dir.path()).settings(); });
    ASSERT_EQ(file.set_start_hidden(true), std::nullopt);
    ASSERT_TRUE(on_disk.has_value());
    EXPECT_TRUE(on_disk->start_hidden);
}

// Files that cannot be read as a JSON object, each made at the settings file's path. A regular
// file is copied to its backup; any other entry is moved there.
struct UnreadableCase {
    const char* name;
    // make creates the entry at the given path and returns whether that succeeded.
    std::function<bool(const QString& path)> make;
};

void PrintTo(const UnreadableCase& c, std::ostream* os) { *os << c.name; }

class Unreadable : public testing::TestWithParam<UnreadableCase> {
protected:
    QTemporaryDir dir;
    QString path = dir.filePath(settings_file_name);
    // Members are built in declaration order, so path and backup are derived from a folder that
    // already exists.
    QString backup = path + QStringLiteral(".bak");
};

// What is at path: a regular file's bytes, or the kind of entry.
std::string what_is_at(const QString& path) {
    const QFileInfo info(path);
    // QFileInfo::exists follows links and is false for a dangling one, so isSymLink is checked too
    // before reporting nothing.
    if (!info.exists() && !info.isSymLink()) return "nothing";
    // Links are reported before isDir and isFile, because those follow the link and would describe
    // its target.
    if (info.isSymLink()) return "link to " + info.symLinkTarget().toStdString();
    if (info.isDir()) return "folder of " + test::entries(path).join(',').toStdString();
    // Anything neither a folder nor a regular file, such as a FIFO, is reported as special.
    if (!info.isFile()) return "special";
    return "file: " + test::read_bytes(path);
}

TEST_P(Unreadable, IsLeftAloneUntilTheFirstChangeThenKeptOnce) {
    ASSERT_TRUE(GetParam().make(path));
    const std::string original = what_is_at(path);

    SettingsFile file = SettingsFile::load(dir.path());
    EXPECT_EQ(file.load_report().file, SettingsLoadReport::unreadable);
    EXPECT_FALSE(file.load_report().reason.isEmpty());
    const std::optional<QString> message = file.load_report().message();
    ASSERT_TRUE(message.has_value());
    EXPECT_TRUE(message->contains(settings_file_name));
    EXPECT_EQ(file.settings(), Settings{});
    // Nothing is kept from an unreadable file, so no unknown members are written back later.
    EXPECT_TRUE(file.unknown_members().empty());

    // Neither a value that holds already nor a refused one writes anything.
    EXPECT_EQ(file.set_outline(false), std::nullopt);
    // "esc" is refused, which here gives a non-empty error rather than std::nullopt.
    EXPECT_TRUE(file.set_pause_key(QStringLiteral("esc")).has_value());
    EXPECT_EQ(what_is_at(path), original);
    EXPECT_EQ(test::entries(dir.path()), QStringList{settings_file_name});
    // No backup path exists until the first real change.
    EXPECT_TRUE(file.backup_path().isEmpty());

    ASSERT_EQ(file.set_outline(true), std::nullopt);
    EXPECT_EQ(file.backup_path(), backup);
    // The backup holds the same entry that was at the path: the same bytes, the same folder
    // contents or the same link target.
    EXPECT_EQ(what_is_at(backup), original);
    EXPECT_EQ(test::read_bytes(path), settings_text(file.settings(), {}));

    // The backup is made once: later changes replace the program's own file.
    ASSERT_EQ(file.set_autostart(true), std::nullopt);
    // The second change replaces the program's own file, so the listing still shows exactly one
    // backup.
    EXPECT_EQ(test::entries(dir.path()),
              (QStringList{settings_file_name, settings_file_name + QStringLiteral(".bak")}));
    const SettingsFile again = SettingsFile::load(dir.path());
    EXPECT_EQ(again.load_report().file, SettingsLoadReport::read);
    EXPECT_EQ(again.settings(), file.settings());
}

TEST_P(Unreadable, TakesTheFirstFreeBackupName) {
    ASSERT_TRUE(test::write_bytes(path + QStringLiteral(".bak"), "older"));
    // A folder takes up .bak2 as surely as a file would. Any existing entry makes a name
    // unavailable.
    ASSERT_TRUE(QDir(dir.path()).mkdir(settings_file_name + QStringLiteral(".bak2")));
    ASSERT_TRUE(GetParam().make(path));
    const std::string original = what_is_at(path);
    SettingsFile file = SettingsFile::load(dir.path());
    ASSERT_EQ(file.set_hide_while_aiming(HideWhileAiming::hold), std::nullopt);
    // .bak and .bak2 are taken, so the backup goes to .bak3, and the older .bak keeps its bytes.
    EXPECT_EQ(file.backup_path(), path + QStringLiteral(".bak3"));
    EXPECT_EQ(what_is_at(path + QStringLiteral(".bak3")), original);
    EXPECT_EQ(test::read_bytes(path + QStringLiteral(".bak")), "older");
}

bool write(const QString& path, const std::string& bytes) { return test::write_bytes(path, bytes); }

// A FIFO outside the settings folder, in a folder of the test's own: a faulty write through
// a link replaces its target, which must never be a file of the system such as /dev/zero.
QString scratch_fifo() {
    // Both statics live for the whole process. The counter gives each call a new name, and the
    // folder is removed at exit.
    static QTemporaryDir scratch;
    static int count = 0;
    const QString fifo = scratch.filePath(QStringLiteral("fifo%1").arg(++count));
    // The result is an empty string when mkfifo fails.
    return mkfifo(QFile::encodeName(fifo).constData(), 0600) == 0 ? fifo : QString();
}

std::string oversize_object() {
    // A valid object, one byte past the bound.
    const std::string head = "{\"pad\": \"";
    // The head is 9 bytes and the tail 19, so the padding is bound + 1 − 28 bytes and the total is
    // exactly one byte over the bound.
    const std::string tail = "\", \"outline\": true}";
    return head +
           std::string(size_t(max_settings_file_bytes) + 1 - head.size() - tail.size(), 'p') + tail;
}

// The cases are truncated JSON; zero bytes; valid JSON that is an array or a string rather than an
// object; a byte, 0xfe, that never occurs in UTF-8; too many bytes; and entries that are not
// regular files.
INSTANTIATE_TEST_SUITE_P(
    Table, Unreadable,
    testing::Values(
        UnreadableCase{"malformed", [](const QString& p) { return write(p, "{\"outline\": tru"); }},
        UnreadableCase{"empty", [](const QString& p) { return write(p, ""); }},
        UnreadableCase{"not_an_object",
                       [](const QString& p) { return write(p, "[{\"outline\": true}]"); }},
        UnreadableCase{"a_string", [](const QString& p) { return write(p, "\"outline\""); }},
        UnreadableCase{"ill_formed_utf8",
                       [](const QString& p) { return write(p, "{\"centre_on\": \"\xfe\"}"); }},
        UnreadableCase{"oversize", [](const QString& p) { return write(p, oversize_object()); }},
        UnreadableCase{
            "fifo",
            [](const QString& p) { return mkfifo(QFile::encodeName(p).constData(), 0600) == 0; }},
        UnreadableCase{"folder",
                       [](const QString& p) {
                           // The folder is not empty, so moving it aside must keep the file
                           // inside, which what_is_at then lists.
                           return QDir().mkdir(p) && write(p + QStringLiteral("/inside"), "x");
                       }},
        UnreadableCase{"link_to_a_fifo",
                       [](const QString& p) { return QFile::link(scratch_fifo(), p); }}),
    [](const auto& info) { return std::string(info.param.name); });

// The bound is on the bytes: the largest file allowed still counts.
TEST_F(Folder, AFileAtTheBoundIsRead) {
    std::string text = oversize_object();
    // Index 9 is the first padding 'p', right after the 9-byte head. Removing it leaves a valid
    // object of exactly the bound.
    text.erase(9, 1);
    ASSERT_EQ(qint64(text.size()), max_settings_file_bytes);
    ASSERT_TRUE(test::write_bytes(path, text));
    const SettingsFile file = SettingsFile::load(dir.path());
    EXPECT_EQ(file.load_report().file, SettingsLoadReport::read);
    EXPECT_TRUE(file.settings().outline);
    // The one unknown member is "pad".
    ASSERT_EQ(file.unknown_members().size(), 1u);
}

// A FIFO without a writer must not hold up the start: loaded in a child under an alarm.
TEST_F(Folder, AFifoIsNotWaitedFor) {
    ASSERT_EQ(mkfifo(QFile::encodeName(path).constData(), 0600), 0);
    const pid_t child = fork();
    // A read-only open of a FIFO with no writer can block. If load did so, the alarm's SIGALRM
    // would end the child and the parent would see it stopped by a signal.
    if (child == 0) {
        alarm(10);
        const SettingsFile file = SettingsFile::load(dir.path());
        // _exit ends the child without running exit handlers inherited from the test process.
        _exit(file.load_report().file == SettingsLoadReport::unreadable ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status)) << "the child was stopped by signal " << WTERMSIG(status);
    EXPECT_EQ(WEXITSTATUS(status), 0);
}

}  // namespace
}  // namespace trelvo

namespace trelvo {
namespace {

// A settings file that is a link, planted or not: a change replaces the link with a file of
// the program's own and never writes to, reads for a backup, or copies what it points to.
struct LinkCase {
    const char* name;
    // An empty string makes no target, so the link dangles.
    std::string target_bytes;  // none: the link dangles
    bool target_read_only;
};

void PrintTo(const LinkCase& c, std::ostream* os) { *os << c.name; }

class LinkedSettings : public testing::TestWithParam<LinkCase> {};

TEST_P(LinkedSettings, AChangeReplacesTheLinkAndLeavesItsTargetAlone) {
    const LinkCase& c = GetParam();
    // The target lives in a second folder, so its listing shows whether anything was written next
    // to it.
    QTemporaryDir dir, elsewhere;
    const QString path = dir.filePath(settings_file_name);
    const QString target = elsewhere.filePath(QStringLiteral("players_own_file"));
    const bool dangles = c.target_bytes.empty();
    if (!dangles) {
        ASSERT_TRUE(test::write_bytes(target, c.target_bytes));
        if (c.target_read_only) {
            // Mode 0400 lets only the owner read the target, and no one write it.
            ASSERT_EQ(::chmod(QFile::encodeName(target).constData(), 0400), 0);
        }
    }
    // QFile::link makes a symbolic link at path pointing to target.
    ASSERT_TRUE(QFile::link(target, path));

    SettingsFile file = SettingsFile::load(dir.path());
    ASSERT_EQ(file.set_outline(true), std::nullopt);

    const QFileInfo now(path);
    // After the change the path is a regular file, so the link itself was replaced and nothing was
    // written through it.
    EXPECT_FALSE(now.isSymLink());
    EXPECT_TRUE(now.isFile());
    EXPECT_EQ(test::read_bytes(path), settings_text(file.settings(), file.unknown_members()));
    if (dangles) {
        // Writing through a dangling link would create its target; the target must still be
        // missing.
        EXPECT_FALSE(QFileInfo::exists(target));
    } else {
        EXPECT_EQ(test::read_bytes(target), c.target_bytes);
    }
    // A link kept as the backup is the link itself: no copy of the target's bytes anywhere.
    for (const QString& name : test::entries(dir.path())) {
        const QString entry = dir.filePath(name);
        if (name == settings_file_name) continue;
        EXPECT_TRUE(QFileInfo(entry).isSymLink()) << name.toStdString();
        EXPECT_EQ(QFileInfo(entry).symLinkTarget(), target);
    }
    // The target's folder holds the target or nothing: no backup or temporary file landed there.
    EXPECT_EQ(test::entries(elsewhere.path()),
              dangles ? QStringList{} : QStringList{QStringLiteral("players_own_file")});
}

INSTANTIATE_TEST_SUITE_P(
    Table, LinkedSettings,
    testing::Values(LinkCase{"to_a_settings_file_of_the_players", "{\"autostart\": true}", false},
                    LinkCase{"to_another_file_of_the_players", "root:x:0:0:root:/root:/bin/sh\n",
                             false},
                    LinkCase{"to_a_file_the_player_cannot_write", "private text\n", true},
                    LinkCase{"dangling", "", false}),
    [](const auto& info) { return std::string(info.param.name); });

std::string e_acute(size_t count) {
    std::string text;
    // Each é is the two UTF-8 bytes C3 A9, so count é take 2 × count bytes.
    text.reserve(2 * count);
    for (size_t i = 0; i < count; ++i) text += "\xc3\xa9";
    return text;
}

// What was read is written back within the bound, and reads again the same.
TEST_F(Folder, ANameOf400000NonAsciiCharactersIsWrittenAsReadAndReadsBack) {
    const std::string original =
        "{\"" + e_acute(400000) + "\": [1, 2, 3, 4, 5, 6, 7, 8, 9, 10], \"pad\": 1}";
    ASSERT_TRUE(test::write_bytes(path, original));
    ASSERT_GT(original.size(), 800000u);
    SettingsFile file = SettingsFile::load(dir.path());
    ASSERT_EQ(file.load_report().file, SettingsLoadReport::read);
    ASSERT_EQ(file.set_outline(true), std::nullopt);

    const qint64 size = QFileInfo(path).size();
    EXPECT_LE(size, max_settings_file_bytes);
    EXPECT_LT(size, qint64(original.size()) + 300);
    const SettingsFile again = SettingsFile::load(dir.path());
    EXPECT_EQ(again.load_report().file, SettingsLoadReport::read);
    EXPECT_TRUE(again.settings().outline);
    EXPECT_EQ(again.unknown_members(), file.unknown_members());
    EXPECT_EQ(test::entries(dir.path()), QStringList{settings_file_name});
}

// Members so small that one a line doubles them: the file the program would write is over
// the bound, so the change holds for the run, is reported, and the old file stays.
TEST_F(Folder, KeptMembersThatWouldWriteAFileOverTheBoundKeepTheOldFile) {
    std::string original = "{";
    while (original.size() + 12 < size_t(max_settings_file_bytes)) original += "\"a\":1,";
    original += "\"b\":1}";
    ASSERT_LE(qint64(original.size()), max_settings_file_bytes);
    ASSERT_TRUE(test::write_bytes(path, original));
    SettingsFile file = SettingsFile::load(dir.path());
    ASSERT_EQ(file.load_report().file, SettingsLoadReport::read);

    // Written one member a line, these members would take more than the bound, so the write is
    // refused with an error naming the file.
    const std::optional<QString> error = file.set_outline(true);
    ASSERT_TRUE(error.has_value());
    EXPECT_TRUE(error->contains(settings_file_name)) << error->toStdString();
    EXPECT_TRUE(file.settings().outline);
    // The new value holds in memory and unsaved reports it, while the old bytes stay on disk and
    // no backup is made.
    EXPECT_TRUE(file.unsaved());
    EXPECT_EQ(test::read_bytes(path), original);
    EXPECT_EQ(test::entries(dir.path()), QStringList{settings_file_name});
}

// A file of 1 GiB (sparse, so the test costs no disk) is moved aside, not copied: the backup
// is the very file, and no second gigabyte is written.
TEST_F(Folder, AFileOverTheBoundIsMovedAsideNotCopied) {
    {
        QFile big(path);
        ASSERT_TRUE(big.open(QIODevice::WriteOnly));
        // 1 << 30 is 1 GiB. resize extends the empty file without writing data, so it stays
        // sparse.
        ASSERT_TRUE(big.resize(qint64(1) << 30));
    }
    struct stat before {};
    // The inode is recorded now, to compare with the backup's later.
    ASSERT_EQ(::stat(QFile::encodeName(path).constData(), &before), 0);
    SettingsFile file = SettingsFile::load(dir.path());
    ASSERT_EQ(file.load_report().file, SettingsLoadReport::unreadable);
    ASSERT_EQ(file.set_outline(true), std::nullopt);

    struct stat backup {};
    ASSERT_EQ(::stat(QFile::encodeName(file.backup_path()).constData(), &backup), 0);
    // The same inode and size show the file was renamed to the backup, not copied.
    EXPECT_EQ(backup.st_ino, before.st_ino);
    EXPECT_EQ(backup.st_size, before.st_size);
    EXPECT_EQ(test::read_bytes(path), settings_text(file.settings(), {}));
}

TEST_F(Folder, AByteOrderMarkIsReadAndNotWrittenBack) {
    // EF BB BF is the UTF-8 byte order mark, placed before the object.
    ASSERT_TRUE(test::write_bytes(path, "\xef\xbb\xbf{\"outline\": true, \"kept\": 1}"));
    SettingsFile file = SettingsFile::load(dir.path());
    EXPECT_EQ(file.load_report().file, SettingsLoadReport::read);
    EXPECT_TRUE(file.settings().outline);
    ASSERT_EQ(file.set_autostart(true), std::nullopt);
    const std::string written = test::read_bytes(path);
    // The rewritten file starts at '{', so the mark is not written back.
    EXPECT_EQ(written.front(), '{');
    EXPECT_TRUE(SettingsFile::load(dir.path()).settings().autostart);
    // The file read as an object, so it was replaced without a backup.
    EXPECT_EQ(test::entries(dir.path()), QStringList{settings_file_name});
}

}  // namespace
}  // namespace trelvo
