// The real executable, started as a player would: from another working directory, with its
// configuration file beside it; ended by its close button or by the system's signals.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDateTime>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <csignal>
#include <map>
#include <memory>
#include <filesystem>
#include <fstream>

#include "source_tree.h"
#include "x11_client.h"

// Xlib last: its macros clash with Qt's names.
#include <X11/Xlib.h>

namespace trelvo::test {
namespace {

void write(const QString& path, const QByteArray& text) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(text);
}

QByteArray config_in(const char* colour) {
    return QByteArray(R"({"current_profile": "Mine", "profiles": {"Mine": {"active_slots": [1], )"
                      R"("keybinds": {"1": "1"}, "color": ")") +
           colour + R"(", "images": {}}}})";
}

// How the player ends the program: the control window's close button, or a signal.
enum class Ending { close_button, sigterm, sigint };

std::string ending_name(const testing::TestParamInfo<Ending>& info) {
    switch (info.param) {
        case Ending::close_button: return "close_button";
        case Ending::sigterm: return "sigterm";
        case Ending::sigint: return "sigint";
    }
    return "unknown";
}

class Program : public testing::TestWithParam<Ending> {
protected:
    void SetUp() override {
        ASSERT_TRUE(client.connected());
        // The executable alone in its folder: no packaged resources, so no icon either.
        program = QDir(bin.path()).filePath("trelvo_crosshair");
        ASSERT_TRUE(QFile::copy(TRELVO_PROGRAM, program));
        write(QDir(bin.path()).filePath("trelvo_config.json"), config_in("#ff0000"));
        // A decoy where the working directory is: it must not be read.
        write(QDir(cwd.path()).filePath("trelvo_config.json"), config_in("#0000ff"));
    }

    void end(QProcess& process) {
        switch (GetParam()) {
            case Ending::close_button: {
                // The crosshair may reach the screen before the control window does, and the
                // window manager closes only a window it has framed.
                std::optional<XWindow> window;
                wait_without_events([&] {
                    window = client.find_named("Trelvo Crosshair");
                    return window && client.frame_geometry(*window) != client.geometry(*window);
                });
                ASSERT_TRUE(window) << "no control window on screen";
                client.request_close(*window);
                break;
            }
            case Ending::sigterm: ::kill(static_cast<pid_t>(process.processId()), SIGTERM); break;
            case Ending::sigint: ::kill(static_cast<pid_t>(process.processId()), SIGINT); break;
        }
    }

    QPoint centre() const {
        const QSize s = client.screen_size();
        return {s.width() / 2, s.height() / 2};
    }

    X11Client client;
    QTemporaryDir bin, cwd;
    QString program;
};

TEST_P(Program, ReadsTheFileBesideItselfAndEndsCleanly) {
    QProcess process;
    process.setWorkingDirectory(cwd.path());
    process.start(program, {});
    ASSERT_TRUE(process.waitForStarted());
    EXPECT_TRUE(wait_without_events([&] { return client.pixel(centre()) == 0xFF0000u; }, 10000))
        << "the crosshair never showed in the colour of the file beside the executable";

    end(process);
    ASSERT_TRUE(process.waitForFinished(5000)) << "still running";
    EXPECT_EQ(process.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(process.exitCode(), 0);
    EXPECT_TRUE(wait_without_events([&] { return client.pixel(centre()) != 0xFF0000u; }))
        << "the overlay outlived the program";
}

INSTANTIATE_TEST_SUITE_P(Endings, Program,
                         testing::Values(Ending::close_button, Ending::sigterm, Ending::sigint),
                         ending_name);

bool tray_host_running() {
    Display* dpy = XOpenDisplay(nullptr);
    if (!dpy) return false;
    const bool owned =
        XGetSelectionOwner(dpy, XInternAtom(dpy, "_NET_SYSTEM_TRAY_S0", False)) != None;
    XCloseDisplay(dpy);
    return owned;
}

// One copy at a time: the program hidden in the tray, started again by hand.
class SecondStart : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(client.connected());
        host.start(QStringLiteral("trayer"),
                   {QStringLiteral("--SetDockType"), QStringLiteral("false")});
        ASSERT_TRUE(host.waitForStarted(5000)) << "trayer could not be started";
        ASSERT_TRUE(wait_without_events(tray_host_running)) << "trayer took no tray selection";
        program = QDir(bin.path()).filePath("trelvo_crosshair");
        ASSERT_TRUE(QFile::copy(TRELVO_PROGRAM, program));
        write(QDir(bin.path()).filePath("trelvo_config.json"), config_in("#ff0000"));
        write(QDir(bin.path()).filePath("trelvo_settings.json"), R"({"start_hidden": true})");
    }

    void TearDown() override {
        for (QProcess* p : {first.get(), second.get()})
            if (p && p->state() != QProcess::NotRunning) {
                p->kill();
                p->waitForFinished(5000);
            }
        host.kill();
        host.waitForFinished(5000);
    }

    std::unique_ptr<QProcess> start(const QStringList& arguments) {
        auto process = std::make_unique<QProcess>();
        process->setWorkingDirectory(cwd.path());
        process->start(program, arguments);
        EXPECT_TRUE(process->waitForStarted());
        return process;
    }

    /// The first copy: its crosshair on the screen, its control window in the tray.
    void start_hidden_first() {
        first = start({});
        const QPoint centre(client.screen_size().width() / 2, client.screen_size().height() / 2);
        ASSERT_TRUE(wait_without_events([&] { return client.pixel(centre) == 0xFF0000u; }, 10000))
            << "the first copy's crosshair never showed";
        ASSERT_FALSE(control_window_shown()) << "the first copy did not start in the tray";
    }

    bool control_window_shown() const {
        const auto w = client.find_named("Trelvo Crosshair");
        return w && client.is_viewable(*w);
    }

    X11Client client;
    QProcess host;
    QTemporaryDir bin, cwd;
    QString program;
    std::unique_ptr<QProcess> first, second;
};

