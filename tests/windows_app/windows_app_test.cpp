// The Windows program as a player gets it: the zip unpacked into a fresh folder, the exe run
// under Wine, and everything checked through the X server that Wine draws on, as the x11
// layer checks the Linux program: windows, pixels, keys typed into another (Wine) window.
//
// Environment: TRELVO_WINDOWS_ZIP (the zip), TRELVO_KEY_SINK (key_sink.exe), WINEPREFIX.
#include <gtest/gtest.h>
#include <zlib.h>

#include <QBuffer>
#include <QDateTime>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QJsonDocument>
#include <QJsonObject>
#include <QList>
#include <QPainter>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <map>
#include <memory>
#include <vector>

#include "x11_client.h"

namespace trelvo::test {
namespace {

constexpr int start_timeout_ms = 60000;

QString env(const char* name) { return qEnvironmentVariable(name); }

// debug names Wine's debug channels to trace, as WINEDEBUG does; none when empty.
QProcess* start_wine(const QStringList& args, const QString& cwd, const QString& debug = {}) {
    auto* process = new QProcess;
    process->setWorkingDirectory(cwd);
    if (!debug.isEmpty()) {
        QProcessEnvironment e = QProcessEnvironment::systemEnvironment();
        e.insert(QStringLiteral("WINEDEBUG"), debug);
        process->setProcessEnvironment(e);
    }
    process->setProcessChannelMode(QProcess::SeparateChannels);
    process->start(QStringLiteral("wine"), args);
    return process;
}

// A custom image whose every pixel is the same non-black colour, so that the whole 200 × 200
// square is visible and its geometry can be read from the screen.
QByteArray custom_image_base64() {
    QImage img(200, 200, QImage::Format_RGBA8888);
    img.fill(QColor(0x20, 0x40, 0xff));
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    img.save(&buffer, "PNG");
    return png.toBase64();
}

// Written by hand in a layout of its own (indented, one member a line): a save by the program
// rewrites it in the program's form, so a second start reads what the program wrote.
QByteArray config_text(const QByteArray& keybinds = R"({"1": "1", "6": "6"})") {
    // The image made once: the tests compare the file with the text while they poll.
    static const QByteArray image = custom_image_base64();
    return QByteArray(
               "{\n  \"current_profile\": \"Wine\",\n  \"profiles\": {\n    \"Wine\": {\n"
               "      \"active_slots\": [1, 2, 3, 4, 5, 6],\n"
               "      \"keybinds\": ") +
           keybinds +
           ",\n"
           "      \"color\": \"#ff0000\",\n"
           "      \"images\": {\"6\": \"" +
           image + "\"}\n    }\n  }\n}\n";
}

// The centre of the pixels of exactly this colour in img, in img's coordinates, when there
// are at least min_count of them: how a player finds a button by its fill.
std::optional<QPoint> centre_of(const QImage& img, QRgb colour, int min_count = 50) {
    long sx = 0, sy = 0, n = 0;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            if ((img.pixel(x, y) & 0xFFFFFFu) == colour) sx += x, sy += y, ++n;
    if (n < min_count) return std::nullopt;
    return QPoint(static_cast<int>(sx / n), static_cast<int>(sy / n));
}

QByteArray be32(quint32 v) {
    const char b[4] = {char(v >> 24), char(v >> 16), char(v >> 8), char(v)};
    return QByteArray(b, 4);
}

QByteArray png_chunk(const char* type, const QByteArray& data) {
    const QByteArray body = QByteArray(type, 4) + data;
    return be32(quint32(data.size())) + body +
           be32(quint32(
               crc32(0, reinterpret_cast<const Bytef*>(body.constData()), uInt(body.size()))));
}

/// The photo that costs the most to add: the largest accepted, 8192 × 8192, at 16 bits a
/// channel with alpha, every pixel the colour photo_colour (each sample v·257). Streamed
/// through zlib row by row, so the file is small and the fixture needs little memory.
constexpr QRgb photo_colour = 0x20c040;
void write_largest_photo(const QString& path) {
    constexpr quint32 side = 8192;
    QByteArray row(1 + side * 8, '\0');
    const uchar v[4] = {uchar(qRed(photo_colour)), uchar(qGreen(photo_colour)),
                        uchar(qBlue(photo_colour)), 255};
    for (quint32 x = 0; x < side; ++x)
        for (int c = 0; c < 4; ++c) row[1 + x * 8 + c * 2] = row[2 + x * 8 + c * 2] = char(v[c]);
    z_stream z{};
    ASSERT_EQ(deflateInit(&z, 9), Z_OK);
    QByteArray idat, out(1 << 20, '\0');
    for (quint32 y = 0; y <= side; ++y) {
        const bool last = y == side;
        z.next_in = reinterpret_cast<Bytef*>(last ? nullptr : row.data());
        z.avail_in = last ? 0 : uInt(row.size());
        do {
            z.next_out = reinterpret_cast<Bytef*>(out.data());
            z.avail_out = uInt(out.size());
            deflate(&z, last ? Z_FINISH : Z_NO_FLUSH);
            idat.append(out.constData(), out.size() - qsizetype(z.avail_out));
        } while (z.avail_out == 0);
    }
    deflateEnd(&z);
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(QByteArray("\x89PNG\r\n\x1a\n", 8) +
            png_chunk("IHDR", be32(side) + be32(side) + QByteArray("\x10\x06\0\0\0", 5)) +
            png_chunk("IDAT", idat) + png_chunk("IEND", {}));
}

/// A line of /proc/PID/status in KiB ("VmRSS", "VmHWM"), or -1.
qint64 status_kib(qint64 pid, const char* field) {
    QFile f(QStringLiteral("/proc/%1/status").arg(pid));
    if (!f.open(QIODevice::ReadOnly)) return -1;
    for (const QByteArray& line : f.readAll().split('\n'))
        if (line.startsWith(field) && line.size() > qsizetype(qstrlen(field)) &&
            line[qstrlen(field)] == ':')
            return line.mid(qsizetype(qstrlen(field)) + 1)
                .trimmed()
                .split(' ')
                .value(0)
                .toLongLong();
    return -1;
}

/// The Linux process that runs the Windows program in this test's Wine prefix: Wine runs each
/// Windows process as one. A copy that another run started on the same machine, in its own
/// prefix, is not this test's.
qint64 wine_process_of(const QString& exe_name) {
    const QByteArray own_prefix =
        QByteArray(1, '\0') + "WINEPREFIX=" + qgetenv("WINEPREFIX") + QByteArray(1, '\0');
    qint64 found = -1, largest = -1;
    for (const QString& entry : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
        bool number = false;
        const qint64 pid = entry.toLongLong(&number);
        if (!number) continue;
        QFile cmdline(QStringLiteral("/proc/%1/cmdline").arg(pid));
        if (!cmdline.open(QIODevice::ReadOnly) || !cmdline.readAll().contains(exe_name.toUtf8()))
            continue;
        QFile environment(QStringLiteral("/proc/%1/environ").arg(pid));
        if (!environment.open(QIODevice::ReadOnly) ||
            !(QByteArray(1, '\0') + environment.readAll()).contains(own_prefix))
            continue;
        const qint64 rss = status_kib(pid, "VmRSS");
        if (rss > largest) largest = rss, found = pid;
    }
    return found;
}

/// Pixels of img within 3 of colour in each channel.
int count_near(const QImage& img, QRgb colour) {
    int n = 0;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x) {
            const QRgb p = img.pixel(x, y);
            n += std::abs(qRed(p) - qRed(colour)) <= 3 &&
                 std::abs(qGreen(p) - qGreen(colour)) <= 3 &&
                 std::abs(qBlue(p) - qBlue(colour)) <= 3;
        }
    return n;
}

/// The bounding boxes of the areas of exactly this colour in img: buttons by their fill.
std::vector<QRect> areas_of(const QImage& img, QRgb colour) {
    std::vector<QRect> areas;
    std::vector<char> seen(std::size_t(img.width()) * std::size_t(img.height()), 0);
    const auto at = [&](int x, int y) { return std::size_t(y) * std::size_t(img.width()) + x; };
    for (int y0 = 0; y0 < img.height(); ++y0)
        for (int x0 = 0; x0 < img.width(); ++x0) {
            if (seen[at(x0, y0)] || (img.pixel(x0, y0) & 0xFFFFFFu) != colour) continue;
            QRect box(x0, y0, 1, 1);
            std::vector<QPoint> todo{{x0, y0}};
            seen[at(x0, y0)] = 1;
            while (!todo.empty()) {
                const QPoint p = todo.back();
                todo.pop_back();
                box |= QRect(p, QSize(1, 1));
                for (const QPoint d : {QPoint(1, 0), QPoint(-1, 0), QPoint(0, 1), QPoint(0, -1)}) {
                    const QPoint q = p + d;
                    if (q.x() < 0 || q.y() < 0 || q.x() >= img.width() || q.y() >= img.height() ||
                        seen[at(q.x(), q.y())] || (img.pixel(q) & 0xFFFFFFu) != colour)
                        continue;
                    seen[at(q.x(), q.y())] = 1;
                    todo.push_back(q);
                }
            }
            areas.push_back(box);
        }
    return areas;
}

class WindowsProgram : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(client.connected());
        ASSERT_FALSE(env("TRELVO_WINDOWS_ZIP").isEmpty()) << "TRELVO_WINDOWS_ZIP is not set";
        ASSERT_FALSE(env("TRELVO_KEY_SINK").isEmpty()) << "TRELVO_KEY_SINK is not set";
        ASSERT_EQ(QProcess::execute(QStringLiteral("unzip"),
                                    {QStringLiteral("-q"), env("TRELVO_WINDOWS_ZIP"),
                                     QStringLiteral("-d"), folder.path()}),
                  0);
        app_dir = QDir(folder.path()).filePath(QStringLiteral("trelvo-crosshair"));
        exe = QDir(app_dir).filePath(QStringLiteral("trelvo_crosshair.exe"));
        config = QDir(app_dir).filePath(QStringLiteral("trelvo_config.json"));
        ASSERT_TRUE(QFileInfo(exe).isFile()) << "the zip holds no trelvo_crosshair.exe";
        const QSize s = client.screen_size();
        centre = {s.width() / 2, s.height() / 2};
    }

    void TearDown() override {
        for (auto* p : {program.get(), sink.get()}) {
            if (p && p->state() != QProcess::NotRunning) {
                p->kill();
                p->waitForFinished(5000);
            }
        }
    }

    void write_config(const QByteArray& text = config_text()) {
        QFile f(config);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text);
    }

    void write_settings(const QByteArray& text) {
        QFile f(QDir(app_dir).filePath(QStringLiteral("trelvo_settings.json")));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text);
    }

    // Started from another working directory, as a shortcut on the desktop would; debug as
    // for start_wine.
    void start_program(const QString& debug = {}) {
        program.reset(start_wine({exe}, cwd.path(), debug));
        ASSERT_TRUE(program->waitForStarted());
        ASSERT_TRUE(
            wait_without_events([&] { return control_window().has_value(); }, start_timeout_ms))
            << "no control window titled \"Trelvo Crosshair\" was mapped";
        ASSERT_TRUE(wait_without_events([&] { return overlay_rect().has_value(); }, 10000))
            << "no overlay window was mapped";
    }

    // Asked by its settings to start in the tray: the crosshair alone shows.
    void start_program_in_tray() {
        write_settings(R"({"start_hidden": true})");
        program.reset(start_wine({exe}, cwd.path()));
        ASSERT_TRUE(program->waitForStarted());
        ASSERT_TRUE(
            wait_without_events([&] { return overlay_rect().has_value(); }, start_timeout_ms))
            << "no overlay window was mapped";
        // The control window would have been mapped by now, had it been shown.
        wait_without_events([] { return false; }, 3000);
        ASSERT_FALSE(control_window()) << "the program did not start in the tray";
    }

    // Types text as keys, as a player would into a field that has the focus.
    void type(const QString& text) {
        for (const QChar c : text) {
            const char ch = c.toLatin1();
            if (ch >= 'a' && ch <= 'z')
                client.press_key(QByteArray(1, ch).constData(), false);
            else if (ch >= 'A' && ch <= 'Z')
                client.press_key(QByteArray(1, char(ch - 'A' + 'a')).constData(), true);
            else if (ch >= '0' && ch <= '9')
                client.press_key(QByteArray(1, ch).constData(), false);
            else if (ch == '\\')
                client.press_key("backslash", false);
            else if (ch == ':')
                client.press_key("semicolon", true);
            else if (ch == '.')
                client.press_key("period", false);
            else if (ch == '-')
                client.press_key("minus", false);
            else if (ch == '_')
                client.press_key("minus", true);
            else
                FAIL() << "cannot type " << ch;
        }
    }

    std::optional<XWindow> control_window() const {
        const auto w = client.find_named("Trelvo Crosshair");
        if (!w || !client.is_viewable(*w)) return std::nullopt;
        return w;
    }

    std::optional<QRect> overlay_rect() const {
        const auto w = client.find_named("Trelvo Crosshair Overlay");
        if (!w || !client.is_viewable(*w)) return std::nullopt;
        return client.geometry(*w);
    }

    QRect square_at_centre(int side) const {
        return {centre.x() - side / 2, centre.y() - side / 2, side, side};
    }

    // "The game": a Wine window that holds the keyboard focus and reports the keys it gets.
    void start_sink() {
        sink_log = QDir(cwd.path()).filePath(QStringLiteral("keys.txt"));
        QFile::remove(sink_log);
        // Wine's drive Z: is the Unix root.
        const QString windows_log = QStringLiteral("Z:") + QString(sink_log).replace('/', '\\');
        // Right of the crosshair, clear of the control window, which stays on top.
        sink.reset(start_wine(
            {env("TRELVO_KEY_SINK"), QStringLiteral("1300"), QStringLiteral("100"), windows_log},
            cwd.path()));
        ASSERT_TRUE(sink->waitForStarted());
        std::optional<QRect> area;
        ASSERT_TRUE(wait_without_events(
            [&] {
                const auto w = client.find_named("Key Sink");
                return w && client.is_viewable(*w) && (area = client.geometry(*w)).has_value();
            },
            30000))
            << "the key sink's window never showed";
        // As a player does: a click into the game gives it the keyboard. The pointer stays
        // there, so that the buttons pressed later go to the game too.
        client.click(area->center());
        ASSERT_TRUE(sink_got("focus", 15000))
            << "the key sink never got the focus; it wrote: " << sink_text().toStdString();
        // Wine gives the Win32 focus before the X server's: a key typed at once may still go
        // to the window that had it.
        wait_without_events([] { return false; }, 500);
    }

    QByteArray sink_text() const {
        QFile f(sink_log);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("(no file)");
    }

    // Whether the key sink wrote this line.
    bool sink_got(const QByteArray& line, int timeout_ms) {
        return wait_without_events(
            [&] {
                QFile f(sink_log);
                return f.open(QIODevice::ReadOnly) && f.readAll().split('\n').contains(line);
            },
            timeout_ms);
    }

    // Clicks the middle of the control window's pixels of the given fill.
    void click_fill(QRgb fill, const char* what) {
        const auto window = control_window();
        ASSERT_TRUE(window);
        const auto rect = client.geometry(*window);
        ASSERT_TRUE(rect);
        std::optional<QPoint> at;
        // The window may be mapped before it is painted.
        wait_without_events([&] { return (at = centre_of(client.grab(*rect), fill)).has_value(); },
                            15000);
        ASSERT_TRUE(at) << "no " << what << " on the control window";
        client.click(rect->topLeft() + *at);
    }

    // Presses and releases an X button with the pointer over the key sink, which must get both.
    void click_button_over_sink(unsigned number, const QByteArray& down, const QByteArray& up) {
        client.button(number, true);
        EXPECT_TRUE(sink_got(down, 5000))
            << "the game lost the press: " << sink_text().toStdString();
        client.button(number, false);
        EXPECT_TRUE(sink_got(up, 5000)) << "the game lost the release";
    }

    void close_and_wait() {
        const auto window = control_window();
        ASSERT_TRUE(window);
        client.request_close(*window);
        ASSERT_TRUE(program->waitForFinished(30000)) << "the program still runs after its close";
    }

    X11Client client;
    QTemporaryDir folder, cwd;
    QString app_dir, exe, config;
    QPoint centre;
    std::unique_ptr<QProcess> program, sink;
    QString sink_log;
};

