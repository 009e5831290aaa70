/*
 * Drives StudioWindow through AppHarness as a player would. It opens the studio from the control
 * window's buttons, from a hotkey the hook delivers on its own thread, and from the application,
 * then clicks buttons, drags sliders and picks from the layer menu. Layers are checked through
 * layers(), the picture through final_export_image() and the canvas pixmap against composite() of
 * the stack, and saving through the live session's custom images and the overlay window. Photo
 * reads and large resizes finish on worker threads, so those tests poll with wait_until until
 * loading() or resizing() is false. Closed studios are checked for deletion through QPointer.
 */
#include "studio/studio_window.h"

#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QAccessible>
#include <QComboBox>
#include <QDeadlineTimer>
#include <QLabel>
#include <QPushButton>

#include "app_harness.h"
#include "photo_like.h"
#include "studio/compositor.h"
#include "test_profiles.h"
#include "ui/option_menu.h"
#include "ui/real_slider.h"
#include "ui/window_focus.h"

namespace trelvo::test {
namespace {

// Only visible studios count: a closed one is hidden and may stay a child of the root until its
// deferred deletion runs.
std::vector<StudioWindow*> open_studios(const AppHarness& h) {
    std::vector<StudioWindow*> out;
    for (auto* w : h.root.findChildren<StudioWindow*>())
        if (w->isVisible()) out.push_back(w);
    return out;
}

// Records a non-fatal failure unless exactly one studio is open, and returns the first or nullptr.
StudioWindow* the_studio(const AppHarness& h) {
    auto all = open_studios(h);
    EXPECT_EQ(all.size(), 1u);
    return all.empty() ? nullptr : all.front();
}

// The first button whose text is exactly caption; without one a failure is recorded and nullptr
// returned.
QPushButton* button(const QWidget* w, const QString& caption) {
    for (auto* b : w->findChildren<QPushButton*>())
        if (b->text() == caption) return b;
    ADD_FAILURE() << "no button " << caption.toStdString();
    return nullptr;
}

QStringList menu_items(const QComboBox* menu) {
    QStringList out;
    for (int i = 0; i < menu->count(); ++i) out << menu->itemText(i);
    return out;
}

// Converting to ARGB32 makes pixel() carry alpha, so qRgb(0, 0, 0), whose alpha is 255, matches
// opaque black only and qRgba(0, 0, 0, 0) transparent black only.
bool all_pixels_are(const QImage& img, QRgb colour) {
    const QImage argb = img.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < argb.height(); ++y)
        for (int x = 0; x < argb.width(); ++x)
            if (argb.pixel(x, y) != colour) return false;
    return true;
}

/// Moves a slider as the player's mouse would: the slider reports the new position.
void drag(RealSlider* s, double to) { s->setValue(s->position_of(to)); }

/// Picks a name from the layer menu's list with the mouse.
void pick(QComboBox* menu, const QString& name) {
    // The popup must be shown for the view to have item rectangles; clicking an item's centre then
    // picks it as the mouse does, through the menu's own signals.
    menu->showPopup();
    QAbstractItemView* view = menu->view();
    const QModelIndex index = menu->model()->index(menu->findText(name), 0);
    ASSERT_TRUE(index.isValid()) << name.toStdString();
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->visualRect(index).center());
}

/// Runs the event loop until done() holds, for at most timeout_ms.
template <class Done>
bool wait_until(Done done, int timeout_ms = 2000) {
    // qWait processes events while it waits, so queued results from worker threads and from the
    // hook's thread arrive between checks 5 ms apart; gives false if timeout_ms passes first.
    QDeadlineTimer deadline(timeout_ms);
    while (!done()) {
        if (deadline.hasExpired()) return false;
        QTest::qWait(5);
    }
    return true;
}

void wait_closed(const QPointer<StudioWindow>& w) {
    // Runs pending deferred deletions now; the QPointer is null only if closing scheduled the
    // studio's deletion, so a studio that is merely hidden fails here.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(w.isNull()) << "the studio window still exists";
}

