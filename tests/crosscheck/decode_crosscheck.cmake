# Cross-check of what tws-sim sends: the independent npm client (tests/npm)
# decodes every kind of answer, and the values must be the simulator's own.
find_package(Python3 REQUIRED COMPONENTS Interpreter)
find_program(NODE_EXECUTABLE node REQUIRED)
add_executable(decode_expected_from_seed ${CMAKE_CURRENT_LIST_DIR}/decode_expected_from_seed.cpp)
target_link_libraries(decode_expected_from_seed PRIVATE tws_sim_engine project_warnings)
add_test(NAME crosscheck.decode_sim_answers_with_independent_client
  COMMAND ${Python3_EXECUTABLE} ${CMAKE_CURRENT_LIST_DIR}/decode_crosscheck.py
          $<TARGET_FILE:tws-sim> $<TARGET_FILE:decode_expected_from_seed> ${NODE_EXECUTABLE})
set_tests_properties(crosscheck.decode_sim_answers_with_independent_client PROPERTIES TIMEOUT 120)
# The comparison itself, fed doctored decodings that must fail it.
add_test(NAME crosscheck.decode_comparison_catches_doctored_decodings
         COMMAND ${Python3_EXECUTABLE} ${CMAKE_CURRENT_LIST_DIR}/decode_compare_test.py)