TEST_F(WindowsProgram, ShowsTheControlWindowAndAKeyedOverlayAtTheCentre) {
    // A backdrop of its own under the centre: keyed pixels must show it, never black.
    const QRgb backdrop = 0x3366cc;
    const XWindow under =
        client.create_window(X11Client::Kind::managed, square_at_centre(300), backdrop);
    client.map(under);
    ASSERT_TRUE(wait_without_events([&] { return client.pixel(centre) == backdrop; }));

    start_program();
    EXPECT_EQ(overlay_rect(), square_at_centre(50));
    ASSERT_TRUE(wait_without_events([&] {
        const QImage img = client.grab(square_at_centre(50));
        return centre_of(img, 0x00ff00, 1).has_value();
    })) << "skin 1 in the default colour never showed";
    const QImage img = client.grab(square_at_centre(50));
    int keyed = 0, drawn = 0;  // backdrop pixels, and every other one
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x) {
            const QRgb p = img.pixel(x, y) & 0xFFFFFFu;
            EXPECT_NE(p, 0u) << "a black pixel at " << x << "," << y << " was not keyed away";
            (p == backdrop ? keyed : drawn)++;
        }
    // Only the skin's own pixels are drawn; every keyed pixel shows what lies beneath.
    EXPECT_GT(keyed, 0) << "no pixel of the backdrop shows through the overlay";
    EXPECT_GT(drawn, 0);
    close_and_wait();
}