TEST(StudioWindow, OpensFromTheStudioButtonWithItsWidgets) {
    AppHarness h;
    h.row_button(6, "🎨 Studio")->click();
    StudioWindow* s = the_studio(h);
    ASSERT_TRUE(s);
    EXPECT_EQ(s->windowTitle(), "Studio - Slot 6");
    EXPECT_EQ(s->size(), QSize(480, 820));
    // Equal minimum and maximum sizes keep the window from being resized.
    EXPECT_EQ(s->minimumSize(), s->maximumSize()) << "resizable";
    EXPECT_EQ(s->windowModality(), Qt::WindowModal);
    EXPECT_EQ(s->parentWidget(), &h.root);
    EXPECT_TRUE(s->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    EXPECT_TRUE(s->styleSheet().contains("#050505"));

    QStringList labels;
    for (auto* l : s->findChildren<QLabel*>())
        if (!l->text().isEmpty()) labels << l->text();
    EXPECT_EQ(labels,
              (QStringList{"CUSTOM STUDIO (SLOT 6)", "200x200 Canvas", "X Position (Left/Right)",
                           "Y Position (Up/Down)", "Size Scale", "Opacity (Transparency)"}));
    // The contents rect leaves out the canvas's 2-pixel border, so the drawing area itself is 200
    // × 200.
    EXPECT_EQ(s->preview_canvas()->contentsRect().size(), QSize(200, 200));
    EXPECT_TRUE(s->preview_canvas()->styleSheet().contains("2px solid #0044cc"));
    for (const char* caption : {"+ Add Photo", "+ Add Dot", "+ Add Cross"}) {
        QPushButton* b = button(s, caption);
        ASSERT_TRUE(b);
        EXPECT_EQ(b->width(), 120);
        EXPECT_TRUE(b->styleSheet().contains("#222222"));
    }
    QPushButton* save = s->save_button();
    EXPECT_EQ(save->text(), "SAVE TO SLOT");
    EXPECT_EQ(save->size(), QSize(200, 45));
    EXPECT_TRUE(save->styleSheet().contains("#00aa00") && save->styleSheet().contains("#008800"));
    // geometry().bottom() is y + height − 1, so this is the gap below the button: in a window 820
    // high, a button ending on row 799 leaves 20.
    EXPECT_EQ(s->height() - save->geometry().bottom() - 1, 20) << "20 pixels above the bottom";

    struct Range {
        LayerProp prop;
        double from, to;
    };
    for (const Range r : {Range{LayerProp::X, -100, 100}, Range{LayerProp::Y, -100, 100},
                          Range{LayerProp::Scale, 10, 400}, Range{LayerProp::Opacity, 0.1, 1.0}}) {
        // real_at maps the slider's integer positions to real values; the first and last positions
        // must give the range ends.
        EXPECT_DOUBLE_EQ(s->slider(r.prop)->real_at(s->slider(r.prop)->minimum()), r.from);
        EXPECT_DOUBLE_EQ(s->slider(r.prop)->real_at(s->slider(r.prop)->maximum()), r.to);
    }
    // Widgets lie top to bottom in the order of the window's layout.
    const int order[] = {s->preview_canvas()->mapTo(s, QPoint()).y(),
                         button(s, "+ Add Dot")->mapTo(s, QPoint()).y(),
                         s->layer_menu()->mapTo(s, QPoint()).y(),
                         s->slider(LayerProp::X)->mapTo(s, QPoint()).y(),
                         s->slider(LayerProp::Opacity)->mapTo(s, QPoint()).y(),
                         save->mapTo(s, QPoint()).y()};
    EXPECT_TRUE(std::is_sorted(std::begin(order), std::end(order)));
}

TEST(StudioWindow, ASlotWithAnImageStillStartsBlackWithNoLayers) {
    // The profile gives slot 6 a live custom image, which the studio does not take over as a
    // layer.
    AppHarness h(config_of({{"Default", live_with({1, 2, 3, 4, 5, 6}, {6})}}));
    h.app->open_crosshair_studio(6);
    StudioWindow* s = the_studio(h);
    ASSERT_TRUE(s);
    EXPECT_TRUE(s->layers().empty());
    EXPECT_EQ(menu_items(s->layer_menu()), QStringList{"No Layers"});
    EXPECT_EQ(s->layer_menu()->currentText(), "No Layers");
    // The pixmap is opaque black, and the grab from (2, 2) skips the canvas's border; the export
    // image, with no black under it, is transparent.
    EXPECT_TRUE(all_pixels_are(s->preview_canvas()->pixmap().toImage(), qRgb(0, 0, 0)));
    EXPECT_TRUE(
        all_pixels_are(s->preview_canvas()->grab(QRect(2, 2, 200, 200)).toImage(), qRgb(0, 0, 0)));
    EXPECT_TRUE(all_pixels_are(s->final_export_image(), qRgba(0, 0, 0, 0)));
}

TEST(StudioWindow, SlidersWithoutALayerChangeNothing) {
    AppHarness h;
    h.app->open_crosshair_studio(6);
    StudioWindow* s = the_studio(h);
    ASSERT_TRUE(s);
    for (auto prop : {LayerProp::X, LayerProp::Y, LayerProp::Scale, LayerProp::Opacity})
        drag(s->slider(prop), 0.7);
    pick(s->layer_menu(), "No Layers");
    EXPECT_EQ(s->layers().active_index(), -1);
    EXPECT_TRUE(all_pixels_are(s->final_export_image(), qRgba(0, 0, 0, 0)));
    button(s, "+ Add Dot")->click();
    const Layer& dot = s->layers().layers()[0];
    EXPECT_EQ((std::tuple{dot.x, dot.y, dot.scale, dot.opacity}), (std::tuple{0, 0, 200, 1.0}));
}

TEST(StudioWindow, PickingALowerLayerMovesTheSlidersToItAndLaterMovesChangeOnlyIt) {
    AppHarness h;
    h.app->open_crosshair_studio(6);
    StudioWindow* s = the_studio(h);
    ASSERT_TRUE(s);
    button(s, "+ Add Dot")->click();
    // −37.6 is stored as −37: stored values are truncated towards zero.
    drag(s->slider(LayerProp::X), -37.6);
    drag(s->slider(LayerProp::Opacity), 0.4);
    // Adding a layer makes it active and sets the sliders to its values, so X reads 0 again.
    button(s, "+ Add Cross")->click();
    EXPECT_EQ(menu_items(s->layer_menu()), (QStringList{"Dot 1", "Cross 2"}));
    EXPECT_EQ(s->layer_menu()->currentText(), "Cross 2");
    EXPECT_DOUBLE_EQ(s->slider(LayerProp::X)->real_value(), 0);
    drag(s->slider(LayerProp::Scale), 333.3);

    pick(s->layer_menu(), "Dot 1");
    EXPECT_EQ(s->layer_menu()->currentText(), "Dot 1");
    EXPECT_EQ(s->layers().active_index(), 0);
    EXPECT_NEAR(s->slider(LayerProp::X)->real_value(), -37, 0.05);
    EXPECT_NEAR(s->slider(LayerProp::Scale)->real_value(), 200, 0.05);
    EXPECT_NEAR(s->slider(LayerProp::Opacity)->real_value(), 0.4, 0.001);

    drag(s->slider(LayerProp::Y), 55.5);
    drag(s->slider(LayerProp::Scale), 120);
    const Layer& dot = s->layers().layers()[0];
    const Layer& cross = s->layers().layers()[1];
    EXPECT_EQ((std::tuple{dot.x, dot.y, dot.scale}), (std::tuple{-37, 55, 120}));
    EXPECT_EQ((std::tuple{cross.x, cross.y, cross.scale, cross.opacity}),
              (std::tuple{0, 0, 333, 1.0}));
    // The preview is the whole stack as it stands, on black.
    EXPECT_EQ(s->final_export_image(), composite(s->layers().layers()));
    // Both sides go to one premultiplied format, so the pixmap's own format does not decide the
    // comparison.
    const auto shown = QImage::Format_ARGB32_Premultiplied;
    EXPECT_EQ(s->preview_canvas()->pixmap().toImage().convertToFormat(shown),
              on_black(composite(s->layers().layers())).convertToFormat(shown));
}

TEST(StudioWindow, SavingAnEmptyStackClosesAndChangesNothing) {
    AppHarness h;
    // The overlay starts on slot 1; an empty stack must leave it and its geometry as they were.
    const QRect overlay_before = h.app->crosshair().window().geometry();
    h.row_button(6, "🎨 Studio")->click();
    QPointer<StudioWindow> s = the_studio(h);
    ASSERT_TRUE(s);
    s->save_button()->click();
    wait_closed(s);
    EXPECT_FALSE(h.app->session().live().custom_raw_images.contains(6));
    EXPECT_FALSE(h.app->session().live().custom_photos.contains(6));
    EXPECT_EQ(h.app->crosshair().current_slot(), 1);
    EXPECT_EQ(h.app->crosshair().window().geometry(), overlay_before);
    // Focus returns to the control window once the studio has closed.
    EXPECT_EQ(h.root.focusWidget(), &h.root);
}

TEST(StudioWindow, SavingAStackEquipsTheSlotAt200AroundTheOldCentre) {
    AppHarness h;
    // The colour is set before the dot is added, and the skin is on slot 2, so saving must equip
    // slot 6 in place of it.
    h.app->session().set_colour("#ff8800");
    h.app->change_skin(2);
    h.app->open_crosshair_studio(6);
    QPointer<StudioWindow> s = the_studio(h);
    ASSERT_TRUE(s);
    button(s, "+ Add Dot")->click();
    s->save_button()->click();
    wait_closed(s);

    EXPECT_EQ(h.app->crosshair().current_slot(), 6);
    // A 200 × 200 window at 860, 440 is centred on 960, 540, the old centre.
    EXPECT_EQ(h.app->crosshair().window().geometry(), QRect(860, 440, 200, 200));
    const QImage* raw = h.app->session().live().custom_raw_images.find(6);
    ASSERT_TRUE(raw);
    EXPECT_EQ(raw->size(), QSize(200, 200));
    EXPECT_TRUE(h.app->session().live().custom_photos.contains(6));
    EXPECT_EQ(raw->pixel(100, 100), qRgba(0xff, 0x88, 0x00, 255));
    // The saved image is the stack on black: the corner, outside the dot, is opaque black.
    EXPECT_EQ(raw->pixel(0, 0), qRgba(0, 0, 0, 255));
    EXPECT_EQ(h.overlay_centre(), qRgb(0xff, 0x88, 0x00));
    EXPECT_EQ(h.root.focusWidget(), &h.root);
}

TEST(StudioWindow, EquippingAnEmptyCustomSlotOpensItsStudioAndKeepsTheCrosshair) {
    AppHarness h;
    const QRect before = h.app->crosshair().window().geometry();
    // The row button of an empty custom slot opens its studio instead of equipping the slot.
    h.row_button(6, "Custom 6")->click();
    StudioWindow* s = the_studio(h);
    ASSERT_TRUE(s);
    EXPECT_EQ(s->editing_slot(), 6);
    EXPECT_EQ(h.app->crosshair().current_slot(), 1);
    EXPECT_EQ(h.app->crosshair().window().geometry(), before);
}

// Key "6" is slot 6's bind in the default profile; the hook delivers it on its own thread.
TEST(StudioWindow, TheHotkeyOfAnEmptyCustomSlotOpensItsStudioAndOtherHotkeysStillAct) {
    AppHarness h;
    // The press arrives from the hook's thread, so the studio appears only once the event loop has
    // run.
    h.hook->press("6");
    ASSERT_TRUE(wait_until([&] { return open_studios(h).size() == 1; }));
    StudioWindow* s = the_studio(h);
    ASSERT_TRUE(s);
    EXPECT_EQ(s->editing_slot(), 6);
    EXPECT_EQ(h.app->crosshair().current_slot(), 1);
    button(s, "+ Add Dot")->click();

    // Slot 3's key equips slot 3 even while the studio is open.
    h.hook->press("3");
    ASSERT_TRUE(wait_until([&] { return h.app->crosshair().current_slot() == 3; }));
    EXPECT_TRUE(s->isVisible()) << "a hotkey changes the overlay behind the open studio";
    h.hook->press("6");
    // A press that must change nothing gives no condition to wait for, so a fixed 50 ms lets it be
    // handled before the same studio with the same layer is checked.
    QTest::qWait(50);
    EXPECT_EQ(open_studios(h), std::vector<StudioWindow*>{s});
    EXPECT_EQ(s->layers().names(), QStringList{"Dot 1"});
}

// Qt's warnings while a test runs, by their text.
class WarningLog {
public:
    // Installs a handler that records every message's text, whatever its type, and keeps the
    // handler it replaced.
    WarningLog() {
        lines_ = &lines;
        // A handler is a plain function pointer, so the lambda cannot capture this and reaches
        // lines through the static lines_; only one WarningLog may exist at a time.
        previous_ = qInstallMessageHandler(
            [](QtMsgType, const QMessageLogContext&, const QString& m) { lines_->push_back(m); });
    }
    // Restores the replaced handler, after which no message is recorded.
    ~WarningLog() { qInstallMessageHandler(previous_); }
    // The number of recorded messages that contain part anywhere in their text.
    int count(const QString& part) const {
        return int(std::count_if(lines.begin(), lines.end(),
                                 [&](const QString& line) { return line.contains(part); }));
    }
    std::vector<QString> lines;

private:
    // Points at the lines of the WarningLog built last; destruction does not reset it.
    static inline std::vector<QString>* lines_ = nullptr;
    QtMessageHandler previous_;
};

// The studio opened above the game waits for a click; the key of its empty slot pressed again
// while the player is in the program raises it without asking Qt to activate it.
TEST(StudioWindow, TheKeyPressedAgainOverAStudioThatWaitsForAClickLogsNothing) {
    AppHarness h;
    // With no active window the program stands in the background, as when a game has the focus.
    QApplication::setActiveWindow(nullptr);
    ASSERT_TRUE(wait_until([] { return QApplication::activeWindow() == nullptr; }));
    h.hook->press("6");
    ASSERT_TRUE(wait_until([&] { return open_studios(h).size() == 1; }));
    StudioWindow* s = the_studio(h);
    ASSERT_TRUE(s);
    ASSERT_TRUE(waits_for_click(*s));

    // The control window is then made active, as when the player has come back to the program.
    h.root.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&h.root));
    WarningLog log;
    // Twenty presses 5 ms apart; each must raise the waiting studio without a requestActivate
    // warning from Qt.
    for (int i = 0; i < 20; ++i) {
        h.hook->press("6");
        QTest::qWait(5);
    }
    QTest::qWait(50);
    EXPECT_EQ(log.count("requestActivate"), 0) << log.lines.front().toStdString();
    EXPECT_EQ(open_studios(h), std::vector<StudioWindow*>{s});
    EXPECT_TRUE(waits_for_click(*s));
}

