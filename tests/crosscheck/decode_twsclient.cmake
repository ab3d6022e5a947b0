# Our own TWS client joins the decode cross-check: what it decodes from tws-sim
# must equal the simulator's own values as well.
add_executable(decode_with_twsclient ${CMAKE_CURRENT_LIST_DIR}/decode_with_twsclient.cpp)
target_link_libraries(decode_with_twsclient PRIVATE twsclient project_warnings)
add_test(NAME crosscheck.decode_sim_answers_with_our_client
  COMMAND ${Python3_EXECUTABLE} ${CMAKE_CURRENT_LIST_DIR}/decode_crosscheck.py
          $<TARGET_FILE:tws-sim> $<TARGET_FILE:decode_expected_from_seed> ${NODE_EXECUTABLE}
          $<TARGET_FILE:decode_with_twsclient>)
set_tests_properties(crosscheck.decode_sim_answers_with_our_client PROPERTIES TIMEOUT 180)
