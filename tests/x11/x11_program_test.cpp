// The real executable, started as a player would: from another working directory, with its
// configuration file beside it; ended by its close button or by the system's signals.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <csignal>

#include "x11_client.h"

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

}  // namespace
}  // namespace trelvo::test