// One studio at a time: a second request leaves the open one and its layers as they are, and
// a studio opened later starts afresh in a window of its own.
TEST(StudioWindow, ASecondOpeningKeepsTheOpenStudio) {
    AppHarness h;
    // Adds slot 7 with no image, so changing the skin to it asks for its studio.
    h.app->control_window().add_slot_button()->click();  // slot 7, empty
    h.app->open_crosshair_studio(6);
    QPointer<StudioWindow> first = the_studio(h);
    ASSERT_TRUE(first);
    button(first, "+ Add Cross")->click();
    // With the studio of 6 still open, equipping the empty slot 7 keeps that studio, its slot and
    // its layer.
    h.app->change_skin(7);
    h.app->open_crosshair_studio(6);
    EXPECT_EQ(the_studio(h), first.data());
    EXPECT_EQ(first->editing_slot(), 6);
    EXPECT_EQ(first->layers().names(), QStringList{"Cross 1"});

    first->close();
    wait_closed(first);
    // After the first studio is deleted, the same request opens a new studio for slot 7, with no
    // layers.
    h.app->change_skin(7);
    StudioWindow* second = the_studio(h);
    ASSERT_TRUE(second);
    EXPECT_EQ(second->editing_slot(), 7);
    EXPECT_TRUE(second->layers().empty());
    EXPECT_FALSE(h.app->session().live().custom_photos.contains(6)) << "closing saved nothing";
}

