# Building Qt itself for Windows: the project's mingw-w64 toolchain, with packages looked up only
# in the Windows root, so that none of the host's Linux libraries is picked up by Qt's configure.
include(${CMAKE_CURRENT_LIST_DIR}/../mingw-w64-x86_64.cmake)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
