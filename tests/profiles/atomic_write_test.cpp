#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QDir>
#include <QTemporaryDir>
#include <atomic>
#include <cerrno>
#include <csignal>

#include "profiles/config_file.h"
#include "profiles_test_support.h"
#include "refusable_sync.h"

namespace trelvo {
namespace {

QStringList entries(const QString& dir) {
    return QDir(dir).entryList(QDir::AllEntries | QDir::Hidden | QDir::System |
                               QDir::NoDotAndDotDot);
}

class AtomicWrite : public testing::Test {
protected:
    QTemporaryDir dir;
    QString path = dir.filePath(config_file_name);
    std::string old_text = config_text(builtin_profile_table(), default_profile_name);
};

TEST_F(AtomicWrite, CreatesThenReplacesTheWholeFile) {
    ASSERT_EQ(write_file_atomically(path, std::string(100000, 'a')), std::nullopt);
    ASSERT_EQ(write_file_atomically(path, old_text), std::nullopt);
    EXPECT_EQ(test::read_bytes(path), old_text);
    EXPECT_EQ(entries(dir.path()), QStringList{config_file_name});
}

// A child process whose file size limit stops the write part-way: the kernel refuses to
// grow the temporary file past the limit, as a full disk would.
int write_under_size_limit(const QString& path, const std::string& text, rlim_t limit) {
    const pid_t child = fork();
    if (child == 0) {
        std::signal(SIGXFSZ, SIG_IGN);
        const rlimit size_limit{limit, limit};
        if (setrlimit(RLIMIT_FSIZE, &size_limit) != 0) _exit(2);
        const std::optional<QString> error = write_file_atomically(path, text);
        _exit(error && !error->isEmpty() ? 0 : 1);
    }
    int status = 0;
    if (child < 0 || waitpid(child, &status, 0) != child || !WIFEXITED(status)) return -1;
    return WEXITSTATUS(status);
}

TEST_F(AtomicWrite, WriteFailingPartWayLeavesTheOldFileWholeAndNoTemporaryFile) {
    ASSERT_EQ(write_file_atomically(path, old_text), std::nullopt);
    EXPECT_EQ(write_under_size_limit(path, std::string(1 << 20, 'x'), 64 * 1024), 0)
        << "the child must see the write fail with an error text";
    EXPECT_EQ(test::read_bytes(path), old_text);
    EXPECT_EQ(entries(dir.path()), QStringList{config_file_name});
}

TEST_F(AtomicWrite, TextWithinTheLimitIsWrittenInTheSameSetUp) {
    EXPECT_EQ(write_under_size_limit(path, old_text, 64 * 1024), 1) << "no error expected";
    EXPECT_EQ(test::read_bytes(path), old_text);
}

TEST_F(AtomicWrite, AFailedFlushToTheDiskIsAnErrorAndKeepsTheOldFile) {
    ASSERT_EQ(write_file_atomically(path, old_text), std::nullopt);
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
    const QStringList before = entries(dir.path());
    const std::optional<QString> error =
        write_file_atomically(dir.filePath(GetParam().target), "{}");
    ASSERT_TRUE(error.has_value());
    EXPECT_FALSE(error->isEmpty());
    EXPECT_EQ(entries(dir.path()), before);
    if (folder) {
        EXPECT_TRUE(entries(dir.filePath(folder)).isEmpty());
    }
}

INSTANTIATE_TEST_SUITE_P(
    Table, UnwritableTarget,
    testing::Values(UnwritableCase{"missing_folder", "no_such_folder/trelvo_config.json", nullptr},
                    UnwritableCase{"target_is_a_folder", "taken", "taken"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace trelvo