TEST(StudioWindow, AddPhotoAsksForAPngAndSkipsWhatCannotBeRead) {
    AppHarness h;
    QImage photo(300, 100, QImage::Format_RGBA8888);
    photo.fill(QColor(0, 0, 255));
    const QString png = h.dir.filePath("photo.png");
    ASSERT_TRUE(photo.save(png));
    const QString text = h.dir.filePath("notes.png");
    {
        QFile f(text);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("not a picture");
    }
    // Answers for the three open dialogs in order: cancelled, a file that is no picture, and a
    // readable PNG; only the last makes a layer, and neither of the others shows an error.
    h.dialogs->open_answers = {std::nullopt, text, png};
    h.app->open_crosshair_studio(6);
    StudioWindow* s = the_studio(h);
    ASSERT_TRUE(s);
    for (int i = 0; i < 3; ++i) {
        button(s, "+ Add Photo")->click();
        // Each click is waited out, since the file is read off the UI thread and Add Photo stays
        // disabled while loading.
        ASSERT_TRUE(wait_until([&] { return !s->loading(); }));
    }
    EXPECT_TRUE(h.dialogs->all_answers_used());
    ASSERT_EQ(h.dialogs->open_requests.size(), 3u);
    EXPECT_EQ(h.dialogs->open_requests[0].label, "PNG Images (*.png)");
    EXPECT_EQ(h.dialogs->open_requests[0].parent, s);
    EXPECT_EQ(s->layers().names(), QStringList{"Photo 1"});
    EXPECT_EQ(s->layers().layers()[0].img.size(), QSize(300, 100));
    // Pixel 100 of the top row is blue, so the 300 × 100 photo fills the canvas's full height at
    // scale 200.
    EXPECT_EQ(s->final_export_image().pixel(100, 0), qRgba(0, 0, 255, 255)) << "stretched";
    EXPECT_TRUE(h.dialogs->errors.empty());
}

