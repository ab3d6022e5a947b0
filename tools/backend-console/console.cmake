# The interactive backend console: what a person types, and how replies are shown.
add_library(console_input
  ${CMAKE_CURRENT_LIST_DIR}/short_form.cpp
  ${CMAKE_CURRENT_LIST_DIR}/pretty_json.cpp
  ${CMAKE_CURRENT_LIST_DIR}/console_options.cpp)
target_include_directories(console_input PUBLIC ${CMAKE_CURRENT_LIST_DIR})
# Doubles are shown with the agent's own number writer.
target_link_libraries(console_input PUBLIC project_boost PRIVATE agent_protocol project_warnings)

# The backtest report page, with the chart library and the page's own script and style
# built in, so that the console writes a page that needs nothing else.
set(report_dir ${CMAKE_CURRENT_LIST_DIR}/report)
set(report_asset_files
  ${report_dir}/lightweight-charts.standalone.production.js ${report_dir}/report.js ${report_dir}/report.css)
set(report_assets_source ${CMAKE_CURRENT_BINARY_DIR}/report_assets.cpp)
add_custom_command(
  OUTPUT ${report_assets_source}
  COMMAND ${CMAKE_COMMAND} -DOUTPUT=${report_assets_source}
          "-DFILES=$<JOIN:${report_asset_files},$<SEMICOLON>>"
          "-DNAMES=chart_library$<SEMICOLON>page_script$<SEMICOLON>page_style"
          -P ${report_dir}/embed_files.cmake
  DEPENDS ${report_asset_files} ${report_dir}/embed_files.cmake
  COMMENT "Building the report page's script and style into backend-console"
  VERBATIM)
add_library(backtest_report
  ${report_dir}/chart_data.cpp
  ${report_dir}/strategy_words.cpp
  ${report_dir}/report_page.cpp
  ${report_assets_source})
target_include_directories(backtest_report PUBLIC ${report_dir})
target_link_libraries(backtest_report PUBLIC project_boost PRIVATE fmt::fmt project_warnings)
# The generated source is one large array; it gains nothing from a unity build.
set_source_files_properties(${report_assets_source} PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)

find_library(READLINE_LIBRARY readline REQUIRED)
find_path(READLINE_INCLUDE_DIR readline/readline.h REQUIRED)

add_executable(backend-console
  ${CMAKE_CURRENT_LIST_DIR}/main.cpp
  ${CMAKE_CURRENT_LIST_DIR}/exchange.cpp
  ${CMAKE_CURRENT_LIST_DIR}/step_view.cpp
  ${CMAKE_CURRENT_LIST_DIR}/backtest_report.cpp
  ${CMAKE_CURRENT_LIST_DIR}/file_session.cpp
  ${CMAKE_CURRENT_LIST_DIR}/interactive_session.cpp)
target_include_directories(backend-console PRIVATE ${READLINE_INCLUDE_DIR})
target_link_libraries(backend-console PRIVATE backend_server console_input backtest_report ${READLINE_LIBRARY}
  project_warnings)
