// Where tests and benchmarks find the checkout's own files.
#pragma once

#include <QString>

namespace trelvo::test {

/// The checkout's top folder. It is compiled into one small object of its own, so that no other
/// object carries the checkout's path and a compiler cache shares them between checkouts.
QString source_dir();

}  // namespace trelvo::test