// The photo is read on a worker thread: meanwhile the window answers (a dot can be added), shows
// that it is busy, and takes no second photo; the photo then lands as the next layer.
TEST(StudioWindow, APhotoIsReadOffTheUiThreadWhileTheWindowShowsItIsBusy) {
    AppHarness h;
    QImage photo(2000, 1500, QImage::Format_RGBA8888);
    photo.fill(QColor(200, 40, 10));
    const QString png = h.dir.filePath("photo.png");
    ASSERT_TRUE(photo.save(png));
    h.dialogs->open_answers = {png};
    h.app->open_crosshair_studio(6);
    StudioWindow* s = the_studio(h);
    ASSERT_TRUE(s);
    QPushButton* add = button(s, "+ Add Photo");
    add->click();
    // Nothing can have come back: the event loop has not run since the click.
    EXPECT_TRUE(s->loading());
    EXPECT_FALSE(add->isEnabled());
    EXPECT_EQ(s->cursor().shape(), Qt::BusyCursor);
    EXPECT_TRUE(s->layers().empty());
    // The window still answers: a dot is added while the photo loads.
    button(s, "+ Add Dot")->click();
    EXPECT_EQ(s->layers().names(), QStringList{"Dot 1"});

    ASSERT_TRUE(wait_until([&] { return !s->loading(); }, 20000));
    // The dot took number 1 while the photo was loading, so the photo lands as Photo 2, on top and
    // active.
    EXPECT_EQ(s->layers().names(), (QStringList{"Dot 1", "Photo 2"}));
    EXPECT_EQ(s->layers().layers()[1].img, photo);
    EXPECT_EQ(s->layers().active_index(), 1);
    EXPECT_EQ(s->layers().shown_scale(1), 200) << "it shows as soon as it lands";
    // Its reduced copies came with it; the exact resize follows from the pool.
    ASSERT_TRUE(wait_until([&] { return !s->resizing(); }, 20000));
    EXPECT_EQ(s->final_export_image(), composite(s->layers().layers()));
    EXPECT_TRUE(add->isEnabled());
    EXPECT_NE(s->cursor().shape(), Qt::BusyCursor);
    EXPECT_TRUE(h.dialogs->all_answers_used());
}

/// A picture large enough that its resizes are not waited for.
QImage large_photo() {
    QImage img(1200, 1000, QImage::Format_RGBA8888);
    for (int y = 0; y < img.height(); ++y) {
        uchar* p = img.scanLine(y);
        for (int x = 0; x < img.width(); ++x, p += 4) {
            p[0] = uchar(x * 7);
            p[1] = uchar(y * 3);
            p[2] = uchar((x ^ y) & 0xff);
            p[3] = uchar(64 + (x + y) % 192);
        }
    }
    return img;
}

/// As large as large_photo() unless told, but with the content of a photo and an alpha ramp.
QImage large_photo_like(int w = 1200, int h = 1000) {
    return photo_like(w, h, {.square = 27, .alpha_fall = 160, .seed = 7});
}

// The largest difference of any one byte after both images go to RGBA8888, alpha not weighted;
// sizes must match, and otherwise only the overlap is compared.
int max_difference(const QImage& a, const QImage& b) {
    EXPECT_EQ(a.size(), b.size());
    const QImage p = a.convertToFormat(QImage::Format_RGBA8888);
    const QImage q = b.convertToFormat(QImage::Format_RGBA8888);
    int worst = 0;
    for (int y = 0; y < std::min(p.height(), q.height()); ++y)
        for (int x = 0; x < std::min(p.width(), q.width()) * 4; ++x)
            worst = std::max(worst, std::abs(p.constScanLine(y)[x] - q.constScanLine(y)[x]));
    return worst;
}

// Scales dragged in turn on the photo's slider before the exact resizes are waited for.
struct ScaleRun {
    const char* name;
    std::vector<double> scales;
};

