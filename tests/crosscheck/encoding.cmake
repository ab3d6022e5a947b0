# Our request encoders against an independent npm TWS client, byte for byte and
# frame by frame in sequence. Without the npm peers the check fails and says so.
find_program(NODE_EXECUTABLE node REQUIRED)
add_executable(crosscheck_encode ${CMAKE_CURRENT_LIST_DIR}/encode_requests.cpp)
target_link_libraries(crosscheck_encode PRIVATE twsclient project_warnings)
add_test(NAME crosscheck.encoding
         COMMAND ${NODE_EXECUTABLE} ${CMAKE_CURRENT_LIST_DIR}/encode_with_stoqey.js $<TARGET_FILE:crosscheck_encode>)
set_tests_properties(crosscheck.encoding PROPERTIES TIMEOUT 60)
# The comparison itself, fed doctored frames that must fail it.
add_test(NAME crosscheck.encode_comparison_catches_doctored_frames
         COMMAND ${NODE_EXECUTABLE} ${CMAKE_CURRENT_LIST_DIR}/encode_compare_test.js)
