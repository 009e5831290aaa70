// Writes of trelvo_settings.json that fail: the old file stays whole, no temporary file is
// left, the change holds for the run, and the next write carries it. Runs as root too, so
// the failures come from the disk refusing, a size limit and a folder taken away, not from
// permissions.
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
#include <functional>

#include "refusable_sync.h"
#include "settings/settings_file.h"
#include "settings_test_support.h"

namespace trelvo {
namespace {

struct FailureCase {
    const char* name;
    std::function<void(const QString& dir)> fail;
    std::function<void(const QString& dir)> mend;
};

void PrintTo(const FailureCase& c, std::ostream* os) { *os << c.name; }

QString away(const QString& dir) { return dir + QStringLiteral("_away"); }

const FailureCase refused_flush{"refused_flush", [](const QString&) { refuse_sync = true; },
                                [](const QString&) { refuse_sync = false; }};
const FailureCase folder_gone{
    "folder_gone", [](const QString& dir) { ASSERT_TRUE(QDir().rename(dir, away(dir))); },
    [](const QString& dir) { ASSERT_TRUE(QDir().rename(away(dir), dir)); }};

class FailedWrite : public testing::TestWithParam<FailureCase> {
protected:
    QTemporaryDir dir;
    QString path = dir.filePath(settings_file_name);
    const std::string old_text = "{\"pause_key\": \"t\", \"kept\": [1]}";
};

TEST_P(FailedWrite, LeavesTheOldFileWholeAndTheNextWriteCarriesTheChange) {
    ASSERT_TRUE(test::write_bytes(path, old_text));
    SettingsFile file = SettingsFile::load(dir.path());
    int heard = 0;
    file.add_listener([&](Setting, const Settings&) { ++heard; });

    GetParam().fail(dir.path());
    const std::optional<QString> error = file.set_outline(true);
    GetParam().mend(dir.path());
    ASSERT_TRUE(error.has_value());
    EXPECT_FALSE(error->isEmpty());
    EXPECT_EQ(test::read_bytes(path), old_text);
    EXPECT_EQ(test::entries(dir.path()), QStringList{settings_file_name});
    EXPECT_TRUE(file.settings().outline);
    EXPECT_TRUE(file.unsaved());
    EXPECT_EQ(heard, 1);

    ASSERT_EQ(file.save(), std::nullopt);
    EXPECT_FALSE(file.unsaved());
    const SettingsFile again = SettingsFile::load(dir.path());
    EXPECT_TRUE(again.settings().outline);
    EXPECT_EQ(again.settings().pause_key, QStringLiteral("t"));
    EXPECT_EQ(again.unknown_members(), (UnknownMembers{test::kept("kept", "[1]")}));
}

// An unreadable file is kept before the write is tried, and only once, however often the
// write fails.
TEST_P(FailedWrite, OfAnUnreadableFileKeepsItOnceAndLeavesItWhole) {
    const std::string broken = "{\"outline\": tr";
    ASSERT_TRUE(test::write_bytes(path, broken));
    SettingsFile file = SettingsFile::load(dir.path());

    for (int attempt = 0; attempt < 2; ++attempt) {
        GetParam().fail(dir.path());
        const std::optional<QString> error = attempt == 0 ? file.set_autostart(true) : file.save();
        GetParam().mend(dir.path());
        EXPECT_TRUE(error.has_value()) << "attempt " << attempt;
        EXPECT_EQ(test::read_bytes(path), broken) << "attempt " << attempt;
    }
    ASSERT_EQ(file.save(), std::nullopt);
    EXPECT_EQ(test::entries(dir.path()),
              (QStringList{settings_file_name, settings_file_name + QStringLiteral(".bak")}));
    EXPECT_EQ(test::read_bytes(path + QStringLiteral(".bak")), broken);
    EXPECT_TRUE(SettingsFile::load(dir.path()).settings().autostart);
}

INSTANTIATE_TEST_SUITE_P(Table, FailedWrite, testing::Values(refused_flush, folder_gone),
                         [](const auto& info) { return std::string(info.param.name); });

// Runs what in a child whose file size limit is limit bytes, so that the kernel refuses to
// grow a file past it as a full disk would; gives the child's exit status.
template <class F>
int under_size_limit(rlim_t limit, F what) {
    const pid_t child = fork();
    if (child == 0) {
        std::signal(SIGXFSZ, SIG_IGN);
        const rlimit size_limit{limit, limit};
        if (setrlimit(RLIMIT_FSIZE, &size_limit) != 0) _exit(2);
        _exit(what() ? 0 : 1);
    }
    int status = 0;
    if (child < 0 || waitpid(child, &status, 0) != child || !WIFEXITED(status)) return -1;
    return WEXITSTATUS(status);
}

TEST(SizeLimit, AWriteCutShortLeavesTheOldFileWhole) {
    QTemporaryDir dir;
    const QString path = dir.filePath(settings_file_name);
    const std::string old_text = "{}";
    ASSERT_TRUE(test::write_bytes(path, old_text));
    // The old file fits the limit, the new one with its long screen name does not.
    const int status = under_size_limit(64, [&] {
        SettingsFile file = SettingsFile::load(dir.path());
        const std::optional<QString> error =
            file.set_centre_on(CentreOn::on_screen(QString(200, QLatin1Char('s'))));
        return error && !error->isEmpty() && file.unsaved();
    });
    EXPECT_EQ(status, 0) << "the child must see the write fail";
    EXPECT_EQ(test::read_bytes(path), old_text);
    EXPECT_EQ(test::entries(dir.path()), QStringList{settings_file_name});
}

TEST(SizeLimit, ABackupThatCannotBeMadeStopsTheWrite) {
    QTemporaryDir dir;
    const QString path = dir.filePath(settings_file_name);
    // Not JSON, within the read bound, so it is copied; the copy cannot be made under the limit.
    const std::string oversize = std::string(size_t(max_settings_file_bytes) - 1, ' ') + "x";
    ASSERT_TRUE(test::write_bytes(path, oversize));
    const int status = under_size_limit(64 * 1024, [&] {
        SettingsFile file = SettingsFile::load(dir.path());
        const std::optional<QString> error = file.set_outline(true);
        return error && error->contains(QStringLiteral(".bak")) && file.unsaved() &&
               file.backup_path().isEmpty();
    });
    EXPECT_EQ(status, 0) << "the child must see the backup fail";
    EXPECT_EQ(test::read_bytes(path), oversize);
    EXPECT_EQ(test::entries(dir.path()), QStringList{settings_file_name});
}

}  // namespace
}  // namespace trelvo