class ScaleRuns : public testing::TestWithParam<ScaleRun> {};

// While the scale slider of a large photo moves, each new scale shows at once, close to the
// exact result, from the photo's reduced copies; the exact resizes are made off the UI thread.
// When they are done, the preview and what "SAVE TO SLOT" stores are the exact composite of
// the last values, byte for byte: no approximation and no result for an earlier scale is left.
TEST_P(ScaleRuns, TheLastPreviewAndTheSavedImageAreExact) {
    AppHarness h;
    h.app->open_crosshair_studio(6);
    QPointer<StudioWindow> s = the_studio(h);
    ASSERT_TRUE(s);
    // add_layer takes the image directly, with no file dialog and no worker read.
    s->add_layer("Photo", large_photo_like());
    ASSERT_GT(qint64(1200) * 1000, LayerStack::deferred_pixels);
    // A cross on top gives the composite two layers; picking Photo 1 again makes the photo active
    // for the scale drags.
    button(s, "+ Add Cross")->click();
    pick(s->layer_menu(), "Photo 1");
    const auto shown = QImage::Format_ARGB32_Premultiplied;
    for (double scale : GetParam().scales) {
        drag(s->slider(LayerProp::Scale), scale);
        // A drag stores a whole scale within 1 of the value asked, e.g. 96.4 gives 96.
        const int stored = s->layers().layers()[0].scale;
        EXPECT_NEAR(stored, scale, 1);
        // The event loop has not run since: this is the window's own answer to the drag.
        EXPECT_EQ(s->layers().shown_scale(0), stored);
        // Until the exact resize arrives, the picture comes from reduced copies, within 8 steps
        // per byte of the exact composite, and the canvas shows it on black.
        EXPECT_LE(max_difference(s->final_export_image(), composite(s->layers().layers())), 8)
            << "scale " << scale;
        EXPECT_EQ(s->preview_canvas()->pixmap().toImage().convertToFormat(shown),
                  on_black(s->final_export_image()).convertToFormat(shown));
    }
    // Moving X after the last scale leaves an exact resize still pending.
    drag(s->slider(LayerProp::X), 30);
    EXPECT_TRUE(s->resizing());

    ASSERT_TRUE(wait_until([&] { return !s->resizing(); }, 20000));
    const QImage exact = composite(s->layers().layers());
    EXPECT_EQ(s->final_export_image(), exact);
    EXPECT_EQ(s->preview_canvas()->pixmap().toImage().convertToFormat(shown),
              on_black(exact).convertToFormat(shown));
    s->save_button()->click();
    wait_closed(s);
    const QImage* raw = h.app->session().live().custom_raw_images.find(6);
    ASSERT_TRUE(raw);
    // The saved image is the exact composite on black, compared in ARGB32 so that the stored
    // format does not decide.
    EXPECT_EQ(raw->convertToFormat(QImage::Format_ARGB32),
              on_black(exact).convertToFormat(QImage::Format_ARGB32));
}

// Instances are named by each run's name field.
INSTANTIATE_TEST_SUITE_P(Runs, ScaleRuns,
                         testing::Values(ScaleRun{"back_and_forth", {300, 57, 140, 20, 96.4}},
                                         ScaleRun{"to_the_ends", {399.9, 10}},
                                         ScaleRun{"one_step", {250}},
                                         ScaleRun{"and_back_again", {150, 60, 150}}),
                         [](const auto& info) { return std::string(info.param.name); });

// A photo large enough to be halved for its first look lands with it; its reduced copies
// follow from the same worker, and its new scales are then made from them. Once everything
// has come, the preview is exact.
TEST(StudioWindow, AVeryLargePhotoLandsFirstAndItsCopiesFollow) {
    AppHarness h;
    const QString png = h.dir.filePath("photo.png");
    ASSERT_TRUE(large_photo_like(1700, 1650).save(png));
    h.dialogs->open_answers = {png};
    h.app->open_crosshair_studio(6);
    StudioWindow* s = the_studio(h);
    ASSERT_TRUE(s);
    button(s, "+ Add Photo")->click();
    // The layer can land before loading() ends, since the reduced copies follow from the same
    // worker.
    ASSERT_TRUE(wait_until([&] { return !s->layers().empty(); }, 20000));
    EXPECT_EQ(s->layers().shown_scale(0), 200);
    // At first the photo shows at scale 200 but not exactly, within 8 steps of the exact
    // composite.
    EXPECT_FALSE(s->layers().shown_exactly(0));
    EXPECT_LE(max_difference(s->final_export_image(), composite(s->layers().layers())), 8);

    ASSERT_TRUE(wait_until([&] { return !s->loading() && !s->resizing(); }, 20000));
    EXPECT_EQ(s->final_export_image(), composite(s->layers().layers()));
    // A new scale is again approximate until resizing() ends.
    drag(s->slider(LayerProp::Scale), 321);
    EXPECT_FALSE(s->layers().shown_exactly(0));
    EXPECT_LE(max_difference(s->final_export_image(), composite(s->layers().layers())), 8);
    ASSERT_TRUE(wait_until([&] { return !s->resizing(); }, 20000));
    EXPECT_EQ(s->final_export_image(), composite(s->layers().layers()));
}

