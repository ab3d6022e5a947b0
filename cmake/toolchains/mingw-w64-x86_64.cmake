# Cross-building for 64-bit Windows on Debian with MinGW-w64 (GCC 12, POSIX threads
# model: std::thread and std::mutex). Everything is linked statically, so agent.exe
# needs no DLL beside it.
#
# The libraries come from this machine, not from Windows packages: Boost, fmt and
# date are header-only here (Debian's headers, Boost.JSON compiled from its own
# source), and OpenSSL is the static build of scripts/windows-openssl.sh, found in
# WINDOWS_OPENSSL_ROOT (by default build/windows/openssl under the source tree).
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(CMAKE_C_COMPILER x86_64-w64-mingw32-gcc-posix)
set(CMAKE_CXX_COMPILER x86_64-w64-mingw32-g++-posix)
set(CMAKE_RC_COMPILER x86_64-w64-mingw32-windres)

# Only the MinGW sysroot is searched for headers and libraries; programs run here.
set(CMAKE_FIND_ROOT_PATH /usr/x86_64-w64-mingw32)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# Windows 10 and later: the Winsock calls Asio uses.
set(CMAKE_CXX_FLAGS_INIT "-D_WIN32_WINNT=0x0A00")
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static")

get_filename_component(_windows_source_dir "${CMAKE_CURRENT_LIST_DIR}/../.." ABSOLUTE)
set(WINDOWS_OPENSSL_ROOT "${_windows_source_dir}/build/windows/openssl"
  CACHE PATH "OpenSSL built for Windows by scripts/windows-openssl.sh")
# Where the find_package() calls of the project find Boost, fmt and date.
set(WINDOWS_PACKAGES_DIR "${CMAKE_CURRENT_LIST_DIR}/windows-packages")
set(Boost_DIR "${WINDOWS_PACKAGES_DIR}" CACHE PATH "")
set(fmt_DIR "${WINDOWS_PACKAGES_DIR}" CACHE PATH "")
set(date_DIR "${WINDOWS_PACKAGES_DIR}" CACHE PATH "")
set(OPENSSL_ROOT_DIR "${WINDOWS_OPENSSL_ROOT}")
set(OPENSSL_USE_STATIC_LIBS TRUE)
# OPENSSL_ROOT_DIR lies outside the MinGW sysroot, which is the only root searched.
list(APPEND CMAKE_FIND_ROOT_PATH "${WINDOWS_OPENSSL_ROOT}")