TEST_F(WindowsProgram, ABoundKeySwitchesTheSlotWhileAWineWindowHasTheFocus) {
    write_config();
    start_program();
    EXPECT_EQ(overlay_rect(), square_at_centre(50));
    start_sink();

    client.press_key("6", false);
    EXPECT_TRUE(wait_without_events([&] { return overlay_rect() == square_at_centre(200); }))
        << "the overlay did not become the 200 px custom slot 6";
    EXPECT_TRUE(sink_got("key 54", 5000)) << "the focused window lost the key";
    EXPECT_TRUE(wait_without_events([&] { return client.pixel(centre) == 0x2040ffu; }))
        << "slot 6's image is not on screen";

    client.press_key("1", false);
    EXPECT_TRUE(wait_without_events([&] { return overlay_rect() == square_at_centre(50); }));
    EXPECT_TRUE(sink_got("key 49", 5000));
    close_and_wait();
}

TEST_F(WindowsProgram, SavesBesideTheExeAndASecondStartReadsItBack) {
    write_config();
    start_program();
    // Saving over the file asks first; Return answers the question's default, "Yes".
    click_fill(0x006600, "save button");
    QByteArray saved;
    const auto read_back = [&] {
        QFile f(config);
        if (f.open(QIODevice::ReadOnly)) saved = f.readAll();
        return saved != config_text() && !saved.isEmpty();
    };
    bool rewritten = false;
    for (int attempt = 0; attempt < 10 && !rewritten; ++attempt) {
        // Once the question has had time to show; again should the first press come too soon.
        wait_without_events([] { return false; }, 1500);
        if (!(rewritten = read_back())) client.press_key("Return", false);
        rewritten = wait_without_events(read_back, 1000);
    }
    ASSERT_TRUE(rewritten) << "trelvo_config.json beside the exe was never rewritten";
    const QJsonObject saved_json = QJsonDocument::fromJson(saved).object();
    const QJsonObject written = QJsonDocument::fromJson(config_text()).object();
    EXPECT_EQ(saved_json, written) << "the save changed what the profile holds";
    close_and_wait();

    // The second start reads what the first one wrote: colour, bind and image.
    start_program();
    EXPECT_TRUE(wait_without_events([&] { return client.pixel(centre) == 0xff0000u; }))
        << "the saved colour did not come back";
    start_sink();
    client.press_key("6", false);
    EXPECT_TRUE(wait_without_events([&] { return overlay_rect() == square_at_centre(200); }))
        << "the saved bind did not come back";
    close_and_wait();
}