TEST(StudioWindow, SavingWhileALargePhotoIsResizingStoresTheLatestValues) {
    AppHarness h;
    h.app->open_crosshair_studio(6);
    QPointer<StudioWindow> s = the_studio(h);
    ASSERT_TRUE(s);
    s->add_layer("Photo", large_photo());
    // Two drags in a row leave a resize pending when the save is clicked.
    drag(s->slider(LayerProp::Scale), 150);
    drag(s->slider(LayerProp::Scale), 71);
    ASSERT_TRUE(s->resizing());
    // Built from the stack's latest values before saving: the saved image must be neither an
    // earlier scale's nor an approximation.
    const QImage expected = on_black(composite(s->layers().layers()));
    s->save_button()->click();
    wait_closed(s);
    const QImage* raw = h.app->session().live().custom_raw_images.find(6);
    ASSERT_TRUE(raw);
    EXPECT_EQ(raw->convertToFormat(QImage::Format_ARGB32),
              expected.convertToFormat(QImage::Format_ARGB32));
}

TEST(StudioWindow, ADotKeepsTheColourItWasAddedIn) {
    AppHarness h;
    h.app->open_crosshair_studio(6);
    StudioWindow* s = the_studio(h);
    ASSERT_TRUE(s);
    button(s, "+ Add Dot")->click();
    h.app->session().set_colour("#0000ff");
    button(s, "+ Add Dot")->click();
    // The first dot keeps the session's starting colour, green; changing the colour does not
    // repaint it.
    EXPECT_EQ(s->layers().layers()[0].img.pixel(100, 100), qRgba(0, 255, 0, 255));
    EXPECT_EQ(s->layers().layers()[1].img.pixel(100, 100), qRgba(0, 0, 255, 255));
}

constexpr LayerProp all_props[] = {LayerProp::X, LayerProp::Y, LayerProp::Scale,
                                   LayerProp::Opacity};

QStringList readouts(const StudioWindow* s) {
    QStringList out;
    for (LayerProp prop : all_props) out << s->readout(prop)->text();
    return out;
}

// Beside each slider the active layer's value as stored; without a layer the sliders are
// greyed and the readouts empty.
TEST(StudioWindow, ReadoutsShowTheActiveLayersStoredValues) {
    AppHarness h;
    h.app->open_crosshair_studio(6);
    StudioWindow* s = the_studio(h);
    ASSERT_TRUE(s);
    for (LayerProp prop : all_props) {
        EXPECT_FALSE(s->slider(prop)->isEnabled());
        // Each readout sits right of its slider, and the slider stays centred in its parent.
        const QRect slider = s->slider(prop)->geometry(), readout = s->readout(prop)->geometry();
        EXPECT_EQ(slider.left() + slider.width() / 2, s->slider(prop)->parentWidget()->width() / 2)
            << "the readout pushed its slider off the centre";
        EXPECT_GT(readout.left(), slider.right());
    }
    // Without a layer every readout is empty and every slider disabled.
    EXPECT_EQ(readouts(s), (QStringList{"", "", "", ""}));

    button(s, "+ Add Dot")->click();
    for (LayerProp prop : all_props) EXPECT_TRUE(s->slider(prop)->isEnabled());
    EXPECT_EQ(readouts(s), (QStringList{"0", "0", "200 px", "1.00"}));
    drag(s->slider(LayerProp::X), 23.7);
    drag(s->slider(LayerProp::Y), -40.2);
    drag(s->slider(LayerProp::Scale), 151.9);
    drag(s->slider(LayerProp::Opacity), 0.6);
    // Stored values are truncated towards zero: 23.7 gives 23, −40.2 gives −40 and 151.9 gives
    // 151; opacity shows two decimals.
    EXPECT_EQ(readouts(s), (QStringList{"23", "-40", "151 px", "0.60"}));
    const Layer& dot = s->layers().layers()[0];
    EXPECT_EQ((std::tuple{dot.x, dot.y, dot.scale}), (std::tuple{23, -40, 151}));

    button(s, "+ Add Cross")->click();
    EXPECT_EQ(readouts(s), (QStringList{"0", "0", "200 px", "1.00"}));
    pick(s->layer_menu(), "Dot 1");
    EXPECT_EQ(readouts(s), (QStringList{"23", "-40", "151 px", "0.60"}));

    // Two deletes empty the stack of its two layers.
    button(s, "Delete Layer")->click();
    button(s, "Delete Layer")->click();
    for (LayerProp prop : all_props) EXPECT_FALSE(s->slider(prop)->isEnabled());
    EXPECT_EQ(readouts(s), (QStringList{"", "", "", ""}));
    EXPECT_EQ(menu_items(s->layer_menu()), QStringList{"No Layers"});
    EXPECT_EQ(s->layer_menu()->shown_name(), "No Layers");
}

