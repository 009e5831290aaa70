#include "platform/x11/posix_single_instance.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QMetaObject>
#include <QObject>
#include <QPointer>
#include <QSocketNotifier>
#include <QTimer>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <optional>
#include <thread>
#include <utility>

namespace trelvo {

InstanceClaim claim_single_instance(const QString& files_dir, StartRequest request) {
    return posix::claim_instance_in(
        posix::instance_folder(qEnvironmentVariable("XDG_RUNTIME_DIR"), files_dir), request);
}

namespace posix {
namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

constexpr QByteArrayView show_line = "show\n";
constexpr QByteArrayView take_over_line = "take-over\n";
constexpr QByteArrayView answer_line = "ok\n";
// Longer than any request: a peer that sends more is not one of ours.
constexpr qsizetype longest_request = 32;
constexpr int silent_peer_ms = 2000;

QString os_error(const QString& what, int error) {
    return what + QStringLiteral(": ") + QString::fromLocal8Bit(std::strerror(error));
}

QString shown(const QByteArray& path) { return QFile::decodeName(path); }

class Fd {
public:
    explicit Fd(int fd = -1) : fd_(fd) {}
    Fd(Fd&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
    Fd& operator=(Fd&& other) noexcept {
        reset(std::exchange(other.fd_, -1));
        return *this;
    }
    ~Fd() { reset(); }
    void reset(int fd = -1) {
        if (fd_ >= 0) ::close(fd_);
        fd_ = fd;
    }
    int get() const { return fd_; }
    explicit operator bool() const { return fd_ >= 0; }

private:
    int fd_;
};

InstanceClaim unguarded(QString why) {
    return {.run = true,
            .lock = nullptr,
            .note = QStringLiteral("another copy cannot be kept from starting: ") + why};
}

// The folder and its missing parents, each new one for the user alone.
std::optional<QString> make_folder(const QByteArray& dir) {
    struct stat st {};
    if (::lstat(dir.constData(), &st) == 0) return std::nullopt;
    const qsizetype slash = dir.lastIndexOf('/');
    if (slash > 0)
        if (auto why = make_folder(dir.left(slash))) return why;
    if (::mkdir(dir.constData(), 0700) != 0 && errno != EEXIST)
        return os_error(QStringLiteral("cannot create ") + shown(dir), errno);
    return std::nullopt;
}

// Anyone who may change the folder could swap the lock or the socket for their own.
std::optional<QString> check_private_folder(const QByteArray& dir) {
    struct stat st {};
    if (::lstat(dir.constData(), &st) != 0) return os_error(shown(dir), errno);
    if (!S_ISDIR(st.st_mode)) return shown(dir) + QStringLiteral(" is not a folder");
    if (st.st_uid != ::geteuid()) return shown(dir) + QStringLiteral(" belongs to another user");
    if (st.st_mode & (S_IWGRP | S_IWOTH))
        return shown(dir) + QStringLiteral(" may be changed by other users");
    return std::nullopt;
}

// A regular file of the user's with no other name: never a link planted in its place.
Fd open_lock(const QByteArray& path, QString* why) {
    Fd fd(::open(path.constData(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600));
    if (!fd) {
        *why = os_error(QStringLiteral("cannot open ") + shown(path), errno);
        return Fd();
    }
    struct stat st {};
    if (::fstat(fd.get(), &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != ::geteuid() ||
        st.st_nlink != 1) {
        *why = shown(path) + QStringLiteral(" is not a file of this user's own");
        return Fd();
    }
    return fd;
}

std::optional<sockaddr_un> socket_address(const QByteArray& path, QString* why) {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    if (path.size() >= qsizetype(sizeof address.sun_path)) {
        *why = shown(path) + QStringLiteral(" is too long a name for a socket");
        return std::nullopt;
    }
    std::memcpy(address.sun_path, path.constData(), path.size());
    return address;
}

// Called with the lock held, so a socket already there is a dead copy's, or was planted.
Fd bind_socket(const QByteArray& path, QString* why) {
    const auto address = socket_address(path, why);
    if (!address) return Fd();
    struct stat st {};
    if (::lstat(path.constData(), &st) == 0 &&
        (S_ISDIR(st.st_mode) || ::unlink(path.constData()) != 0)) {
        *why = shown(path) + QStringLiteral(" is in the way and cannot be removed");
        return Fd();
    }
    Fd fd(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0));
    if (!fd) {
        *why = os_error(QStringLiteral("cannot make a socket"), errno);
        return Fd();
    }
    // The socket's file gets the mode of the umask; for the user alone from the start.
    const mode_t old_mask = ::umask(077);
    const int bound =
        ::bind(fd.get(), reinterpret_cast<const sockaddr*>(&*address), sizeof *address);
    const int error = errno;
    ::umask(old_mask);
    if (bound != 0 || ::listen(fd.get(), 8) != 0) {
        *why = os_error(QStringLiteral("cannot listen on ") + shown(path), bound ? error : errno);
        return Fd();
    }
    return fd;
}

bool peer_is_this_user(int fd) {
    ucred peer{};
    socklen_t size = sizeof peer;
    return ::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &peer, &size) == 0 && size == sizeof peer &&
           peer.uid == ::geteuid();
}

int remaining_ms(Clock::time_point deadline) {
    const auto left = std::chrono::duration_cast<milliseconds>(deadline - Clock::now()).count();
    return left > 0 ? int(left) : 0;
}

QByteArray read_answer(int fd, Clock::time_point deadline) {
    QByteArray answer;
    while (answer.size() < answer_line.size()) {
        pollfd p{fd, POLLIN, 0};
        if (::poll(&p, 1, remaining_ms(deadline)) <= 0) break;
        char buffer[8];
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n <= 0) break;
        answer.append(buffer, n);
    }
    return answer;
}

enum class Asked { told, free, failed };

// Sends the request once the running copy listens (it takes the lock a moment before) and
// waits for its answer. A copy that ends meanwhile (its socket gone, or the request cut short)
// leaves the lock free, and this start then takes it.
Asked ask_running_copy(int lock, const QByteArray& path, StartRequest request,
                       Clock::time_point deadline, QString* why) {
    const auto address = socket_address(path, why);
    if (!address) return Asked::failed;
    const QByteArrayView line = request == StartRequest::show ? show_line : take_over_line;
    for (;; std::this_thread::sleep_for(milliseconds(20))) {
        if (::flock(lock, LOCK_EX | LOCK_NB) == 0) return Asked::free;
        if (remaining_ms(deadline) == 0) {
            *why = QStringLiteral("the running copy does not answer");
            return Asked::failed;
        }
        struct stat st {};
        if (::lstat(path.constData(), &st) != 0) continue;
        // A link or a file in the socket's place is not followed.
        if (!S_ISSOCK(st.st_mode) || st.st_uid != ::geteuid()) {
            *why = shown(path) + QStringLiteral(" is not a socket of this user's own");
            return Asked::failed;
        }
        Fd fd(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
        if (::connect(fd.get(), reinterpret_cast<const sockaddr*>(&*address), sizeof *address) != 0)
            continue;
        if (!peer_is_this_user(fd.get())) {
            *why = shown(path) + QStringLiteral(" is served by another user");
            return Asked::failed;
        }
        if (::send(fd.get(), line.data(), line.size(), MSG_NOSIGNAL) != line.size()) continue;
        if (read_answer(fd.get(), deadline) == answer_line) return Asked::told;
    }
}

bool wait_for_lock(int lock, Clock::time_point deadline) {
    for (;;) {
        if (::flock(lock, LOCK_EX | LOCK_NB) == 0) return true;
        if (errno != EWOULDBLOCK || remaining_ms(deadline) == 0) return false;
        // Often: a start made just as the old copy ends would otherwise take the claim first.
        std::this_thread::sleep_for(milliseconds(5));
    }
}

// One request on one accepted connection, read as it arrives so that a slow peer never holds
// up the event loop.
class Connection final : public QObject {
public:
    Connection(Fd fd, const InstanceRequests& requests, QObject* context, QObject* parent)
        : QObject(parent),
          context_(context),
          fd_(std::move(fd)),
          requests_(requests),
          notifier_(fd_.get(), QSocketNotifier::Read, this) {
        connect(&notifier_, &QSocketNotifier::activated, this, [this] { read_some(); });
        // A start sends its request at once; a peer that stays silent is let go.
        QTimer::singleShot(silent_peer_ms, this, [this] { deleteLater(); });
    }

private:
    void read_some() {
        char buffer[longest_request];
        const ssize_t n = ::read(fd_.get(), buffer, sizeof buffer);
        if (n < 0 && (errno == EAGAIN || errno == EINTR)) return;
        if (n > 0) line_.append(buffer, n);
        if (n > 0 && !line_.contains('\n') && line_.size() <= longest_request) return;
        notifier_.setEnabled(false);
        answer(line_);
        deleteLater();
    }

    void answer(const QByteArray& line) {
        std::function<void()> handler;
        if (line == show_line) handler = requests_.show;
        if (line == take_over_line) handler = requests_.end;
        if (!handler) return;
        ::send(fd_.get(), answer_line.data(), answer_line.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
        // After the answer, so that the other start ends at once; from the event loop and on
        // the owner's context, since ending the program deletes the listener and this.
        QMetaObject::invokeMethod(context_, std::move(handler), Qt::QueuedConnection);
    }

    QObject* context_;
    Fd fd_;
    InstanceRequests requests_;
    QSocketNotifier notifier_;
    QByteArray line_;
};

class Listener final : public QObject {
public:
    Listener(Fd fd, InstanceRequests requests, QObject* parent)
        : QObject(parent),
          fd_(std::move(fd)),
          requests_(std::move(requests)),
          notifier_(fd_.get(), QSocketNotifier::Read, this) {
        connect(&notifier_, &QSocketNotifier::activated, this, [this] { accept_waiting(); });
    }

private:
    void accept_waiting() {
        for (;;) {
            Fd peer(::accept4(fd_.get(), nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK));
            if (!peer) return;
            // Only the user's own starts may ask anything of this copy.
            if (!peer_is_this_user(peer.get())) continue;
            new Connection(std::move(peer), requests_, parent(), this);
        }
    }

    Fd fd_;
    InstanceRequests requests_;
    QSocketNotifier notifier_;
};

class PosixInstanceLock final : public InstanceLock {
public:
    PosixInstanceLock(Fd lock, Fd socket, QByteArray socket_path)
        : lock_(std::move(lock)),
          socket_(std::move(socket)),
          socket_path_(std::move(socket_path)) {}

    ~PosixInstanceLock() override {
        delete listener_.data();
        // Still holding the lock: the name is this copy's to remove.
        if (!socket_path_.isEmpty()) ::unlink(socket_path_.constData());
    }

    void listen(QObject& context, InstanceRequests requests) override {
        if (!socket_ || listener_) return;
        listener_ = new Listener(std::move(socket_), std::move(requests), &context);
    }

private:
    Fd lock_;
    Fd socket_;
    QByteArray socket_path_;
    QPointer<Listener> listener_;
};

}  // namespace

QString instance_folder(const QString& runtime_dir, const QString& files_dir) {
    return !runtime_dir.isEmpty() && QDir::isAbsolutePath(runtime_dir) ? runtime_dir : files_dir;
}

InstanceClaim claim_instance_in(const QString& folder, StartRequest request, InstanceTimes times) {
    const QByteArray dir = QFile::encodeName(QDir::cleanPath(folder));
    if (auto why = make_folder(dir)) return unguarded(*why);
    if (auto why = check_private_folder(dir)) return unguarded(*why);
    const QByteArray lock_path = dir + '/' + instance_lock_name;
    const QByteArray socket_path = dir + '/' + instance_socket_name;
    QString why;
    Fd lock = open_lock(lock_path, &why);
    if (!lock) return unguarded(why);
    if (::flock(lock.get(), LOCK_EX | LOCK_NB) != 0) {
        if (errno != EWOULDBLOCK) return unguarded(os_error(shown(lock_path), errno));
        const Asked asked = ask_running_copy(lock.get(), socket_path, request,
                                             Clock::now() + milliseconds(times.answer_ms), &why);
        if (asked == Asked::failed) return {.run = false, .lock = nullptr, .note = why};
        if (asked == Asked::told && request == StartRequest::show)
            return {.run = false, .lock = nullptr, .note = {}};
        if (asked == Asked::told &&
            !wait_for_lock(lock.get(), Clock::now() + milliseconds(times.end_ms)))
            return {.run = false,
                    .lock = nullptr,
                    .note = QStringLiteral("the running copy did not end in time")};
    }
    Fd socket = bind_socket(socket_path, &why);
    // Without the socket the lock still keeps other copies out; they only cannot ask anything.
    const QString note =
        socket ? QString() : QStringLiteral("a second start cannot reach this copy: ") + why;
    return {.run = true,
            .lock = std::make_unique<PosixInstanceLock>(std::move(lock), std::move(socket),
                                                        socket ? socket_path : QByteArray()),
            .note = note};
}

}  // namespace posix
}  // namespace trelvo