TEST_F(SecondStart, ShowsTheFirstCopysWindowAndEndsWritingNothing) {
    start_hidden_first();
    const auto before = files_of(bin.path());
    second = start({});
    // Room for a loaded machine; a start the first copy does not answer ends with a note on
    // its standard error, which is checked below.
    ASSERT_TRUE(second->waitForFinished(15000)) << "the second start still runs";
    EXPECT_EQ(second->exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(second->exitCode(), 0);
    EXPECT_EQ(second->readAllStandardError(), QByteArray());
    EXPECT_TRUE(wait_without_events([&] { return control_window_shown(); }))
        << "the first copy's control window did not come out of the tray";
    EXPECT_EQ(first->state(), QProcess::Running);
    EXPECT_EQ(files_of(bin.path()), before) << "the second start wrote into the program's folder";
}

TEST_F(SecondStart, TakingOverEndsTheFirstCopyAndGoesOn) {
    start_hidden_first();
    second = start({QStringLiteral("--take-over")});
    ASSERT_TRUE(first->waitForFinished(10000)) << "the first copy did not end";
    EXPECT_EQ(first->exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(first->exitCode(), 0);
    EXPECT_EQ(second->state(), QProcess::Running) << second->readAllStandardError().toStdString();
    // Its crosshair is up once it holds the claim (the first one's went with its process).
    const QPoint centre(client.screen_size().width() / 2, client.screen_size().height() / 2);
    ASSERT_TRUE(wait_without_events([&] { return client.pixel(centre) == 0xFF0000u; }, 10000))
        << "the new copy's crosshair never showed";
    // The new copy is the one that answers now.
    auto third = start({});
    EXPECT_TRUE(third->waitForFinished(15000)) << "a third start still runs";
    EXPECT_EQ(third->readAllStandardError(), QByteArray()) << "the third start was not answered";
    EXPECT_TRUE(wait_without_events([&] { return control_window_shown(); }));
    EXPECT_EQ(second->state(), QProcess::Running);
}

// The program in a folder whose name is not UTF-8 (Latin-1 "Spiele Über" under a UTF-8
// locale), started from another folder: it reads the profiles beside itself, shows its icon,
// and its autostart, asked for by the settings file, says why it cannot be and writes nothing.
TEST(ProgramInAFolderNamedInLatin1, FindsItsFilesAndIconAndRefusesAutostart) {
    X11Client client;
    ASSERT_TRUE(client.connected());
    QTemporaryDir root, cwd, config_home;
    const std::filesystem::path folder =
        std::filesystem::path(QFile::encodeName(root.path()).toStdString()) /
        "Spiele \xdc"
        "ber";
    std::filesystem::create_directories(folder / "resources");
    std::filesystem::copy_file(TRELVO_PROGRAM, folder / "trelvo_crosshair");
    std::filesystem::copy_file(
        QFile::encodeName(source_dir() + "/resources/logo.ico").toStdString(),
        folder / "resources/logo.ico");
    const auto put = [&](const char* name, const QByteArray& text) {
        std::ofstream out(folder / name, std::ios::binary);
        out.write(text.constData(), text.size());
    };
    put("trelvo_config.json", config_in("#ff0000"));
    put("trelvo_settings.json", R"({"autostart": true})");

    QProcess process;
    process.setWorkingDirectory(cwd.path());
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("XDG_CONFIG_HOME", config_home.path());
    process.setProcessEnvironment(env);
    // The folder's name cannot be given as text: the shell makes its byte from an octal escape.
    process.start("/bin/sh",
                  {"-c", R"(exec "$0/$(printf 'Spiele \334ber')/trelvo_crosshair")", root.path()});
    ASSERT_TRUE(process.waitForStarted());
    const QSize s = client.screen_size();
    const QPoint centre(s.width() / 2, s.height() / 2);
    EXPECT_TRUE(wait_without_events([&] { return client.pixel(centre) == 0xFF0000u; }, 10000))
        << "the profiles beside the executable were not read";
    std::optional<XWindow> window;
    EXPECT_TRUE(wait_without_events(
        [&] {
            window = client.find_named("Trelvo Crosshair");
            return window && client.has_property(*window, "_NET_WM_ICON");
        },
        10000))
        << "the control window has no icon";

    ::kill(static_cast<pid_t>(process.processId()), SIGTERM);
    ASSERT_TRUE(process.waitForFinished(5000));
    const QString errors = QString::fromUtf8(process.readAllStandardError());
    EXPECT_TRUE(errors.contains("not UTF-8")) << errors.toStdString();
    EXPECT_TRUE(QDir(config_home.path()).isEmpty()) << "an autostart entry was written";
    EXPECT_TRUE(QDir(cwd.path()).isEmpty()) << "a file landed in the working folder";
}

// The program in a folder that others may write to: it starts and reads its profiles, says
// why it will not save there, and writes nothing into it.
struct UnsafeFolderCase {
    const char* name;
    mode_t mode;
    bool other_owner;
    const char* reason;
};

void PrintTo(const UnsafeFolderCase& c, std::ostream* os) { *os << c.name; }

class ProgramInAnUnsafeFolder : public testing::TestWithParam<UnsafeFolderCase> {};

TEST_P(ProgramInAnUnsafeFolder, StartsSaysWhyAndWritesNothingThere) {
    const UnsafeFolderCase& c = GetParam();
    X11Client client;
    ASSERT_TRUE(client.connected());
    QTemporaryDir root, cwd;
    const QString folder = root.filePath("shared");
    ASSERT_TRUE(QDir().mkpath(folder + "/resources"));
    ASSERT_TRUE(QFile::copy(TRELVO_PROGRAM, folder + "/trelvo_crosshair"));
    ASSERT_TRUE(QFile::copy(source_dir() + "/resources/logo.ico", folder + "/resources/logo.ico"));
    write(folder + "/trelvo_config.json", config_in("#ff0000"));
    const QByteArray native = QFile::encodeName(folder);
    ASSERT_EQ(::chmod(native.constData(), c.mode), 0);
    // The tests run as root here: another owner is a user id nobody has.
    if (c.other_owner) {
        ASSERT_EQ(::chown(native.constData(), 54321, 54321), 0);
    }
    const QStringList before =
        QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);

    QProcess process;
    process.setWorkingDirectory(cwd.path());
    process.start(folder + "/trelvo_crosshair", {});
    ASSERT_TRUE(process.waitForStarted());
    const QSize s = client.screen_size();
    EXPECT_TRUE(wait_without_events(
        [&] {
            return client.pixel({s.width() / 2, s.height() / 2}) == 0xFF0000u;
        },
        10000))
        << "the program did not start with its profiles";
    ::kill(static_cast<pid_t>(process.processId()), SIGTERM);
    ASSERT_TRUE(process.waitForFinished(5000));
    const QString errors = QString::fromUtf8(process.readAllStandardError());
    EXPECT_TRUE(errors.contains(c.reason)) << errors.toStdString();
    EXPECT_TRUE(errors.contains("not saved")) << errors.toStdString();
    EXPECT_EQ(QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
              before);
}

INSTANTIATE_TEST_SUITE_P(
    Table, ProgramInAnUnsafeFolder,
    testing::Values(UnsafeFolderCase{"world_writable", 0777, false, "Every user"},
                    UnsafeFolderCase{"another_owners", 0755, true, "belongs to another user"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace trelvo::test
