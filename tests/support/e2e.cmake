# The end-to-end test harness: include() this from a test folder, then call
# add_e2e_test(<target> <sources>...). Each such test drives the real `agent` binary
# over real sockets, one test per network namespace (see in_netns.sh).
include_guard(GLOBAL)

# Cache entries, not plain variables: the guard makes later includes from other
# folders skip this file, and they need the same settings.
set(E2E_SUPPORT_DIR ${CMAKE_CURRENT_LIST_DIR} CACHE INTERNAL "")
set(E2E_CERT_DIR ${CMAKE_BINARY_DIR}/test-certs CACHE INTERNAL "")

# The certificates are made once per build tree by the same script a person would use.
set(e2e_cert_files ca.pem localhost.pem localhost.key other-host.pem other-host.key untrusted.pem untrusted.key)
list(TRANSFORM e2e_cert_files PREPEND ${E2E_CERT_DIR}/ OUTPUT_VARIABLE e2e_cert_paths)
add_custom_command(
  OUTPUT ${e2e_cert_paths}
  COMMAND bash ${PROJECT_SOURCE_DIR}/scripts/make-test-certs.sh ${E2E_CERT_DIR}
  DEPENDS ${PROJECT_SOURCE_DIR}/scripts/make-test-certs.sh
  COMMENT "Making test certificates")
add_custom_target(e2e_test_certs DEPENDS ${e2e_cert_paths})

# The agent dials a fixed URL; the stand-in backend listens on its port.
if(AGENT_BACKEND_WS MATCHES "^wss://(localhost|127\\.0\\.0\\.1):([0-9]+)/")
  set(E2E_BACKEND_PORT ${CMAKE_MATCH_2} CACHE INTERNAL "")
else()
  set(E2E_BACKEND_PORT 0 CACHE INTERNAL "")
  message(STATUS "AGENT_BACKEND_WS is not a loopback URL with a port: end-to-end tests are not added")
endif()

add_library(e2e_support STATIC ${E2E_SUPPORT_DIR}/child_process.cpp ${E2E_SUPPORT_DIR}/agent_harness.cpp)
target_include_directories(e2e_support PUBLIC ${E2E_SUPPORT_DIR})
target_link_libraries(e2e_support PUBLIC backend_server Threads::Threads PRIVATE project_warnings)
target_compile_definitions(e2e_support PRIVATE
  E2E_AGENT_BINARY="$<TARGET_FILE:agent>"
  E2E_CERT_DIR="${E2E_CERT_DIR}"
  E2E_BACKEND_URL="${AGENT_BACKEND_WS}"
  E2E_BACKEND_PORT=${E2E_BACKEND_PORT})
if(TARGET tws-sim)
  target_compile_definitions(e2e_support PRIVATE E2E_TWS_SIM_BINARY="$<TARGET_FILE:tws-sim>")
endif()

execute_process(COMMAND unshare --net true RESULT_VARIABLE e2e_root_netns OUTPUT_QUIET ERROR_QUIET)
execute_process(COMMAND unshare --map-root-user --net true RESULT_VARIABLE e2e_user_netns OUTPUT_QUIET ERROR_QUIET)
if(e2e_root_netns EQUAL 0 OR e2e_user_netns EQUAL 0)
  set(E2E_TEST_LOCK "" CACHE INTERNAL "")
else()
  # No namespaces here: the tests share the host's ports and must take turns.
  set(E2E_TEST_LOCK RESOURCE_LOCK agent_fixed_ports CACHE INTERNAL "")
endif()

# ctest starts the costliest tests first. A fresh build tree has no timings of its
# own yet, so the end-to-end tests, which take seconds where others take
# milliseconds, say so themselves; SLOW marks those that take most of a minute.
set(E2E_TEST_COST 10 CACHE INTERNAL "")
set(E2E_SLOW_TEST_COST 100 CACHE INTERNAL "")

# add_e2e_test(<target> [SLOW] <sources>...)
function(add_e2e_test target)
  if(E2E_BACKEND_PORT EQUAL 0)
    return()
  endif()
  cmake_parse_arguments(PARSE_ARGV 1 e2e "SLOW" "" "")
  set(cost ${E2E_TEST_COST})
  if(e2e_SLOW)
    set(cost ${E2E_SLOW_TEST_COST})
  endif()
  add_executable(${target} ${e2e_UNPARSED_ARGUMENTS})
  target_link_libraries(${target} PRIVATE e2e_support GTest::gtest_main project_warnings)
  add_dependencies(${target} agent e2e_test_certs)
  if(TARGET tws-sim)
    add_dependencies(${target} tws-sim)
  endif()
  set_target_properties(${target} PROPERTIES CROSSCOMPILING_EMULATOR ${E2E_SUPPORT_DIR}/in_netns.sh)
  gtest_discover_tests(${target} DISCOVERY_TIMEOUT 60 NO_PRETTY_VALUES
                       PROPERTIES TIMEOUT 120 COST ${cost} ${E2E_TEST_LOCK})
endfunction()

# An end-to-end test that also runs tws-sim, through the shared session of
# tests/tws_e2e (agent + backend + simulator with a journal).
function(add_tws_e2e_test target)
  if(E2E_BACKEND_PORT EQUAL 0 OR NOT TARGET tws-sim)
    return()
  endif()
  add_e2e_test(${target} ${ARGN})
  target_link_libraries(${target} PRIVATE tws_e2e_session)
endfunction()
