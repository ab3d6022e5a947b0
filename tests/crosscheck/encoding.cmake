# Our request encoders against an independent npm TWS client, byte for byte.
add_executable(crosscheck_encode ${CMAKE_CURRENT_LIST_DIR}/encode_requests.cpp)
target_include_directories(crosscheck_encode PRIVATE ${PROJECT_SOURCE_DIR}/twsclient/client)
target_link_libraries(crosscheck_encode PRIVATE twsclient project_warnings)

find_program(NODE_EXECUTABLE node)
if(NODE_EXECUTABLE AND EXISTS ${PROJECT_SOURCE_DIR}/tests/npm/node_modules/@stoqey/ib)
  add_test(NAME crosscheck.encoding
           COMMAND ${NODE_EXECUTABLE} ${CMAKE_CURRENT_LIST_DIR}/encode_with_stoqey.js $<TARGET_FILE:crosscheck_encode>)
  set_tests_properties(crosscheck.encoding PROPERTIES TIMEOUT 60)
endif()
