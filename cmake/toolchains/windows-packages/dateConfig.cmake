# Howard Hinnant's date for the Windows build: the calendar part, header-only.
# Its time-zone part reads the system's zone files at run time and Windows has
# none; twsclient reads the zone files shipped beside agent.exe itself
# (twsclient/client/historical/zone_offset_windows.cpp), so date::date-tz only
# stands for the headers.
include(${CMAKE_CURRENT_LIST_DIR}/windows_headers.cmake)
set(date_VERSION 3.0.1)
if(NOT TARGET date::date)
  add_library(date::date INTERFACE IMPORTED GLOBAL)
  set_target_properties(date::date PROPERTIES INTERFACE_INCLUDE_DIRECTORIES "${WINDOWS_HEADERS_DIR}")
  add_library(date::date-tz INTERFACE IMPORTED GLOBAL)
  set_target_properties(date::date-tz PROPERTIES INTERFACE_LINK_LIBRARIES date::date)
endif()
