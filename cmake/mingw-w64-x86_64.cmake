# Cross-building for Windows x86-64 with Debian's MinGW-w64 (the posix thread model, which
# std::thread needs). Programs run under Wine: CTest and gtest_discover_tests start them
# through cmake/wine-run.sh. Qt for Windows is found in KELVARO_QT_WINDOWS (see
# scripts/build-qt-windows.sh).
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(KELVARO_MINGW x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${KELVARO_MINGW}-gcc-posix)
set(CMAKE_CXX_COMPILER ${KELVARO_MINGW}-g++-posix)
set(CMAKE_RC_COMPILER ${KELVARO_MINGW}-windres)

set(CMAKE_FIND_ROOT_PATH /usr/${KELVARO_MINGW})
if(DEFINED ENV{KELVARO_QT_WINDOWS})
  set(KELVARO_QT_WINDOWS $ENV{KELVARO_QT_WINDOWS} CACHE PATH "Qt for Windows")
endif()
if(KELVARO_QT_WINDOWS)
  list(APPEND CMAKE_FIND_ROOT_PATH ${KELVARO_QT_WINDOWS})
endif()
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# Qt's libraries are found along the Windows PATH, to which Wine adds WINEPATH. The Wine prefix
# is the build's own (wine/ in it) unless WINEPREFIX names another.
set(CMAKE_CROSSCOMPILING_EMULATOR env "KELVARO_BUILD_WINEPREFIX=${CMAKE_BINARY_DIR}/wine")
if(KELVARO_QT_WINDOWS)
  list(APPEND CMAKE_CROSSCOMPILING_EMULATOR "WINEPATH=${KELVARO_QT_WINDOWS}/bin")
endif()
list(APPEND CMAKE_CROSSCOMPILING_EMULATOR ${CMAKE_CURRENT_LIST_DIR}/wine-run.sh)
