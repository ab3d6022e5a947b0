# The header-only libraries of this machine, for the Windows build: a folder that
# holds Debian's boost/, fmt/ and date/ headers and nothing else, so that no Linux
# system header is ever on the MinGW include path.
include_guard(GLOBAL)
set(_windows_headers "${CMAKE_BINARY_DIR}/windows-headers")
foreach(_library IN ITEMS boost fmt date)
  if(NOT EXISTS "/usr/include/${_library}")
    message(FATAL_ERROR "/usr/include/${_library} is missing: run scripts/install-deps.sh")
  endif()
  if(NOT EXISTS "${_windows_headers}/${_library}")
    file(MAKE_DIRECTORY "${_windows_headers}")
    file(CREATE_LINK "/usr/include/${_library}" "${_windows_headers}/${_library}" SYMBOLIC)
  endif()
endforeach()
set(WINDOWS_HEADERS_DIR "${_windows_headers}")
