// The one-copy guard on Linux, with real locks and sockets in a scratch folder: the second
// start runs on a thread of its own while this thread's event loop is the running copy's.
#include "platform/x11/posix_single_instance.h"

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QObject>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <atomic>
#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <thread>

namespace trelvo::posix {
namespace {

// Quick enough for a test, long enough for a loaded machine to answer.
constexpr InstanceTimes quick{.answer_ms = 3000, .end_ms = 3000};

/// Another start of the program, claimed on a thread while the event loop here runs.
InstanceClaim start_beside(const QString& folder, StartRequest request,
                           InstanceTimes times = quick) {
    std::optional<InstanceClaim> claim;
    std::atomic<bool> done{false};
    std::thread start([&] {
        claim = claim_instance_in(folder, request, times);
        done = true;
    });
    while (!done) QTest::qWait(10);
    start.join();
    QCoreApplication::processEvents();  // the requests it made, queued
    return std::move(*claim);
}

struct Entry {
    qint64 size;
    qint64 modified_ns;
    qint64 inode;
    bool operator==(const Entry&) const = default;
};

/// Every entry of the folder with what a write would change.
std::map<QString, Entry> snapshot(const QString& folder) {
    std::map<QString, Entry> entries;
    QDirIterator it(folder, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    while (it.hasNext()) {
        const QString path = it.next();
        struct stat st {};
        if (::lstat(QFile::encodeName(path).constData(), &st) != 0) continue;
        entries[it.fileName()] = {
            st.st_size, st.st_mtim.tv_sec * 1'000'000'000 + st.st_mtim.tv_nsec, qint64(st.st_ino)};
    }
    return entries;
}

mode_t mode_of(const QString& path) {
    struct stat st {};
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0 ? st.st_mode : 0;
}

class SingleInstance : public testing::Test {
protected:
    QString path(const char* name) const { return QDir(folder).filePath(QLatin1String(name)); }

    /// The running copy, answering from this thread's event loop.
    void start_first() {
        first = claim_instance_in(folder, StartRequest::show, quick);
        ASSERT_TRUE(first.run);
        ASSERT_TRUE(first.lock) << first.note.toStdString();
        ASSERT_TRUE(first.note.isEmpty()) << first.note.toStdString();
        first.lock->listen(context, {.show = [this] { ++shown; }, .end = [this] { on_end(); }});
    }

    QTemporaryDir scratch;
    // Made by the claim itself, with a parent that is missing too.
    QString folder = QDir(scratch.path()).filePath(QStringLiteral("runtime/trelvo"));
    QObject context;
    InstanceClaim first;
    int shown = 0;
    int ended = 0;
    // What the running copy does when asked to end; by default it ends.
    std::function<void()> on_end = [this] {
        ++ended;
        first.lock.reset();
    };
};

TEST(InstanceFolder, IsTheRuntimeFolderWhenTheSystemGivesAnAbsoluteOne) {
    struct Case {
        const char* runtime;
        const char* expected;
    };
    for (const Case& c : {Case{"/run/user/1000", "/run/user/1000"}, Case{"", "/games/trelvo"},
                          Case{"run/user/1000", "/games/trelvo"}}) {
        EXPECT_EQ(instance_folder(QLatin1String(c.runtime), QStringLiteral("/games/trelvo")),
                  QLatin1String(c.expected))
            << "XDG_RUNTIME_DIR=" << c.runtime;
    }
}

TEST_F(SingleInstance, TheFirstStartHoldsALockAndASocketForTheUserAlone) {
    start_first();
    EXPECT_EQ(mode_of(folder) & 07777, 0700u);
    EXPECT_EQ(mode_of(path(instance_lock_name)), S_IFREG | 0600u);
    const mode_t socket = mode_of(path(instance_socket_name));
    EXPECT_TRUE(S_ISSOCK(socket));
    EXPECT_EQ(socket & 0077, 0u) << "others may connect to the socket";

    first.lock.reset();
    EXPECT_FALSE(QFileInfo::exists(path(instance_socket_name)))
        << "the socket outlived the copy that listened on it";
}

TEST_F(SingleInstance, ASecondStartShowsTheRunningCopyAndEndsWritingNothing) {
    start_first();
    const auto before = snapshot(folder);
    const InstanceClaim second = start_beside(folder, StartRequest::show);
    EXPECT_FALSE(second.run);
    EXPECT_FALSE(second.lock);
    EXPECT_TRUE(second.note.isEmpty()) << second.note.toStdString();
    EXPECT_EQ(shown, 1);
    EXPECT_EQ(ended, 0);
    EXPECT_EQ(snapshot(folder), before) << "the second start changed the folder";

    // And again: the running copy keeps answering.
    EXPECT_FALSE(start_beside(folder, StartRequest::show).run);
    EXPECT_EQ(shown, 2);
}

TEST_F(SingleInstance, ATakeOverEndsTheRunningCopyAndGoesOnInItsPlace) {
    start_first();
    InstanceClaim second = start_beside(folder, StartRequest::take_over);
    EXPECT_EQ(ended, 1);
    EXPECT_EQ(shown, 0);
    ASSERT_TRUE(second.run);
    ASSERT_TRUE(second.lock) << second.note.toStdString();
    EXPECT_TRUE(second.note.isEmpty()) << second.note.toStdString();

    // The new copy answers the next start on a socket of its own.
    int second_shown = 0;
    second.lock->listen(context, {.show = [&] { ++second_shown; }, .end = [] {}});
    EXPECT_FALSE(start_beside(folder, StartRequest::show).run);
    EXPECT_EQ(second_shown, 1);
}

TEST_F(SingleInstance, ATakeOverGivesUpWhenTheRunningCopyDoesNotEnd) {
    on_end = [this] { ++ended; };
    start_first();
    const InstanceClaim second =
        start_beside(folder, StartRequest::take_over, {.answer_ms = 3000, .end_ms = 300});
    EXPECT_EQ(ended, 1);
    EXPECT_FALSE(second.run);
    EXPECT_FALSE(second.lock);
    EXPECT_NE(second.note.indexOf(QStringLiteral("did not end")), -1) << second.note.toStdString();
    // The copy that stayed still answers.
    EXPECT_FALSE(start_beside(folder, StartRequest::show).run);
    EXPECT_EQ(shown, 1);
}

TEST_F(SingleInstance, ACopyThatDoesNotAnswerStillKeepsTheSecondStartOut) {
    // Holds the lock and the socket but never runs its event loop's listener.
    InstanceClaim hung = claim_instance_in(folder, StartRequest::show, quick);
    ASSERT_TRUE(hung.lock);
    for (StartRequest request : {StartRequest::show, StartRequest::take_over}) {
        const InstanceClaim second =
            start_beside(folder, request, {.answer_ms = 300, .end_ms = 300});
        EXPECT_FALSE(second.run);
        EXPECT_NE(second.note.indexOf(QStringLiteral("does not answer")), -1)
            << second.note.toStdString();
    }
}

TEST_F(SingleInstance, AStartMadeAsTheRunningCopyEndsTakesItsPlace) {
    for (StartRequest request : {StartRequest::show, StartRequest::take_over}) {
        // A copy that never answers, and ends a moment after the start asked it.
        auto ending =
            std::make_shared<InstanceClaim>(claim_instance_in(folder, StartRequest::show, quick));
        ASSERT_TRUE(ending->lock);
        QTimer::singleShot(300, [ending] { ending->lock.reset(); });
        InstanceClaim next = start_beside(folder, request, {.answer_ms = 5000, .end_ms = 300});
        EXPECT_TRUE(next.run) << next.note.toStdString();
        EXPECT_TRUE(next.lock) << "the start gave up on a copy that had ended";
    }
}

TEST_F(SingleInstance, WhatIsNotARequestIsNeitherAnsweredNorActedOn) {
    start_first();
    const QByteArray socket_path = QFile::encodeName(path(instance_socket_name));
    for (const QByteArray& sent :
         {QByteArray("hello\n"), QByteArray("show"), QByteArray("show\nshow\n"),
          QByteArray("take-over \n"), QByteArray(4096, 's'), QByteArray()}) {
        const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        std::memcpy(address.sun_path, socket_path.constData(), socket_path.size());
        ASSERT_EQ(::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
        ASSERT_EQ(::send(fd, sent.constData(), sent.size(), MSG_NOSIGNAL), sent.size());
        ::shutdown(fd, SHUT_WR);
        QByteArray answer;
        std::atomic<bool> done{false};
        std::thread reader([&] {
            char buffer[16];
            ssize_t n;
            while ((n = ::read(fd, buffer, sizeof buffer)) > 0) answer.append(buffer, n);
            done = true;
        });
        while (!done) QTest::qWait(10);
        reader.join();
        ::close(fd);
        QCoreApplication::processEvents();
        EXPECT_TRUE(answer.isEmpty()) << "answered " << sent.left(20).toStdString();
    }
    EXPECT_EQ(shown, 0);
    EXPECT_EQ(ended, 0);
    // A real request still works after them.
    EXPECT_FALSE(start_beside(folder, StartRequest::show).run);
    EXPECT_EQ(shown, 1);
}

TEST_F(SingleInstance, APeerThatSaysNothingIsLetGo) {
    start_first();
    const QByteArray socket_path = QFile::encodeName(path(instance_socket_name));
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path, socket_path.constData(), socket_path.size());
    ASSERT_EQ(::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    std::atomic<bool> closed{false};
    std::thread reader([&] {
        char byte;
        closed = ::read(fd, &byte, 1) == 0;  // blocks until the running copy hangs up
    });
    EXPECT_TRUE(QTest::qWaitFor([&] { return closed.load(); }, 10000))
        << "the running copy kept a silent connection open";
    ::shutdown(fd, SHUT_RDWR);
    reader.join();
    ::close(fd);
    // And it still answers.
    EXPECT_FALSE(start_beside(folder, StartRequest::show).run);
    EXPECT_EQ(shown, 1);
}

TEST_F(SingleInstance, ADeadCopysSocketIsReplaced) {
    ASSERT_TRUE(QDir().mkpath(folder));
    ASSERT_EQ(::chmod(QFile::encodeName(folder).constData(), 0700), 0);
    QFile stale(path(instance_socket_name));
    ASSERT_TRUE(stale.open(QIODevice::WriteOnly));
    stale.close();
    start_first();
    EXPECT_TRUE(S_ISSOCK(mode_of(path(instance_socket_name))));
    EXPECT_FALSE(start_beside(folder, StartRequest::show).run);
    EXPECT_EQ(shown, 1);
}

// What someone else may have put in the guard's place: never followed, never written through.
TEST_F(SingleInstance, PlantedLinksAndSharedFoldersAreRefused) {
    struct Case {
        const char* what;
        std::function<void(const QString& dir, const QString& elsewhere)> plant;
        const char* note;
    };
    const Case cases[] = {
        {"the lock is a link",
         [](const QString& dir, const QString& elsewhere) {
             QFile::link(elsewhere, QDir(dir).filePath(instance_lock_name));
         },
         "cannot open"},
        {"the lock has a second name",
         [](const QString& dir, const QString& elsewhere) {
             QFile f(elsewhere);
             ASSERT_TRUE(f.open(QIODevice::WriteOnly));
             f.close();
             ASSERT_EQ(
                 ::link(QFile::encodeName(elsewhere).constData(),
                        QFile::encodeName(QDir(dir).filePath(instance_lock_name)).constData()),
                 0);
         },
         "is not a file of this user's own"},
        {"others may write the folder",
         [](const QString& dir, const QString&) {
             ASSERT_EQ(::chmod(QFile::encodeName(dir).constData(), 0777), 0);
         },
         "may be changed by other users"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QTemporaryDir root;
        const QString dir = QDir(root.path()).filePath(QStringLiteral("run"));
        ASSERT_TRUE(QDir().mkdir(dir));
        ASSERT_EQ(::chmod(QFile::encodeName(dir).constData(), 0700), 0);
        const QString elsewhere = QDir(root.path()).filePath(QStringLiteral("victim"));
        c.plant(dir, elsewhere);
        const auto victim_before = snapshot(root.path());

        const InstanceClaim claim = claim_instance_in(dir, StartRequest::show, quick);
        // The program still starts, unguarded, and says why.
        EXPECT_TRUE(claim.run);
        EXPECT_FALSE(claim.lock);
        EXPECT_NE(claim.note.indexOf(QLatin1String(c.note)), -1) << claim.note.toStdString();
        EXPECT_EQ(snapshot(root.path()), victim_before);
    }

    // The folder itself a link to a folder.
    QTemporaryDir root;
    const QString real = QDir(root.path()).filePath(QStringLiteral("real"));
    ASSERT_TRUE(QDir().mkdir(real));
    const QString linked = QDir(root.path()).filePath(QStringLiteral("linked"));
    ASSERT_TRUE(QFile::link(real, linked));
    const InstanceClaim claim = claim_instance_in(linked, StartRequest::show, quick);
    EXPECT_TRUE(claim.run);
    EXPECT_FALSE(claim.lock);
    EXPECT_TRUE(QDir(real).isEmpty()) << "the guard was made through a link";
}

TEST_F(SingleInstance, ASecondStartDoesNotTalkToASocketInAnotherPlace) {
    start_first();
    // The running copy's socket swapped for a link to it: the same listener, reached through
    // a name that is not a socket of its own.
    const QString moved = QDir(scratch.path()).filePath(QStringLiteral("moved.socket"));
    ASSERT_TRUE(QFile::rename(path(instance_socket_name), moved));
    ASSERT_TRUE(QFile::link(moved, path(instance_socket_name)));
    const InstanceClaim second = start_beside(folder, StartRequest::show);
    EXPECT_FALSE(second.run);
    EXPECT_NE(second.note.indexOf(QStringLiteral("is not a socket")), -1)
        << second.note.toStdString();
    EXPECT_EQ(shown, 0);
}

}  // namespace
}  // namespace trelvo::posix
