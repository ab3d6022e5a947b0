# Boost for the Windows build: Debian's headers; Boost.JSON compiled from its own
# source into the program, as the library's documentation offers.
include(${CMAKE_CURRENT_LIST_DIR}/windows_headers.cmake)
set(Boost_VERSION 1.81.0)
set(Boost_FOUND TRUE)
set(Boost_json_FOUND TRUE)
if(NOT TARGET Boost::headers)
  add_library(Boost::headers INTERFACE IMPORTED GLOBAL)
  set_target_properties(Boost::headers PROPERTIES
    INTERFACE_INCLUDE_DIRECTORIES "${WINDOWS_HEADERS_DIR}"
    INTERFACE_COMPILE_DEFINITIONS "BOOST_ALL_NO_LIB"
    # Asio's sockets and AcceptEx.
    INTERFACE_LINK_LIBRARIES "ws2_32;mswsock")
  add_library(boost_json_source STATIC "${CMAKE_CURRENT_LIST_DIR}/boost_json.cpp")
  target_link_libraries(boost_json_source PUBLIC Boost::headers)
  set_target_properties(boost_json_source PROPERTIES UNITY_BUILD OFF)
  add_library(Boost::json ALIAS boost_json_source)
endif()
