// "+ Add Photo" with files that are not what they claim: each is refused, or read, without
// waiting for it and without memory beyond what its pixels need.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDeadlineTimer>
#include <QDir>
#include <QPushButton>
#include <atomic>
#include <functional>
#include <thread>

#include "app_harness.h"
#include "peak_memory.h"
#include "png_fixtures.h"
#include "studio/studio_window.h"

namespace trelvo::test {
namespace {

QString write_file(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
    return path;
}

/// A header of 2 × 1 pixels, then a text chunk that declares 2 GiB (less one byte, the most PNG
/// allows) and ends the file: 41 bytes.
QByteArray text_chunk_of_two_gib() {
    const QByteArray header = be32(2) + be32(1) + QByteArray("\x08\x06\0\0\0", 5);
    return QByteArray("\x89PNG\r\n\x1a\n", 8) + png_chunk("IHDR", header) + be32(0x7fffffffu) +
           QByteArray("tEXt");
}

/// Two grey pixels with alpha, 16 bits a channel: (200, 255) and (10, 100) in 8 bits.
QByteArray grey_alpha_16() {
    return png_file(2, 1, 16, 4, QByteArray("\0\xc8\xc8\xff\xff\x0a\x0a\x64\x64", 9));
}

/// Notices a reader that opened the FIFO at path and waits for a writer: opening the write end
/// without blocking succeeds only then. Opening it also lets such a reader go on (to an empty
/// file), so a test that would hang fails instead.
class FifoWatch {
public:
    explicit FifoWatch(const QString& path)
        : thread_([this, name = QFile::encodeName(path)] {
              while (!stop_) {
                  const int fd = ::open(name.constData(), O_WRONLY | O_NONBLOCK);
                  if (fd >= 0) {
                      waited_ = true;
                      ::close(fd);
                  }
                  std::this_thread::sleep_for(std::chrono::milliseconds(50));
              }
          }) {}
    ~FifoWatch() { stop(); }
    bool stop() {
        stop_ = true;
        if (thread_.joinable()) thread_.join();
        return waited_;
    }

private:
    std::atomic<bool> stop_{false}, waited_{false};
    std::thread thread_;
};

struct GateCase {
    const char* name;
    std::function<QString(const QDir&)> make;  // the file chosen in the dialog
    QSize added;                               // the photo layer's size, or empty for none
};

const GateCase gate_cases[] = {
    {"text_chunk_declaring_2_gib",
     [](const QDir& d) { return write_file(d.filePath("text.png"), text_chunk_of_two_gib()); },
     {}},
    {"fifo",
     [](const QDir& d) {
         const QString path = d.filePath("pipe.png");
         EXPECT_EQ(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
         return path;
     },
     {}},
    {"folder",
     [](const QDir& d) {
         d.mkdir("folder.png");
         return d.filePath("folder.png");
     },
     {}},
    {"missing", [](const QDir& d) { return d.filePath("missing.png"); }, {}},
    {"grey_with_alpha_16_bits",
     [](const QDir& d) { return write_file(d.filePath("ga.png"), grey_alpha_16()); },
     {2, 1}},
};

void PrintTo(const GateCase& c, std::ostream* os) { *os << c.name; }

class PhotoGate : public testing::TestWithParam<GateCase> {};

TEST_P(PhotoGate, RefusesWhatIsNoPictureWithoutWaitingOrAllocating) {
    const GateCase& c = GetParam();
    AppHarness h;
    const QString path = c.make(QDir(h.dir.path()));
    h.app->open_crosshair_studio(6);
    QPointer<StudioWindow> s = h.app->studio_window;
    ASSERT_TRUE(s);
    QPushButton* add = nullptr;
    for (auto* b : s->findChildren<QPushButton*>())
        if (b->text() == "+ Add Photo") add = b;
    ASSERT_TRUE(add);

    const bool is_fifo =
        QFileInfo(path).exists() && !QFileInfo(path).isFile() && !QFileInfo(path).isDir();
    std::optional<FifoWatch> watch;
    if (is_fifo) watch.emplace(path);
    const PeakMemory peak;
    ASSERT_TRUE(peak.usable());
    h.dialogs->open_answers.push_back(path);
    add->click();
    QDeadlineTimer deadline(30000);
    while (s->loading() && !deadline.hasExpired()) QTest::qWait(5);
    EXPECT_FALSE(s->loading());
    if (watch) {
        EXPECT_FALSE(watch->stop()) << "the photo path waited for a writer";
    }
    EXPECT_LT(peak.rise_mib(), 64) << "a file of " << QFileInfo(path).size() << " bytes";

    if (c.added.isEmpty()) {
        EXPECT_TRUE(s->layers().empty());
    } else {
        ASSERT_EQ(s->layers().layers().size(), 1u);
        const QImage& img = s->layers().layers()[0].img;
        EXPECT_EQ(img.size(), c.added);
        EXPECT_EQ(img.format(), QImage::Format_RGBA8888);
        EXPECT_EQ(img.pixelColor(1, 0), QColor(10, 10, 10, 100));
    }
    EXPECT_TRUE(h.dialogs->errors.empty()) << "a refused photo shows no message";
}

INSTANTIATE_TEST_SUITE_P(Files, PhotoGate, testing::ValuesIn(gate_cases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace trelvo::test
