/*
 * Returns the checkout's top folder, fixed at compile time by TRELVO_SOURCE_DIR.
 */
#include "source_tree.h"

namespace trelvo::test {

QString source_dir() { return QStringLiteral(TRELVO_SOURCE_DIR); }

}  // namespace trelvo::test
