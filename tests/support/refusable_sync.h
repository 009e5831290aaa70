// Every flush to the disk in the test program that includes this (in one file), Qt's
// included, goes through these, so that a test can make the disk refuse it the way a failing
// device or a full thin volume does.
#pragma once

#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>

inline std::atomic<bool> refuse_sync{false};

extern "C" int fsync(int fd) {
    if (refuse_sync) return errno = EIO, -1;
    return int(syscall(SYS_fsync, fd));
}

extern "C" int fdatasync(int fd) {
    if (refuse_sync) return errno = EIO, -1;
    return int(syscall(SYS_fdatasync, fd));
}