// The layer buttons act on the active layer: the preview follows the new order, the menu the
// new names, and a number once given is not given again in this studio.
TEST(StudioWindow, DeleteAndMoveLayersWithUniqueNames) {
    AppHarness h;
    h.app->open_crosshair_studio(6);
    StudioWindow* s = the_studio(h);
    ASSERT_TRUE(s);
    // With no layer the three buttons are disabled, their accessible names are their captions, and
    // they lie below the opacity slider and above SAVE TO SLOT.
    for (const char* caption : {"Delete Layer", "Layer Up", "Layer Down"}) {
        QPushButton* b = button(s, caption);
        ASSERT_TRUE(b);
        EXPECT_FALSE(b->isEnabled()) << caption << " with no layer";
        QAccessibleInterface* announced = QAccessible::queryAccessibleInterface(b);
        ASSERT_NE(announced, nullptr);
        EXPECT_EQ(announced->text(QAccessible::Name), caption);
        // Below the table's widgets, above "SAVE TO SLOT".
        EXPECT_GT(b->mapTo(s, QPoint()).y(),
                  s->slider(LayerProp::Opacity)->mapTo(s, QPoint(0, 16)).y());
        EXPECT_LT(b->mapTo(s, QPoint(0, b->height())).y(), s->save_button()->y());
    }

    h.app->session().set_colour("#ff0000");
    button(s, "+ Add Dot")->click();
    h.app->session().set_colour("#00ff00");
    button(s, "+ Add Cross")->click();
    // The export's centre pixel shows the top layer: the last layer in the list is drawn last.
    const auto centre = [&] { return s->final_export_image().pixel(100, 100); };
    EXPECT_EQ(centre(), qRgba(0, 255, 0, 255)) << "the cross, on top, shows at the centre";
    // Layer Up is disabled on the top layer; Layer Down moves the cross under the dot.
    EXPECT_FALSE(button(s, "Layer Up")->isEnabled());
    button(s, "Layer Down")->click();
    EXPECT_EQ(s->layers().names(), (QStringList{"Cross 2", "Dot 1"}));
    EXPECT_EQ(s->layer_menu()->shown_name(), "Cross 2") << "the moved layer stays active";
    EXPECT_EQ(centre(), qRgba(255, 0, 0, 255)) << "the dot, now on top";
    // Layer Down is disabled on the bottom layer.
    EXPECT_FALSE(button(s, "Layer Down")->isEnabled());
    button(s, "Layer Up")->click();
    EXPECT_EQ(s->layers().names(), (QStringList{"Dot 1", "Cross 2"}));
    EXPECT_EQ(centre(), qRgba(0, 255, 0, 255));

    button(s, "Delete Layer")->click();  // "Cross 2"
    EXPECT_EQ(menu_items(s->layer_menu()), QStringList{"Dot 1"});
    EXPECT_EQ(s->layer_menu()->shown_name(), "Dot 1");
    EXPECT_EQ(centre(), qRgba(255, 0, 0, 255));
    // Number 2 stays used after Cross 2 is deleted, so the new dot is Dot 3; it was added in
    // #00ff00, which the saved centre shows.
    button(s, "+ Add Dot")->click();
    EXPECT_EQ(menu_items(s->layer_menu()), (QStringList{"Dot 1", "Dot 3"}));
    EXPECT_EQ(s->final_export_image(), composite(s->layers().layers()));

    // Clicked by caption; the saved image is checked at once, without waiting for the window's
    // deletion.
    button(s, "SAVE TO SLOT")->click();
    ASSERT_TRUE(h.app->session().live().custom_raw_images.contains(6));
    EXPECT_EQ(h.app->session().live().custom_raw_images.find(6)->pixel(100, 100), qRgb(0, 255, 0))
        << "the saved image is the stack as it was left";
}

// Opened by a hotkey while another program is active, the studio waits for the player's click
// before it takes the focus; opened from the control window it is active at once.
TEST(StudioWindow, OpenedFromAnotherProgramItTakesTheFocusOnlyWhenClicked) {
    AppHarness h;
    QApplication::setActiveWindow(nullptr);
    ASSERT_EQ(QApplication::activeWindow(), nullptr);
    // Opened by the hook's press with no active window, the studio waits for a click and its
    // native window does not accept focus.
    h.hook->press("6");
    ASSERT_TRUE(wait_until([&] { return open_studios(h).size() == 1; }));
    QPointer<StudioWindow> s = the_studio(h);
    EXPECT_TRUE(waits_for_click(*s));
    ASSERT_TRUE(s->windowHandle());
    EXPECT_TRUE(s->windowHandle()->flags().testFlag(Qt::WindowDoesNotAcceptFocus));

    QPushButton* dot = button(s, "+ Add Dot");
    // The first click both adds the dot and lets the window take the focus and become active.
    QTest::mouseClick(dot, Qt::LeftButton, {}, dot->rect().center());
    EXPECT_EQ(s->layers().names(), QStringList{"Dot 1"}) << "the first click did nothing";
    EXPECT_FALSE(waits_for_click(*s));
    EXPECT_FALSE(s->windowHandle()->flags().testFlag(Qt::WindowDoesNotAcceptFocus));
    EXPECT_TRUE(wait_until([&] { return QApplication::activeWindow() == s.data(); }));
    s->close();
    wait_closed(s);

    // Opened with the control window active, the studio takes the focus without a click.
    h.root.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&h.root));
    h.row_button(6, "Custom 6")->click();
    s = the_studio(h);
    ASSERT_TRUE(s);
    EXPECT_FALSE(waits_for_click(*s));
    EXPECT_TRUE(wait_until([&] { return QApplication::activeWindow() == s.data(); }));
}

}  // namespace
}  // namespace trelvo::test
