// The autostart entry on Linux desktops: where it goes, how the executable's path is quoted
// in it, and writing and removing it.
#include "platform/x11/xdg_autostart.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

namespace trelvo {
namespace {

TEST(XdgAutostart, TheEntryGoesIntoTheConfigFolderOfTheBaseDirectoryRules) {
    struct Case {
        const char *xdg, *home, *path;
    };
    const Case cases[] = {
        {"", "/home/ann", "/home/ann/.config/autostart/trelvo-crosshair.desktop"},
        {"/srv/conf", "/home/ann", "/srv/conf/autostart/trelvo-crosshair.desktop"},
        {"/srv/conf/", "/home/ann", "/srv/conf/autostart/trelvo-crosshair.desktop"},
        // A relative folder is not used, as the rules say.
        {"conf", "/home/ann", "/home/ann/.config/autostart/trelvo-crosshair.desktop"},
        {"", "", ""},
        {"", "relative", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(autostart_entry_path(c.xdg, c.home), QString::fromUtf8(c.path))
            << c.xdg << " | " << c.home;
}

TEST(XdgAutostart, TheExecutablesPathIsOneQuotedArgumentWhateverItHolds) {
    struct Case {
        const char *exe, *exec;
    };
    const Case cases[] = {
        {"/usr/bin/trelvo-crosshair", R"("/usr/bin/trelvo-crosshair")"},
        {"/home/ann/My Games/trelvo", R"("/home/ann/My Games/trelvo")"},
        // Reserved inside quotes: a backslash before each, then every backslash doubled as
        // the key's string value writes it.
        {"/opt/$HOME/x", R"("/opt/\\$HOME/x")"},
        {"/opt/`id`/x", R"("/opt/\\`id\\`/x")"},
        {R"(/opt/"q"/x)", R"("/opt/\\"q\\"/x")"},
        {R"(/opt/back\slash)", R"("/opt/back\\\\slash")"},
        // A field code would be replaced by the launcher.
        {"/opt/100%u/x", R"("/opt/100%%u/x")"},
        {"/opt/a;b'c/x", R"("/opt/a;b'c/x")"},
        {"/opt/l\xc3\xa9on/x", "\"/opt/l\xc3\xa9on/x\""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(exec_argument(QString::fromUtf8(c.exe)), QString::fromUtf8(c.exec)) << c.exe;
    EXPECT_FALSE(exec_argument(QStringLiteral("/a\nb")).contains(u'\n'));
}

TEST(XdgAutostart, TurnedOnItWritesTheEntryForThisExecutableAndOffItRemovesIt) {
    QTemporaryDir home;
    const QString path = autostart_entry_path({}, home.path());
    XdgAutostart autostart(path, QStringLiteral("/opt/trelvo/trelvo_crosshair"));
    EXPECT_FALSE(autostart.enabled());
    // Removing what is not there is no failure.
    EXPECT_EQ(autostart.set_enabled(false), std::nullopt);
    ASSERT_EQ(autostart.set_enabled(true), std::nullopt);
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(f.readAll());
    EXPECT_TRUE(text.startsWith(QStringLiteral("[Desktop Entry]\n"))) << qPrintable(text);
    EXPECT_TRUE(text.contains(QStringLiteral("\nType=Application\n")));
    EXPECT_TRUE(text.contains(QStringLiteral("\nExec=\"/opt/trelvo/trelvo_crosshair\"\n")));
    EXPECT_TRUE(autostart.enabled());
    // Another copy of the program is not the one that starts.
    EXPECT_FALSE(XdgAutostart(path, QStringLiteral("/elsewhere/trelvo_crosshair")).enabled());
    ASSERT_EQ(autostart.set_enabled(false), std::nullopt);
    EXPECT_FALSE(QFile::exists(path));
    EXPECT_FALSE(autostart.enabled());
}

TEST(XdgAutostart, AFolderThatCannotBeMadeIsAFailureWithItsName) {
    QTemporaryDir home;
    // The config folder is a file, so no autostart folder can go under it.
    QFile blocker(home.filePath(QStringLiteral(".config")));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    XdgAutostart autostart(autostart_entry_path({}, home.path()), QStringLiteral("/x/trelvo"));
    const std::optional<QString> failure = autostart.set_enabled(true);
    ASSERT_TRUE(failure.has_value());
    EXPECT_TRUE(failure->contains(QStringLiteral("autostart"))) << qPrintable(*failure);
    EXPECT_FALSE(autostart.enabled());
    EXPECT_FALSE(XdgAutostart({}, QStringLiteral("/x")).set_enabled(true) == std::nullopt);
}

// Paths that no desktop entry carries to every desktop: refused with the reason, and nothing
// written, not even the autostart folder.
struct RefusedPathCase {
    const char* name;
    QByteArray exe;
    const char* reason_mentions;
};

void PrintTo(const RefusedPathCase& c, std::ostream* os) { *os << c.name; }

class RefusedPath : public testing::TestWithParam<RefusedPathCase> {};

TEST_P(RefusedPath, IsRefusedWithTheReasonAndNothingIsWritten) {
    const RefusedPathCase& c = GetParam();
    QTemporaryDir home;
    const QString path = autostart_entry_path({}, home.path());
    XdgAutostart autostart(path, c.exe);
    const std::optional<QString> failure = autostart.set_enabled(true);
    ASSERT_TRUE(failure.has_value());
    EXPECT_TRUE(failure->contains(QLatin1String(c.reason_mentions))) << failure->toStdString();
    EXPECT_FALSE(autostart.enabled());
    EXPECT_TRUE(QDir(home.path()).isEmpty());
    EXPECT_EQ(exec_path_refusal(c.exe), failure);
}

INSTANTIATE_TEST_SUITE_P(
    Table, RefusedPath,
    testing::Values(RefusedPathCase{"latin1_folder",
                                    "/home/ann/Spiele \xdc"
                                    "ber/trelvo",
                                    "UTF-8"},
                    RefusedPathCase{"tab", "/home/ann/a\tb/trelvo", "control character"},
                    RefusedPathCase{"u0001",
                                    "/home/ann/a\x01"
                                    "b/trelvo",
                                    "control character"},
                    RefusedPathCase{"line_break", "/home/ann/a\nb/trelvo", "control character"},
                    RefusedPathCase{"delete",
                                    "/home/ann/a\x7f"
                                    "b/trelvo",
                                    "control character"},
                    RefusedPathCase{"percent", "/home/ann/100%/trelvo", "'%'"},
                    RefusedPathCase{"field_code", "/home/ann/%u/trelvo", "'%'"},
                    RefusedPathCase{"unknown", "", "does not tell"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(XdgAutostart, PathsThatEntriesCarryAreNotRefused) {
    for (const char* exe : {"/usr/bin/trelvo-crosshair", "/home/ann/My Games/trelvo",
                            "/opt/l\xc3\xa9on/$x`y`\"z\"\\w/trelvo", "/opt/\xf0\x9f\x8e\xaf/t"}) {
        EXPECT_EQ(exec_path_refusal(exe), std::nullopt) << exe;
    }
}

// A link where the entry goes is replaced by the entry, its target left as it was.
TEST(XdgAutostart, ALinkInTheEntrysPlaceIsReplacedNotWrittenThrough) {
    QTemporaryDir home, elsewhere;
    const QString path = autostart_entry_path({}, home.path());
    ASSERT_TRUE(QDir().mkpath(QFileInfo(path).path()));
    const QString target = elsewhere.filePath("bashrc");
    {
        QFile f(target);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("export X=1\n");
    }
    ASSERT_TRUE(QFile::link(target, path));
    XdgAutostart autostart(path, QStringLiteral("/opt/trelvo/trelvo_crosshair"));
    ASSERT_EQ(autostart.set_enabled(true), std::nullopt);
    EXPECT_FALSE(QFileInfo(path).isSymLink());
    EXPECT_TRUE(autostart.enabled());
    QFile f(target);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), "export X=1\n");
}

}  // namespace
}  // namespace trelvo
