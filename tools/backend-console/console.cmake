# The interactive backend console: what a person types, and how replies are shown.
add_library(console_input
  ${CMAKE_CURRENT_LIST_DIR}/short_form.cpp
  ${CMAKE_CURRENT_LIST_DIR}/pretty_json.cpp)
target_include_directories(console_input PUBLIC ${CMAKE_CURRENT_LIST_DIR})
target_link_libraries(console_input PUBLIC project_boost PRIVATE project_warnings)
