// Running the UI thread's event loop until what a test waits for has come.
#pragma once

#include <QCoreApplication>
#include <QElapsedTimer>

namespace trelvo {

/// Runs the UI thread's loop until done() holds or ten seconds pass; whether it holds.
template <typename Done>
bool drain_until(Done done) {
    QElapsedTimer clock;
    clock.start();
    while (!done() && clock.elapsed() < 10000) QCoreApplication::processEvents();
    return done();
}

}  // namespace trelvo
