# The Windows package: one zip that a user unpacks anywhere and runs agent.exe from.
# Beside agent.exe (linked statically: no DLL needed) go the zone files it dates
# intraday bars with, in zoneinfo\ (Windows has no IANA zone database the date
# library could read), the documentation, and the licences of what is built in.
# Made by `cmake --build --preset windows-package --target package`.

install(TARGETS agent RUNTIME DESTINATION . COMPONENT agent)
install(FILES README.md DESTINATION . COMPONENT agent)
install(FILES docs/protocol.md docs/architecture.md DESTINATION docs COMPONENT agent)

# Debian's tzdata, as compiled zone files, each link copied as the file it names
# (a zip's symbolic links do not unpack on Windows). Only zone files are taken: not
# the posix/ and right/ copies, nor the tables and the text forms.
set(zone_source /usr/share/zoneinfo)
set(zone_copy ${CMAKE_BINARY_DIR}/zoneinfo)
if(NOT EXISTS ${zone_source}/America/New_York)
  message(FATAL_ERROR "${zone_source} is missing: run scripts/install-deps.sh (package tzdata)")
endif()
file(REMOVE_RECURSE ${zone_copy})
file(GLOB_RECURSE zone_files LIST_DIRECTORIES false RELATIVE ${zone_source} ${zone_source}/*)
foreach(zone IN LISTS zone_files)
  if(zone MATCHES "^(posix|right)/" OR zone STREQUAL "localtime")
    continue()
  endif()
  file(READ ${zone_source}/${zone} magic LIMIT 4 HEX)
  if(magic STREQUAL "545a6966")  # "TZif"
    get_filename_component(zone_folder ${zone_copy}/${zone} DIRECTORY)
    file(MAKE_DIRECTORY ${zone_folder})
    file(COPY_FILE ${zone_source}/${zone} ${zone_copy}/${zone})
  endif()
endforeach()
install(DIRECTORY ${zone_copy}/ DESTINATION zoneinfo COMPONENT agent)

# The licences of what agent.exe is built from, as Debian records them.
foreach(licence IN ITEMS
    "/usr/share/doc/libssl-dev/copyright|OpenSSL.txt"
    "/usr/share/common-licenses/Apache-2.0|Apache-2.0.txt"
    "/usr/share/doc/libboost1.81-dev/copyright|Boost.txt"
    "/usr/share/doc/libfmt-dev/copyright|fmt.txt"
    "/usr/share/doc/libhowardhinnant-date-dev/copyright|date.txt"
    "/usr/share/doc/tzdata/copyright|tzdata.txt"
    "/usr/share/doc/mingw-w64-common/copyright|MinGW-w64.txt")
  string(REPLACE "|" ";" licence "${licence}")
  list(GET licence 0 from)
  list(GET licence 1 as)
  install(FILES ${from} DESTINATION licenses RENAME ${as} COMPONENT agent)
endforeach()

set(CPACK_PACKAGE_NAME bridge-agent)
set(CPACK_PACKAGE_VENDOR "bridge-agent developers")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY
  "Links Interactive Brokers TWS to a remote backend over a TLS WebSocket")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_GENERATOR ZIP)
set(CPACK_SYSTEM_NAME win64)
set(CPACK_COMPONENTS_ALL agent)
set(CPACK_ARCHIVE_COMPONENT_INSTALL OFF)
# One folder inside the zip, named like the zip.
set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY ON)
include(CPack)
