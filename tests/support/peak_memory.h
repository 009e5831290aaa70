// The process's peak resident memory over a stretch of code, from Linux's own accounting.
#pragma once

#include <QFile>
#include <QRegularExpression>

namespace trelvo::test {

/// VmHWM or VmRSS of this process in KiB, or -1 when it cannot be read.
inline qint64 status_kib(const char* field) {
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly)) return -1;
    const QRegularExpression line(QStringLiteral("%1:\\s*(\\d+) kB").arg(QLatin1String(field)));
    const QRegularExpressionMatch m = line.match(QString::fromLatin1(f.readAll()));
    return m.hasMatch() ? m.captured(1).toLongLong() : -1;
}

/// Measures how far the peak rises above the memory in use when it is made. The kernel's peak
/// is reset to the present use first, so earlier work in the process does not hide a rise.
class PeakMemory {
public:
    PeakMemory() {
        QFile clear(QStringLiteral("/proc/self/clear_refs"));
        reset_ = clear.open(QIODevice::WriteOnly) && clear.write("5") == 1;
        clear.close();
        start_kib_ = status_kib("VmRSS");
    }
    /// False where the peak cannot be reset (not Linux, or an old kernel).
    bool usable() const { return reset_ && start_kib_ >= 0; }
    qint64 rise_mib() const { return (status_kib("VmHWM") - start_kib_) / 1024; }

private:
    bool reset_ = false;
    qint64 start_kib_ = -1;
};

}  // namespace trelvo::test