TEST_F(WindowsProgram, OpensTheStudioFromACustomRow) {
    write_config();
    start_program();
    click_fill(0x660066, "studio button");
    EXPECT_TRUE(wait_without_events(
        [&] {
            const auto w = client.find_named("Studio - Slot 6");
            return w && client.is_viewable(*w);
        },
        20000))
        << "the studio of slot 6 did not open";
    // The studio is modal to the control window, which takes no close request meanwhile.
    client.request_close(*client.find_named("Studio - Slot 6"));
    EXPECT_TRUE(wait_without_events([&] { return !client.find_named("Studio - Slot 6"); }));
    close_and_wait();
}

// The key of an empty custom slot pressed while a Wine window has the focus opens the studio
// above that window, which keeps the focus and its keys until the player clicks the studio;
// the click then brings the keyboard to the studio.
TEST_F(WindowsProgram, TheKeyOfAnEmptySlotShowsTheStudioAboveTheFocusedWindowWhichKeepsItsKeys) {
    write_config(R"({"current_profile": "Wine", "profiles": {"Wine": {)"
                 R"("active_slots": [1, 2, 3, 4, 5, 6], "keybinds": {"1": "1", "6": "6"}, )"
                 R"("color": "#ff0000", "images": {}}}})");
    start_program();
    start_sink();
    const auto game = client.find_named("Key Sink");
    ASSERT_TRUE(game);
    // Whether the game's last word on the focus is that it has it.
    const auto game_has_focus = [&] {
        const QList<QByteArray> lines = sink_text().split('\n');
        for (auto line = lines.rbegin(); line != lines.rend(); ++line)
            if (*line == "focus" || *line == "unfocus") return *line == "focus";
        return false;
    };
    // The control window may still take the focus as the program settles; the game takes it
    // back as a player's click does.
    if (!game_has_focus()) client.click(client.geometry(*game).value_or(QRect()).center());
    ASSERT_TRUE(wait_without_events(game_has_focus, 5000)) << sink_text().toStdString();
    wait_without_events([] { return false; }, 500);
    ASSERT_TRUE(game_has_focus()) << sink_text().toStdString();
    const qsizetype focus_changes = sink_text().count("focus");

    client.press_key("6", false);
    EXPECT_TRUE(sink_got("key 54", 5000)) << "the focused window lost the key";
    std::optional<XWindow> studio;
    ASSERT_TRUE(wait_without_events(
        [&] {
            return (studio = client.find_named("Studio - Slot 6")) && client.is_viewable(*studio);
        },
        20000))
        << "the key of the empty slot opened no studio";
    EXPECT_TRUE(wait_without_events([&] { return client.is_above(*studio, *game); }))
        << "the studio is below the window that has the focus";
    wait_without_events([] { return false; }, 1000);
    EXPECT_EQ(sink_text().count("focus"), focus_changes)
        << "the studio took the focus from the game: " << sink_text().toStdString();
    client.press_key("a", false);
    EXPECT_TRUE(sink_got("key 65", 5000)) << "the focused window lost its keys to the studio";
    EXPECT_TRUE(client.is_above(*studio, *game));

    // The player's click into the studio brings the keyboard there: the game gets no more.
    const QRect area = client.geometry(*studio).value_or(QRect());
    client.click(QPoint(area.left() + 2, area.center().y()));
    EXPECT_TRUE(wait_without_events([&] { return !game_has_focus(); }, 5000))
        << "the click gave the studio no focus";
    wait_without_events([] { return false; }, 500);
    client.press_key("b", false);
    EXPECT_FALSE(sink_got("key 66", 1500)) << "the game still gets the keys";

    client.request_close(*studio);
    EXPECT_TRUE(wait_without_events([&] { return !client.find_named("Studio - Slot 6"); }));
    close_and_wait();
}

TEST_F(WindowsProgram, ASideButtonBoundToASlotSwitchesItWhileAWineWindowHasTheFocus) {
    write_config(config_text(R"({"1": "mouse5", "6": "mouse4"})"));
    start_program();
    EXPECT_EQ(overlay_rect(), square_at_centre(50));
    start_sink();

    // X's button 8 is Windows' first X button, "back" (mouse4); 9 is "forward" (mouse5).
    click_button_over_sink(8, "x1 down", "x1 up");
    EXPECT_TRUE(wait_without_events([&] { return overlay_rect() == square_at_centre(200); }))
        << "the back button did not switch to slot 6";
    click_button_over_sink(9, "x2 down", "x2 up");
    EXPECT_TRUE(wait_without_events([&] { return overlay_rect() == square_at_centre(50); }))
        << "the forward button did not switch back to slot 1";
    close_and_wait();
}

TEST_F(WindowsProgram, HoldingTheRightButtonInAWineWindowHidesTheCrosshairUntilItsRelease) {
    write_settings(R"({"hide_while_aiming": "hold"})");
    start_program();
    start_sink();
    for (int round = 0; round < 2; ++round) {
        client.button(3, true);
        EXPECT_TRUE(sink_got("right down", 5000)) << "the game lost the press";
        EXPECT_TRUE(wait_without_events([&] { return !overlay_rect().has_value(); }))
            << "the crosshair still shows while the right button is held, round " << round;
        client.button(3, false);
        EXPECT_TRUE(wait_without_events([&] { return overlay_rect() == square_at_centre(50); }))
            << "the crosshair did not come back on the release, round " << round;
    }
    close_and_wait();
}

// Wine traces what the program asks of its input layer: Raw Input registrations, and every
// hook set with SetWindowsHookEx, of any kind.
struct InputTrace {
    explicit InputTrace(const QByteArray& log) {
        for (const QByteArray& line : log.split('\n')) {
            if (line.contains("NtUserSetWindowsHookEx")) hooks << line;
            if (line.contains("NtUserRegisterRawInputDevices") && line.contains("page 0x1"))
                registrations << line;
        }
    }
    bool registered(const char* usage) const {
        for (const QByteArray& line : registrations)
            if (line.contains(QByteArray("usage ") + usage)) return true;
        return false;
    }
    QList<QByteArray> hooks, registrations;
};

TEST_F(WindowsProgram, ObservesThroughRawInputWithNoHookAndTheMouseOnlyWhenAFeatureWantsIt) {
    const struct Row {
        const char* what;
        const char* settings;
        bool mouse;
    } rows[]{
        {"no mouse feature", "{}", false},
        {"hiding while aiming", R"({"hide_while_aiming": "toggle"})", true},
    };
    for (const Row& row : rows) {
        write_config();
        write_settings(row.settings);
        start_program(QStringLiteral("+rawinput,+hook"));
        start_sink();
        client.press_key("6", false);
        EXPECT_TRUE(wait_without_events([&] { return overlay_rect() == square_at_centre(200); }))
            << row.what;
        close_and_wait();
        const InputTrace trace(program->readAllStandardError());
        EXPECT_TRUE(trace.registered("0x6")) << row.what << ": the keyboard was not registered";
        EXPECT_EQ(trace.registered("0x2"), row.mouse) << row.what;
        EXPECT_TRUE(trace.hooks.isEmpty())
            << row.what << ": a hook was set: " << trace.hooks.front().toStdString();
        sink->kill();
        sink->waitForFinished(5000);
    }
}

TEST_F(WindowsProgram, ASecondStartShowsTheFirstCopyFromTheTrayAndEnds) {
    write_config();
    start_program_in_tray();
    const auto before = files_of(folder.path());

    std::unique_ptr<QProcess> second(start_wine({exe}, cwd.path()));
    ASSERT_TRUE(second->waitForStarted());
    ASSERT_TRUE(second->waitForFinished(start_timeout_ms)) << "the second start still runs";
    EXPECT_EQ(second->exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(second->exitCode(), 0);
    EXPECT_TRUE(wait_without_events([&] { return control_window().has_value(); }, 10000))
        << "the first copy's control window did not come out of the tray";
    EXPECT_EQ(program->state(), QProcess::Running) << "the first copy ended";
    EXPECT_EQ(files_of(folder.path()), before)
        << "the second start wrote into the program's folder";
    close_and_wait();
}

TEST_F(WindowsProgram, TheLargestPhotoIsAddedWithin512MiB) {
    write_config();
    // A folder whose Windows path is typed into the file dialog.
    const QString photo = QDir(cwd.path()).filePath(QStringLiteral("largest.png"));
    write_largest_photo(photo);
    start_program();
    click_fill(0x660066, "studio button");
    std::optional<XWindow> studio;
    ASSERT_TRUE(wait_without_events(
        [&] {
            return (studio = client.find_named("Studio - Slot 6")) && client.is_viewable(*studio);
        },
        20000))
        << "the studio of slot 6 did not open";
    const qint64 pid = wine_process_of(QStringLiteral("trelvo_crosshair.exe"));
    ASSERT_GT(pid, 0) << "no process of trelvo_crosshair.exe";

    // "+ Add Photo": the first of the row of three 120 x 28 buttons of that fill.
    std::optional<QRect> rect;
    std::optional<QRect> add_photo;
    ASSERT_TRUE(wait_without_events(
        [&] {
            rect = client.geometry(*studio);
            if (!rect) return false;
            for (const QRect& a : areas_of(client.grab(*rect), 0x222222))
                if (a.width() >= 100 && a.width() <= 125 && a.height() >= 18 && a.height() <= 30 &&
                    (!add_photo || a.y() < add_photo->y() - 5 ||
                     (std::abs(a.y() - add_photo->y()) <= 5 && a.x() < add_photo->x())))
                    add_photo = a;
            return add_photo.has_value();
        },
        15000))
        << "no \"+ Add Photo\" button on the studio";
    EXPECT_EQ(count_near(client.grab(*rect), photo_colour), 0);

    // The memory the program holds at rest with the studio open, and its peak from here on.
    wait_without_events([] { return false; }, 2000);
    const qint64 idle_kib = status_kib(pid, "VmRSS");
    ASSERT_GT(idle_kib, 0);
    {
        QFile clear(QStringLiteral("/proc/%1/clear_refs").arg(pid));
        ASSERT_TRUE(clear.open(QIODevice::WriteOnly));
        clear.write("5");  // resets the peak to what is resident now
    }
    client.click(rect->topLeft() + add_photo->center());
    // Wine's file dialog has no title to find it by; it is light where the studio is dark.
    const auto light_pixels = [&] {
        const QImage img = client.grab(*rect);
        int n = 0;
        for (int y = 0; y < img.height(); y += 2)
            for (int x = 0; x < img.width(); x += 2) n += qGray(img.pixel(x, y)) > 200;
        return n;
    };
    ASSERT_TRUE(wait_without_events([&] { return light_pixels() > 10000; }, 20000))
        << "no file dialog opened";
    wait_without_events([] { return false; }, 1500);
    // Wine's drive Z: is the Unix root.
    type(QStringLiteral("Z:") + QString(photo).replace('/', '\\'));
    client.press_key("Return", false);

    EXPECT_TRUE(wait_without_events(
        [&] { return count_near(client.grab(*client.geometry(*studio)), photo_colour) > 1000; },
        180000))
        << "the photo never showed in the studio";
    // Once shown, the exact resize is still on its way; the peak is behind it.
    wait_without_events([] { return false; }, 5000);
    const qint64 peak_kib = status_kib(pid, "VmHWM");
    const double rise_mib = double(peak_kib - idle_kib) / 1024.0;
    std::printf("the largest photo under Wine: %.0f MiB idle, peak %.0f MiB over it\n",
                double(idle_kib) / 1024.0, rise_mib);
    EXPECT_LE(rise_mib, 512.0) << "adding the photo took more than 512 MiB over idle";
    EXPECT_EQ(program->state(), QProcess::Running);
}

// The exe's folder takes no files (as Program Files or a folder under Controlled Folder
// Access): made immutable here, which even root cannot write in. The program keeps its files
// in %LOCALAPPDATA%\Trelvo Crosshair, carries the profiles beside the exe there at its first
// start, says so in a box of its own, and writes nothing beside the exe.
TEST_F(WindowsProgram, AFolderThatTakesNoFilesMovesThemToLocalAppData) {
    write_config();
    const QDir users(QDir(env("WINEPREFIX")).filePath(QStringLiteral("drive_c/users")));
    QString per_user;
    for (const QString& user : users.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        const QString local = users.filePath(user + QStringLiteral("/AppData/Local"));
        if (QFileInfo(local).isDir() && user != QStringLiteral("Public"))
            per_user = local + QStringLiteral("/Trelvo Crosshair");
    }
    ASSERT_FALSE(per_user.isEmpty()) << "the Wine prefix has no AppData\\Local";
    // The prefix is kept from run to run: this start must be the first one there.
    QDir(per_user).removeRecursively();
    const QStringList before = QDir(app_dir).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);
    ASSERT_EQ(QProcess::execute(QStringLiteral("chattr"), {QStringLiteral("+i"), app_dir}), 0)
        << "the folder cannot be made immutable (chattr on ext4, as root)";
    struct Unlock {
        QString dir;
        ~Unlock() { QProcess::execute(QStringLiteral("chattr"), {QStringLiteral("-i"), dir}); }
    } unlock{app_dir};

    start_program();
    EXPECT_TRUE(wait_without_events([&] { return client.pixel(centre) == 0xff0000u; }))
        << "the profiles beside the exe did not come along";
    QFile carried(per_user + QStringLiteral("/trelvo_config.json"));
    ASSERT_TRUE(carried.open(QIODevice::ReadOnly))
        << "nothing was carried to " << per_user.toStdString();
    EXPECT_EQ(carried.readAll(), config_text());
    // The control window and the box that tells of the move share the program's title.
    EXPECT_TRUE(wait_without_events(
        [&] {
            int shown = 0;
            for (XWindow w : client.find_all_named("Trelvo Crosshair"))
                shown += client.is_viewable(w) ? 1 : 0;
            return shown >= 2;
        },
        15000))
        << "no box told of the move";
    EXPECT_EQ(QDir(app_dir).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), before);
    program->kill();
    program->waitForFinished(5000);
    QDir(per_user).removeRecursively();
}

}  // namespace
}  // namespace trelvo::test
