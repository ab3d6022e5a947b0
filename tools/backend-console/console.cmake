# The interactive backend console: what a person types, and how replies are shown.
add_library(console_input
  ${CMAKE_CURRENT_LIST_DIR}/short_form.cpp
  ${CMAKE_CURRENT_LIST_DIR}/pretty_json.cpp
  ${CMAKE_CURRENT_LIST_DIR}/console_options.cpp)
target_include_directories(console_input PUBLIC ${CMAKE_CURRENT_LIST_DIR})
# Doubles are shown with the agent's own number writer.
target_link_libraries(console_input PUBLIC project_boost PRIVATE agent_protocol project_warnings)

find_library(READLINE_LIBRARY readline REQUIRED)
find_path(READLINE_INCLUDE_DIR readline/readline.h REQUIRED)

add_executable(backend-console
  ${CMAKE_CURRENT_LIST_DIR}/main.cpp
  ${CMAKE_CURRENT_LIST_DIR}/exchange.cpp
  ${CMAKE_CURRENT_LIST_DIR}/step_view.cpp
  ${CMAKE_CURRENT_LIST_DIR}/file_session.cpp
  ${CMAKE_CURRENT_LIST_DIR}/interactive_session.cpp)
target_include_directories(backend-console PRIVATE ${READLINE_INCLUDE_DIR})
target_link_libraries(backend-console PRIVATE backend_server console_input ${READLINE_LIBRARY}
  project_warnings)
