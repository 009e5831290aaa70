/*
 * Tests write_file_atomically and keep_backup in a fresh temporary folder per test. A write
 * creates or wholly replaces the file, and one that fails part-way leaves the old text and no
 * stray entry behind; the failure comes from a file size limit in a forked child or from
 * refuse_sync. A target that cannot be written reports a non-empty error and creates nothing. A
 * link in the file's place is replaced, never written through, and keep_backup copies only a small
 * regular file and moves anything else.
 */
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <functional>

#include "profiles/config_file.h"
#include "profiles_test_support.h"
#include "refusable_sync.h"

namespace trelvo {
namespace {

// Hidden and system entries are listed too, so a temporary file left by a failed write is caught;
// "." and ".." are left out.
QStringList entries(const QString& dir) {
    return QDir(dir).entryList(QDir::AllEntries | QDir::Hidden | QDir::System |
                               QDir::NoDotAndDotDot);
}

// dir is declared before path, so the folder exists when path is built from it; old_text is the
// known earlier content that failed writes must leave intact.
class AtomicWrite : public testing::Test {
protected:
    QTemporaryDir dir;
    QString path = dir.filePath(config_file_name);
    std::string old_text = config_text(builtin_profile_table(), default_profile_name);
};

TEST_F(AtomicWrite, CreatesThenReplacesTheWholeFile) {
    // The second, shorter write must drop every trailing 'a' of the 100000-byte first one, which a
    // write in place without truncation would keep.
    ASSERT_EQ(write_file_atomically(path, std::string(100000, 'a')), std::nullopt);
    ASSERT_EQ(write_file_atomically(path, old_text), std::nullopt);
    EXPECT_EQ(test::read_bytes(path), old_text);
    EXPECT_EQ(entries(dir.path()), QStringList{config_file_name});
}

// A child process whose file size limit stops the write part-way: the kernel refuses to
// grow the temporary file past the limit, as a full disk would.
int write_under_size_limit(const QString& path, const std::string& text, rlim_t limit) {
    // Forked so that the size limit and the ignored signal apply only to the child, never to the
    // test process.
    const pid_t child = fork();
    if (child == 0) {
        // Passing RLIMIT_FSIZE raises SIGXFSZ, which would kill the child; ignored, the write
        // instead fails with EFBIG and the code sees an error.
        std::signal(SIGXFSZ, SIG_IGN);
        const rlimit size_limit{limit, limit};
        // Exit code 2 marks a failed setup, kept apart from the 0 and 1 results below.
        if (setrlimit(RLIMIT_FSIZE, &size_limit) != 0) _exit(2);
        const std::optional<QString> error = write_file_atomically(path, text);
        // 0 means a non-empty error was returned, 1 means success or an empty text; _exit skips
        // exit handlers and test teardown in the child.
        _exit(error && !error->isEmpty() ? 0 : 1);
    }
    int status = 0;
    // -1 for a failed fork, a failed wait, or a child ended by a signal; else the child's exit
    // code.
    if (child < 0 || waitpid(child, &status, 0) != child || !WIFEXITED(status)) return -1;
    return WEXITSTATUS(status);
}

TEST_F(AtomicWrite, WriteFailingPartWayLeavesTheOldFileWholeAndNoTemporaryFile) {
    ASSERT_EQ(write_file_atomically(path, old_text), std::nullopt);
    // 1 MiB of text against a 64 KiB limit stops the temporary file part-way; the parent then
    // checks that only the old file remains.
    EXPECT_EQ(write_under_size_limit(path, std::string(1 << 20, 'x'), 64 * 1024), 0)
        << "the child must see the write fail with an error text";
    EXPECT_EQ(test::read_bytes(path), old_text);
    EXPECT_EQ(entries(dir.path()), QStringList{config_file_name});
}

TEST_F(AtomicWrite, TextWithinTheLimitIsWrittenInTheSameSetUp) {
    // The same set-up with text under the limit succeeds, so the failure above comes from the
    // size, not from the set-up.
    EXPECT_EQ(write_under_size_limit(path, old_text, 64 * 1024), 1) << "no error expected";
    EXPECT_EQ(test::read_bytes(path), old_text);
}

TEST_F(AtomicWrite, AFailedFlushToTheDiskIsAnErrorAndKeepsTheOldFile) {
    ASSERT_EQ(write_file_atomically(path, old_text), std::nullopt);
    // Cleared again before any assertion, since a failed ASSERT returns at once and would leave it
    // set for later tests.
    refuse_sync = true;
    const std::optional<QString> error = write_file_atomically(path, std::string(5000, 'n'));
    refuse_sync = false;
    ASSERT_TRUE(error.has_value());
    EXPECT_FALSE(error->isEmpty());
    EXPECT_EQ(test::read_bytes(path), old_text);
    EXPECT_EQ(entries(dir.path()), QStringList{config_file_name});
}

struct UnwritableCase {
    const char* name;
    const char* target;          // relative to the test folder
    // Null means no folder is made.
    const char* prepare_folder;  // made before the write, if any
};

void PrintTo(const UnwritableCase& c, std::ostream* os) { *os << c.name; }

class UnwritableTarget : public testing::TestWithParam<UnwritableCase> {};

TEST_P(UnwritableTarget, ReportsTheErrorAndCreatesNothing) {
    QTemporaryDir dir;
    const char* folder = GetParam().prepare_folder;
    if (folder) {
        ASSERT_TRUE(QDir(dir.path()).mkdir(folder));
    }
    // Taken after the folder is made, so only entries created by the write can make the lists
    // differ.
    const QStringList before = entries(dir.path());
    const std::optional<QString> error =
        write_file_atomically(dir.filePath(GetParam().target), "{}");
    ASSERT_TRUE(error.has_value());
    EXPECT_FALSE(error->isEmpty());
    EXPECT_EQ(entries(dir.path()), before);
    if (folder) {
        // When the target is a folder, the write must not drop a temporary file inside it.
        EXPECT_TRUE(entries(dir.filePath(folder)).isEmpty());
    }
}

INSTANTIATE_TEST_SUITE_P(
    Table, UnwritableTarget,
    testing::Values(UnwritableCase{"missing_folder", "no_such_folder/trelvo_config.json", nullptr},
                    UnwritableCase{"target_is_a_folder", "taken", "taken"}),
    [](const auto& info) { return std::string(info.param.name); });

// A link in the file's place, planted or not: the write replaces the link itself, and what it
// points to is never opened, whether it is a file of the user's, one the user cannot write,
// a folder, or nothing.
enum class Target { file, read_only_file, folder, nothing };

struct LinkCase {
    const char* name;
    Target target;
};

void PrintTo(const LinkCase& c, std::ostream* os) { *os << c.name; }

class LinkInPlace : public testing::TestWithParam<LinkCase> {};

TEST_P(LinkInPlace, IsReplacedByTheNewFileAndItsTargetIsLeftAlone) {
    QTemporaryDir dir, elsewhere;
    const QString path = dir.filePath(config_file_name);
    const QString target = elsewhere.filePath("target");
    const std::string target_text = "someone else's text\n";
    switch (GetParam().target) {
        case Target::file:
        case Target::read_only_file:
            ASSERT_TRUE(test::write_bytes(target, target_text));
            if (GetParam().target == Target::read_only_file) {
                // With only owner read, writing through the link would fail, so success shows the
                // link itself was replaced.
                ASSERT_TRUE(QFile::setPermissions(target, QFileDevice::ReadOwner));
            }
            break;
        case Target::folder: ASSERT_TRUE(QDir().mkdir(target)); break;
        case Target::nothing: break;
    }
    ASSERT_TRUE(QFile::link(target, path));
    const std::string text = config_text(builtin_profile_table(), default_profile_name);

    ASSERT_EQ(write_file_atomically(path, text), std::nullopt);
    // The path now holds a regular file with the new text, and the folder holds nothing else.
    EXPECT_FALSE(QFileInfo(path).isSymLink());
    EXPECT_EQ(test::read_bytes(path), text);
    EXPECT_EQ(entries(dir.path()), QStringList{config_file_name});
    switch (GetParam().target) {
        case Target::file:
        case Target::read_only_file: EXPECT_EQ(test::read_bytes(target), target_text); break;
        case Target::folder: EXPECT_TRUE(entries(target).isEmpty()); break;
        // A dangling link's target must not be created by the write.
        case Target::nothing: EXPECT_FALSE(QFileInfo::exists(target)); break;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Table, LinkInPlace,
    testing::Values(LinkCase{"to_a_file_of_the_users", Target::file},
                    LinkCase{"to_a_file_the_user_cannot_write", Target::read_only_file},
                    LinkCase{"to_a_folder", Target::folder}, LinkCase{"dangling", Target::nothing}),
    [](const auto& info) { return std::string(info.param.name); });

// What a backup keeps of the entry at the path: a copy of a small regular file, the entry
// itself moved for anything else, and never a byte read through a link.
struct BackupCase {
    const char* name;
    // Builds the entry at path, using elsewhere for link targets; false fails the set-up.
    std::function<bool(const QString& path, const QString& elsewhere)> make;
    bool copied;  // else moved: nothing is left at the path
};

void PrintTo(const BackupCase& c, std::ostream* os) { *os << c.name; }

class Backup : public testing::TestWithParam<BackupCase> {};

// A file of exactly this many bytes is still copied; one byte more is moved.
constexpr qint64 copy_limit = 1000;

TEST_P(Backup, CopiesOnlyASmallRegularFileAndMovesAnythingElse) {
    QTemporaryDir dir, elsewhere;
    const QString path = dir.filePath(config_file_name);
    const QString backup = path + ".bak";
    ASSERT_TRUE(GetParam().make(path, elsewhere.path()));
    const QFileInfo before(path);
    const bool was_link = before.isSymLink();
    const QString link_target = before.symLinkTarget();
    const QStringList elsewhere_before = entries(elsewhere.path());

    // Every kind of entry, dangling link included, must be backed up without error.
    ASSERT_EQ(keep_backup(path, backup, copy_limit), std::nullopt);
    // A copy leaves the entry at path; a move leaves nothing there.
    EXPECT_EQ(entry_exists(path), GetParam().copied);
    // A link is moved as a link with the same target, never replaced by the bytes it points to.
    EXPECT_EQ(QFileInfo(backup).isSymLink(), was_link);
    if (was_link) {
        EXPECT_EQ(QFileInfo(backup).symLinkTarget(), link_target);
    }
    // Nothing is created or removed beside a link's target.
    EXPECT_EQ(entries(elsewhere.path()), elsewhere_before);
    if (GetParam().copied) {
        EXPECT_EQ(test::read_bytes(backup), test::read_bytes(path));
    }
}

INSTANTIATE_TEST_SUITE_P(
    Table, Backup,
    testing::Values(
        BackupCase{"small_file_is_copied",
                   [](const QString& p, const QString&) { return test::write_bytes(p, "{x"); },
                   true},
        BackupCase{"file_at_the_limit_is_copied",
                   [](const QString& p, const QString&) {
                       return test::write_bytes(p, std::string(size_t(copy_limit), 'x'));
                   },
                   true},
        BackupCase{"file_over_the_limit_is_moved",
                   [](const QString& p, const QString&) {
                       return test::write_bytes(p, std::string(size_t(copy_limit) + 1, 'x'));
                   },
                   false},
        BackupCase{"link_to_a_small_file_is_moved_not_read",
                   [](const QString& p, const QString& e) {
                       // Small enough to be copied if it were read, yet as a link it must be
                       // moved, so its private text never reaches the backup.
                       return test::write_bytes(e + "/secret", "private") &&
                              QFile::link(e + "/secret", p);
                   },
                   false},
        BackupCase{"dangling_link_is_moved",
                   [](const QString& p, const QString& e) { return QFile::link(e + "/gone", p); },
                   false}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace trelvo
