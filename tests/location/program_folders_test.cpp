/*
 * Tests how the program chooses where to keep its data and where to read its resources.
 * program_folders runs with a fake file set, environment and writability probe, so no real disk
 * layout is needed. Table cases cover the installed, own-folder and loose layouts, XDG_CONFIG_HOME
 * handling, and the move to a per-user folder when the executable's folder takes no files. Other
 * tests use real temporary folders to check make_private_folder's modes and error messages, and
 * the folder-access rule, both as a pure table through unsafe_folder_reason and on disk through
 * files_folder_refusal. The last tests reach a folder whose native name is not UTF-8 through
 * folder_from_native.
 */
#include "location/program_folders.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QSet>
#include <QTemporaryDir>

namespace trelvo::test {
namespace {

// One layout on disk and one environment, and where the program must then keep its files.
struct FolderCase {
    // Also serves as the gtest parameter name, so it must be unique and use only letters, digits
    // and underscores.
    const char* name;
    // Passed to program_folders as written; one case gives an unclean path with ".." and a
    // trailing slash and expects the cleaned folder back.
    const char* exe_dir;
    std::vector<const char*> files;                        // regular files that exist
    std::vector<std::pair<const char*, const char*>> env;  // variables that are set
    Layout layout;
    // Compared as an exact string, so a trailing slash or an uncleaned segment fails the case.
    const char* data_dir;
    // For the loose layout this is the working folder passed in, cwd.
    const char* resource_dir;
    bool noted;  // whether the program must say that data_dir is a fallback
};

// gtest finds this overload by argument-dependent lookup, so failure messages print the case name
// instead of the struct's raw bytes.
void PrintTo(const FolderCase& c, std::ostream* os) { *os << c.name; }

// The program's icon in share/trelvo-crosshair is what marks an installation here; another file
// there, or the icon in a differently named share folder, gives Layout::loose.
constexpr const char* installed_icon = "/usr/share/trelvo-crosshair/logo.ico";
// The working folder handed to every call; loose layouts expect it as resource_dir.
constexpr const char* cwd = "/home/ann/Downloads";

// By these cases, data_dir falls back to exe_dir with a note when HOME is missing or relative.
// XDG_CONFIG_HOME is used only when it is absolute: an empty value, a relative one, or one that
// starts with ":/" is passed over for HOME/.config. A trailing slash is dropped before "trelvo" is
// appended. A resources folder beside the executable wins over a share folder beside it.
const FolderCase folder_cases[] = {
    {"installed_uses_home_config_by_default",
     "/usr/bin",
     {installed_icon},
     {{"HOME", "/home/ann"}},
     Layout::installed,
     "/home/ann/.config/trelvo",
     "/usr/share/trelvo-crosshair",
     false},
    {"installed_follows_xdg_config_home",
     "/usr/bin",
     {installed_icon},
     {{"HOME", "/home/ann"}, {"XDG_CONFIG_HOME", "/data/ann/cfg"}},
     Layout::installed,
     "/data/ann/cfg/trelvo",
     "/usr/share/trelvo-crosshair",
     false},
    {"installed_xdg_config_home_with_trailing_slash",
     "/usr/bin",
     {installed_icon},
     {{"HOME", "/home/ann"}, {"XDG_CONFIG_HOME", "/data/cfg/"}},
     Layout::installed,
     "/data/cfg/trelvo",
     "/usr/share/trelvo-crosshair",
     false},
    {"installed_ignores_an_empty_xdg_config_home",
     "/usr/bin",
     {installed_icon},
     {{"HOME", "/home/ann"}, {"XDG_CONFIG_HOME", ""}},
     Layout::installed,
     "/home/ann/.config/trelvo",
     "/usr/share/trelvo-crosshair",
     false},
    {"installed_ignores_a_relative_xdg_config_home",
     "/usr/bin",
     {installed_icon},
     {{"HOME", "/home/ann"}, {"XDG_CONFIG_HOME", "cfg"}},
     Layout::installed,
     "/home/ann/.config/trelvo",
     "/usr/share/trelvo-crosshair",
     false},
    {"installed_ignores_a_qt_resource_path",
     "/usr/bin",
     {installed_icon},
     {{"HOME", "/home/ann"}, {"XDG_CONFIG_HOME", ":/cfg"}},
     Layout::installed,
     "/home/ann/.config/trelvo",
     "/usr/share/trelvo-crosshair",
     false},
    {"installed_needs_no_home_with_xdg_config_home",
     "/usr/bin",
     {installed_icon},
     {{"XDG_CONFIG_HOME", "/cfg"}},
     Layout::installed,
     "/cfg/trelvo",
     "/usr/share/trelvo-crosshair",
     false},
    {"installed_under_usr_local",
     "/usr/local/bin",
     {"/usr/local/share/trelvo-crosshair/logo.ico"},
     {{"HOME", "/home/ann"}},
     Layout::installed,
     "/home/ann/.config/trelvo",
     "/usr/local/share/trelvo-crosshair",
     false},
    {"installed_without_a_home_falls_back_with_a_note",
     "/usr/bin",
     {installed_icon},
     {},
     Layout::installed,
     "/usr/bin",
     "/usr/share/trelvo-crosshair",
     true},
    {"installed_with_a_relative_home_falls_back_with_a_note",
     "/usr/bin",
     {installed_icon},
     {{"HOME", "ann"}, {"XDG_CONFIG_HOME", "cfg"}},
     Layout::installed,
     "/usr/bin",
     "/usr/share/trelvo-crosshair",
     true},
    {"own_folder_keeps_everything_beside_the_executable",
     "/home/ann/games/trelvo",
     {"/home/ann/games/trelvo/resources/logo.ico"},
     {{"HOME", "/home/ann"}, {"XDG_CONFIG_HOME", "/home/ann/cfg"}},
     Layout::own_folder,
     "/home/ann/games/trelvo",
     "/home/ann/games/trelvo/resources",
     false},
    {"own_folder_wins_over_a_share_folder_beside_it",
     "/opt/t/bin",
     {"/opt/t/bin/resources/logo.ico", "/opt/t/share/trelvo-crosshair/logo.ico"},
     {{"HOME", "/home/ann"}},
     Layout::own_folder,
     "/opt/t/bin",
     "/opt/t/bin/resources",
     false},
    {"own_folder_from_an_unclean_path",
     "/opt/t/bin/../bin/",
     {"/opt/t/bin/resources/logo.ico"},
     {{"HOME", "/home/ann"}},
     Layout::own_folder,
     "/opt/t/bin",
     "/opt/t/bin/resources",
     false},
    {"loose_executable_keeps_files_beside_itself",
     "/home/ann/bin",
     {},
     {{"HOME", "/home/ann"}},
     Layout::loose,
     "/home/ann/bin",
     cwd,
     false},
    {"a_share_folder_without_the_icon_is_not_an_installation",
     "/usr/bin",
     {"/usr/share/trelvo-crosshair/other.png", "/usr/bin/resources/other.png"},
     {{"HOME", "/home/ann"}},
     Layout::loose,
     "/usr/bin",
     cwd,
     false},
    {"another_programs_share_folder_is_not_an_installation",
     "/usr/bin",
     {"/usr/share/trelvo/logo.ico", "/usr/share/logo.ico"},
     {{"HOME", "/home/ann"}},
     Layout::loose,
     "/usr/bin",
     cwd,
     false},
};

class Folders : public testing::TestWithParam<FolderCase> {};

TEST_P(Folders, FollowTheLayoutOnDisk) {
    const FolderCase& c = GetParam();
    QSet<QString> files;
    // is_file answers only from this set, so no case depends on the real disk.
    for (const char* f : c.files) files.insert(QString::fromUtf8(f));
    // QMap::value returns an empty QString for an unset name, so program_folders cannot tell an
    // unset variable from one set to "".
    QMap<QString, QString> env;
    for (const auto& [name, value] : c.env)
        env.insert(QString::fromUtf8(name), QString::fromUtf8(value));

    // Members not named here keep the defaults of the input type; the UnwritableFolder test sets
    // them.
    const ProgramFolders got = program_folders({
        .exe_dir = QString::fromUtf8(c.exe_dir),
        .working_dir = QString::fromUtf8(cwd),
        .env = [&](const QString& name) { return env.value(name); },
        .is_file = [&](const QString& path) { return files.contains(path); },
    });
    EXPECT_EQ(got.layout, c.layout);
    EXPECT_EQ(got.data_dir.toStdString(), c.data_dir);
    EXPECT_EQ(got.resource_dir.toStdString(), c.resource_dir);
    // Only the presence of a note is checked, not its wording; the note is streamed on failure to
    // show what was said.
    EXPECT_EQ(!got.note.isEmpty(), c.noted) << got.note.toStdString();
}

// The generator reuses each case's name, which gtest requires to be unique and made of letters,
// digits and underscores.
INSTANTIATE_TEST_SUITE_P(Layouts, Folders, testing::ValuesIn(folder_cases),
                         [](const testing::TestParamInfo<FolderCase>& info) {
                             return std::string(info.param.name);
                         });

// Read, write and search for the owner alone, the 0700 mode.
QFileDevice::Permissions owner_only() {
    return QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner;
}

// Qt reports the owner's bits twice (as owner and as user); only the mode matters here.
QFileDevice::Permissions mode_of(const QString& path) {
    const QFileDevice::Permissions all = QFileInfo(path).permissions();
    // With the User bits cleared, a 0700 folder compares equal to owner_only() whatever Qt reports
    // for the current user.
    return all & ~(QFileDevice::ReadUser | QFileDevice::WriteUser | QFileDevice::ExeUser);
}

// A success is reported as nullopt. Both missing levels, .config and trelvo, must come out 0700,
// and the already existing root must keep its 0755.
TEST(PrivateFolder, MakesEveryMissingFolderForItsOwnerAlone) {
    QTemporaryDir root;
    ASSERT_TRUE(root.isValid());
    // The root gets a known mode first, so the last check compares against it and not against
    // whatever QTemporaryDir chose.
    QFile::setPermissions(root.path(),
                          owner_only() | QFileDevice::ReadOther | QFileDevice::ExeOther);
    const QString config = root.filePath(".config");
    const QString target = config + "/trelvo";

    EXPECT_EQ(make_private_folder(target), std::nullopt);
    EXPECT_TRUE(QFileInfo(target).isDir());
    EXPECT_EQ(mode_of(config), owner_only());
    EXPECT_EQ(mode_of(target), owner_only());
    // An existing folder keeps the permissions it was given.
    EXPECT_EQ(mode_of(root.path()), owner_only() | QFileDevice::ReadOther | QFileDevice::ExeOther);
}

// The folder starts at 0755 and holds a file. make_private_folder must succeed without tightening
// the mode or removing the file.
TEST(PrivateFolder, LeavesAnExistingFolderAsItIs) {
    QTemporaryDir root;
    ASSERT_TRUE(root.isValid());
    const QString target = root.filePath("trelvo");
    ASSERT_TRUE(QDir().mkdir(target));
    const auto open = owner_only() | QFileDevice::ReadGroup | QFileDevice::ExeGroup |
                      QFileDevice::ReadOther | QFileDevice::ExeOther;
    ASSERT_TRUE(QFile::setPermissions(target, open));
    QFile kept(target + "/trelvo_config.json");
    ASSERT_TRUE(kept.open(QIODevice::WriteOnly));
    kept.close();

    EXPECT_EQ(make_private_folder(target), std::nullopt);
    EXPECT_EQ(mode_of(target), open);
    EXPECT_TRUE(QFileInfo::exists(kept.fileName()));
}

// A file where a folder should be: what the player is told names the path that failed.
struct BlockedCase {
    const char* name;
    const char* file;    // made as a regular file, relative to the scratch folder
    const char* target;  // the folder asked for, relative to it
    const char* named;   // the path the reason must name, relative to it
};

void PrintTo(const BlockedCase& c, std::ostream* os) { *os << c.name; }

// When a grandparent is the file, the reason must name home/.config, the first folder that could
// not be made, not the deeper target.
const BlockedCase blocked_cases[] = {
    {"the_folder_itself_is_a_file", ".config/trelvo", ".config/trelvo", ".config/trelvo"},
    {"a_parent_is_a_file", ".config", ".config/trelvo", ".config/trelvo"},
    {"a_grandparent_is_a_file", "home", "home/.config/trelvo", "home/.config"},
};

class BlockedFolder : public testing::TestWithParam<BlockedCase> {};

TEST_P(BlockedFolder, IsReportedWithThePath) {
    const BlockedCase& c = GetParam();
    QTemporaryDir root;
    ASSERT_TRUE(root.isValid());
    const QString file = root.filePath(c.file);
    // Creates the file's parent folders so the blocking file can be written; for a top-level file
    // the parent is the scratch folder itself.
    ASSERT_TRUE(QDir().mkpath(QFileInfo(file).path()));
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.close();

    const std::optional<QString> why = make_private_folder(root.filePath(c.target));
    ASSERT_TRUE(why.has_value());
    // The reason must hold the absolute path of the folder that failed, not only the target asked
    // for.
    EXPECT_TRUE(why->contains(root.filePath(c.named))) << why->toStdString();
    // Making the folder must not remove or replace the file in its way.
    EXPECT_TRUE(QFileInfo(file).isFile()) << "the file in the way was touched";
}

INSTANTIATE_TEST_SUITE_P(Blocked, BlockedFolder, testing::ValuesIn(blocked_cases),
                         [](const testing::TestParamInfo<BlockedCase>& info) {
                             return std::string(info.param.name);
                         });

// Who may write in the files' folder, as ssh judges its own.
struct AccessCase {
    const char* name;
    FolderAccess folder;
    UserIds user;
    bool refused;
};

void PrintTo(const AccessCase& c, std::ostream* os) { *os << c.name; }

// The user every case but the last judges from; the last case uses {0, 0} for root.
constexpr UserIds ann{1000, 1000};

// By these cases the refusals are: a folder whose owner is not the user (including root's folder
// for an ordinary user), any write bit for others (0777, 0702, and 01777 despite the sticky bit),
// and group write when the group differs from the user's group (100 against 1000). Group write is
// accepted when the group is the user's own, setgid changes nothing, and a foreign group that may
// only read is accepted.
const AccessCase access_cases[] = {
    {"own_and_private", {1000, 1000, 0700}, ann, false},
    {"own_and_readable_by_all", {1000, 1000, 0755}, ann, false},
    {"own_group_of_the_users_own_writable", {1000, 1000, 0775}, ann, false},
    {"own_group_of_the_users_own_writable_with_setgid", {1000, 1000, 02775}, ann, false},
    {"own_but_a_shared_group_may_write", {1000, 100, 0775}, ann, true},
    {"own_a_shared_group_that_may_only_read", {1000, 100, 0755}, ann, false},
    {"own_but_everyone_may_write", {1000, 1000, 0777}, ann, true},
    {"own_everyone_may_write_even_with_the_sticky_bit", {1000, 1000, 01777}, ann, true},
    {"own_only_others_may_write", {1000, 1000, 0702}, ann, true},
    {"another_users_private_folder", {1001, 1000, 0700}, ann, true},
    {"another_users_world_writable_folder", {1001, 1001, 0777}, ann, true},
    {"roots_folder_for_a_user", {0, 0, 0755}, ann, true},
    {"roots_folder_for_root", {0, 0, 0700}, {0, 0}, false},
};

class FolderAccessRule : public testing::TestWithParam<AccessCase> {};

TEST_P(FolderAccessRule, RefusesWhatOthersMayWriteIn) {
    const AccessCase& c = GetParam();
    // The path is only carried into the message; the decision rests on owner, group, mode and
    // user.
    const std::optional<QString> why =
        unsafe_folder_reason(c.folder, c.user, QStringLiteral("/home/ann/.config/trelvo"));
    EXPECT_EQ(why.has_value(), c.refused) << (why ? why->toStdString() : "");
    if (why) {
        EXPECT_TRUE(why->contains("/home/ann/.config/trelvo")) << why->toStdString();
        // Every refusal must name the folder and say the files are "not saved".
        EXPECT_TRUE(why->contains("not saved")) << why->toStdString();
    }
}

INSTANTIATE_TEST_SUITE_P(Table, FolderAccessRule, testing::ValuesIn(access_cases),
                         [](const testing::TestParamInfo<AccessCase>& info) {
                             return std::string(info.param.name);
                         });

// The same rule on real folders. The tests run as root here: another owner is an unused uid.
struct RealFolderCase {
    const char* name;
    // Applied with chmod after the folder is made, because chmod ignores the umask, which could
    // strip bits such as others' write from 0777.
    mode_t mode;
    // Needs root to chown; without it the case fails instead of being skipped.
    bool other_owner;
    // When set, the folder is judged through a symbolic link to it, and the expected result is the
    // same as for the folder itself.
    bool through_link;
    bool refused;
};

void PrintTo(const RealFolderCase& c, std::ostream* os) { *os << c.name; }

class RealFolder : public testing::TestWithParam<RealFolderCase> {};

TEST_P(RealFolder, IsJudgedByItsOwnerAndMode) {
    const RealFolderCase& c = GetParam();
    QTemporaryDir root;
    ASSERT_TRUE(root.isValid());
    const QString folder = root.filePath("shared");
    ASSERT_TRUE(QDir().mkdir(folder));
    const QByteArray native = QFile::encodeName(folder);
    ASSERT_EQ(::chmod(native.constData(), c.mode), 0);
    if (c.other_owner) {
        // As root, 54321 is taken as the unused id; otherwise the id one above the process's own.
        const uid_t unused = ::geteuid() == 0 ? 54321 : ::geteuid() + 1;
        // GTEST_FAIL records the failure and returns from the test, so the rest of the case is not
        // run.
        if (::chown(native.constData(), unused, unused) != 0)
            GTEST_FAIL() << "cannot give the folder another owner (run as root)";
    }
    QString dir = folder;
    if (c.through_link) {
        dir = root.filePath("trelvo");
        // QFile::link makes a symbolic link named trelvo that points at the real folder.
        ASSERT_TRUE(QFile::link(folder, dir));
    }
    // The same string serves as the path and as the name shown; the NamedFolder test passes them
    // apart.
    const std::optional<QString> why = files_folder_refusal(dir, dir);
    EXPECT_EQ(why.has_value(), c.refused) << (why ? why->toStdString() : "");
}

// The link cases show that the link is followed: a link to another owner's world-writable folder
// is refused, and a link to a private one is accepted.
INSTANTIATE_TEST_SUITE_P(
    Table, RealFolder,
    testing::Values(RealFolderCase{"private", 0700, false, false, false},
                    RealFolderCase{"readable_by_all", 0755, false, false, false},
                    RealFolderCase{"world_writable", 0777, false, false, true},
                    RealFolderCase{"another_owners", 0700, true, false, true},
                    RealFolderCase{"link_to_another_owners_world_writable", 0777, true, true, true},
                    RealFolderCase{"link_to_a_private_one", 0700, false, true, false}),
    [](const auto& info) { return std::string(info.param.name); });

// A copy in a folder that takes no files (Program Files, a guarded folder) and the per-user
// folder the system offers.
struct UnwritableCase {
    const char* name;
    const char* exe_dir;
    std::vector<const char*> files;  // regular files that exist
    // The answer the fake takes_files probe gives for the executable's folder.
    bool exe_dir_takes_files;
    // Passed to program_folders as per_user_dir; the empty string marks that the system offers no
    // such folder.
    const char* per_user_dir;  // empty: the system has none
    // The fake exists probe is true only for per_user_dir itself; files inside it are reported
    // through is_file.
    bool per_user_exists;
    const char* data_dir;
    // Files expected to be copied from the executable's folder, in this order.
    std::vector<const char*> carried;
    bool announce;
};

void PrintTo(const UnwritableCase& c, std::ostream* os) { *os << c.name; }

// The icon under resources beside the executable marks the own-folder layout in these cases.
constexpr const char* zip_icon = "C:/Program Files/Trelvo/resources/logo.ico";
constexpr const char* zip_dir = "C:/Program Files/Trelvo";
constexpr const char* local = "C:/Users/ann/AppData/Local/Trelvo Crosshair";

// By these cases, a folder that takes files stays put. One that does not moves to the per-user
// folder and carries trelvo_config.json and trelvo_settings.json when they are found beside the
// executable. announce is true only when the per-user folder did not exist yet. On later starts
// only the files still missing there are carried: settings are carried, config is not, because a
// copy exists. An empty per_user_dir keeps exe_dir, and the installed layout keeps its config
// folder.
const UnwritableCase unwritable_cases[] = {
    {"writable_folder_stays", zip_dir, {zip_icon}, true, local, false, zip_dir, {}, false},
    {"first_start_moves_and_carries_the_profiles",
     zip_dir,
     {zip_icon, "C:/Program Files/Trelvo/trelvo_config.json"},
     false,
     local,
     false,
     local,
     {"C:/Program Files/Trelvo/trelvo_config.json"},
     true},
    {"settings_go_along_too",
     zip_dir,
     {zip_icon, "C:/Program Files/Trelvo/trelvo_config.json",
      "C:/Program Files/Trelvo/trelvo_settings.json"},
     false,
     local,
     false,
     local,
     {"C:/Program Files/Trelvo/trelvo_config.json", "C:/Program Files/Trelvo/trelvo_settings.json"},
     true},
    {"nothing_to_carry", zip_dir, {zip_icon}, false, local, false, local, {}, true},
    {"later_starts_keep_the_per_user_copy_and_say_nothing",
     zip_dir,
     {zip_icon, "C:/Program Files/Trelvo/trelvo_config.json",
      "C:/Users/ann/AppData/Local/Trelvo Crosshair/trelvo_config.json"},
     false,
     local,
     true,
     local,
     {},
     false},
    {"a_later_start_carries_what_is_missing_there",
     zip_dir,
     {zip_icon, "C:/Program Files/Trelvo/trelvo_settings.json",
      "C:/Users/ann/AppData/Local/Trelvo Crosshair/trelvo_config.json"},
     false,
     local,
     true,
     local,
     {"C:/Program Files/Trelvo/trelvo_settings.json"},
     false},
    {"the_executable_alone_moves_too",
     "C:/Program Files/Trelvo",
     {},
     false,
     local,
     false,
     local,
     {},
     true},
    {"no_per_user_folder_keeps_the_own_one",
     zip_dir,
     {zip_icon},
     false,
     "",
     false,
     zip_dir,
     {},
     false},
    {"installed_keeps_its_config_folder",
     "/usr/bin",
     {installed_icon},
     false,
     "/home/ann/.local/share/x",
     false,
     "/home/ann/.config/trelvo",
     {},
     false},
};

class UnwritableFolder : public testing::TestWithParam<UnwritableCase> {};

TEST_P(UnwritableFolder, MovesToThePerUserFolder) {
    const UnwritableCase& c = GetParam();
    QSet<QString> files;
    for (const char* f : c.files) files.insert(QString::fromUtf8(f));
    const QString exe_dir = QString::fromUtf8(c.exe_dir);
    std::vector<QString> asked;
    const ProgramFolders got = program_folders({
        .exe_dir = exe_dir,
        .working_dir = QString::fromUtf8(cwd),
        .env =
            [](const QString& name) {
                // Only HOME is known, so the installed case resolves to HOME/.config/trelvo.
                return name == "HOME" ? QStringLiteral("/home/ann") : QString();
            },
        .is_file = [&](const QString& path) { return files.contains(path); },
        .takes_files =
            [&](const QString& dir) {
                asked.push_back(dir);
                return c.exe_dir_takes_files;
            },
        .per_user_dir = QString::fromUtf8(c.per_user_dir),
        .exists =
            [&](const QString& path) {
                return c.per_user_exists && path == QString::fromUtf8(c.per_user_dir);
            },
    });
    EXPECT_EQ(got.data_dir.toStdString(), c.data_dir);
    QStringList carried;
    for (const char* f : c.carried) carried << QString::fromUtf8(f);
    EXPECT_EQ(got.carried_files, carried);
    EXPECT_EQ(got.announce, c.announce);
    // A move means data_dir left the executable's folder outside the installed layout. The
    // installed case has data_dir under .config, which differs from /usr/bin, yet it counts as no
    // move.
    const bool moved = got.data_dir != exe_dir && got.layout != Layout::installed;
    EXPECT_EQ(got.moved, moved);
    // A note appears exactly when the folder moved, and it must name the executable's folder with
    // the platform's separators.
    EXPECT_EQ(!got.note.isEmpty(), moved) << got.note.toStdString();
    if (moved) {
        EXPECT_TRUE(got.note.contains(QDir::toNativeSeparators(exe_dir)));
    }
}

INSTANTIATE_TEST_SUITE_P(Table, UnwritableFolder, testing::ValuesIn(unwritable_cases),
                         [](const testing::TestParamInfo<UnwritableCase>& info) {
                             return std::string(info.param.name);
                         });

// A folder whose name is not UTF-8 (a Latin-1 "Spiele Über" under a UTF-8 locale): named
// through a descriptor, it takes the program's files all the same, and the player reads its
// own name.
TEST(NamedFolder, ANameThatIsNotTextIsReachedThroughItsDescriptor) {
    QTemporaryDir root;
    ASSERT_TRUE(root.isValid());
    // The literal is split so that the hex escape stops after one byte; written together, the b of
    // "ber" would be read as a further hex digit.
    const QByteArray native = QFile::encodeName(root.path()) +
                              "/Spiele \xdc"
                              "ber";
    // ::mkdir takes the raw bytes, so the name on disk is exactly these bytes and not a QString
    // re-encoding of them.
    ASSERT_EQ(::mkdir(native.constData(), 0700), 0);

    const NamedFolder folder = folder_from_native(native);
    ASSERT_FALSE(folder.path.isEmpty());
    // The folder is reached through a descriptor link under /proc/self/fd, which needs no readable
    // name.
    EXPECT_TRUE(folder.path.startsWith("/proc/self/fd/")) << folder.path.toStdString();
    // The name shown to the player carries U+FFFD where the bytes are not UTF-8.
    EXPECT_TRUE(folder.shown.endsWith(QStringLiteral("/Spiele \uFFFDber")))
        << folder.shown.toStdString();
    // Writes "{}" through the descriptor path; nullopt means success.
    ASSERT_EQ(replace_with_file(QDir(folder.path).filePath("trelvo_config.json"), "{}"),
              std::nullopt);
    const QByteArray file = native + "/trelvo_config.json";
    struct stat info {};
    // stat on the raw byte path proves the file landed in the real folder; the size 2 is the two
    // bytes of "{}".
    ASSERT_EQ(::stat(file.constData(), &info), 0) << "the file did not land in the folder";
    EXPECT_EQ(info.st_size, 2);
    // The access check and make_private_folder accept the descriptor path as an existing, usable
    // folder.
    EXPECT_EQ(files_folder_refusal(folder.path, folder.shown), std::nullopt);
    EXPECT_EQ(make_private_folder(folder.path), std::nullopt);
}

TEST(NamedFolder, AFolderNamedInTextIsItsOwnName) {
    QTemporaryDir root;
    // Split for the same reason as above, so that the hex escapes end before "ber".
    const QByteArray native = QFile::encodeName(root.path()) +
                              "/Spiele \xc3\x9c"
                              "ber";
    ASSERT_EQ(::mkdir(native.constData(), 0700), 0);
    const NamedFolder folder = folder_from_native(native);
    // A name that decodes as UTF-8 is used directly as the path, with no descriptor.
    EXPECT_EQ(folder.path, root.path() + QStringLiteral("/Spiele Über"));
    EXPECT_EQ(folder.shown, folder.path);
    // A folder that does not exist gives an empty path.
    EXPECT_TRUE(folder_from_native(native + "/missing\xff").path.isEmpty());
}

}  // namespace
}  // namespace trelvo::test
