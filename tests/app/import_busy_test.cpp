// An exchange file is read and its pictures decoded off the UI thread: the control window
// shows that it is working and keeps answering, and the profile then lands as it always did,
// its pictures written back exactly as the file held them.
#include <gtest/gtest.h>

#include <QDeadlineTimer>

#include "../studio/png_fixtures.h"
#include "app_harness.h"
#include "profiles/exchange_file.h"
#include "test_profiles.h"

namespace trelvo::test {
namespace {

/// A PNG as no image library writes it (zlib level 9, no other chunks), so that encoding the
/// picture again would change its text.
QString hand_made_png_base64() {
    QByteArray rows;
    for (int y = 0; y < 64; ++y) {
        rows += '\0';
        for (int x = 0; x < 64; ++x) rows += QByteArray(1, char(x * 4)) + char(y * 4) + '\x80';
    }
    return QString::fromLatin1(png_file(64, 64, 8, 2, rows).toBase64());
}

QString exchange_with_image(const QString& path, const QString& base64) {
    const std::string text = R"({"type": "trelvo_full_profile", "profile_name": "Shared", "data": )"
                             R"({"active_slots": [1, 6], "keybinds": {"1": "1", "6": "6"}, )"
                             R"("color": "#00FF00", "images": {"6": ")" +
                             base64.toStdString() + R"("}}})";
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(text.data(), qint64(text.size()));
    return path;
}

bool wait_until_enabled(const QWidget* w) {
    QDeadlineTimer deadline(20000);
    while (!w->isEnabled()) {
        if (deadline.hasExpired()) return false;
        QTest::qWait(5);
    }
    return true;
}

TEST(ImportOffTheUiThread, ShowsItIsWorkingAnswersMeanwhileAndLandsAsBefore) {
    AppHarness h(config_of({{"Mine", live_with({1, 2, 6}, {6})}}));
    const QString base64 = hand_made_png_base64();
    h.dialogs->open_answers.push_back(exchange_with_image(h.dir.filePath("s.trv"), base64));
    h.dialogs->text_answers.push_back(QStringLiteral("Shared"));
    h.app->control_window().import_button()->click();
    // Nothing can have come back: the event loop has not run since the click.
    EXPECT_FALSE(h.app->control_window().import_button()->isEnabled());
    EXPECT_EQ(h.root.cursor().shape(), Qt::BusyCursor);
    EXPECT_TRUE(h.dialogs->text_requests.empty()) << "the name was asked before the file was read";
    // The window answers meanwhile: a slot can be equipped.
    QPushButton* skin_2 = h.row_button(2, "Skin 2");
    ASSERT_TRUE(skin_2);
    skin_2->click();
    EXPECT_EQ(h.app->crosshair().current_slot(), 2);

    ASSERT_TRUE(wait_until_enabled(h.app->control_window().import_button()));
    EXPECT_NE(h.root.cursor().shape(), Qt::BusyCursor);
    ASSERT_EQ(h.dialogs->text_requests.size(), 1u);
    EXPECT_EQ(h.dialogs->text_requests[0].initial, "Shared");
    ASSERT_EQ(h.dialogs->infos.size(), 1u);
    EXPECT_EQ(h.dialogs->infos[0].text, "Profile 'Shared' imported and equipped!");
    EXPECT_EQ(h.app->session().current_name(), "Shared");
    EXPECT_EQ(h.app->crosshair().current_slot(), 1);
    const QImage* raw = h.app->session().live().custom_raw_images.find(6);
    ASSERT_TRUE(raw);
    EXPECT_EQ(raw->size(), QSize(64, 64));
    EXPECT_EQ(raw->pixelColor(10, 20), QColor(40, 80, 0x80));

    // Switched away and back, then saved: the picture is the file's own text, not encoded anew.
    ASSERT_FALSE(h.app->switch_profile("Mine"));
    ASSERT_FALSE(h.app->switch_profile("Shared"));
    ASSERT_FALSE(h.app->save_live_state_to_dict());
    const std::string record = h.app->session().profiles().find("Shared")->text();
    EXPECT_NE(record.find("\"6\": \"" + base64.toStdString() + "\""), std::string::npos)
        << record.substr(0, 300);
    EXPECT_TRUE(h.dialogs->errors.empty());
}

TEST(ImportOffTheUiThread, ARefusedFileIsReportedOnceTheReadEndsAndChangesNothing) {
    AppHarness h;
    const QString path = h.dir.filePath("bad.trv");
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(R"({"type": "something else"})");
    f.close();
    const ProfileTable before = h.app->session().profiles();
    h.dialogs->open_answers.push_back(path);
    h.app->control_window().import_button()->click();
    ASSERT_TRUE(wait_until_enabled(h.app->control_window().import_button()));
    ASSERT_EQ(h.dialogs->errors.size(), 1u);
    EXPECT_EQ(h.dialogs->errors[0].text,
              "Failed to import: This does not look like a valid TRV profile file.");
    EXPECT_EQ(h.app->session().profiles(), before);
    EXPECT_NE(h.root.cursor().shape(), Qt::BusyCursor);
}

}  // namespace
}  // namespace trelvo::test
