# Installing and packaging. `cmake --install` puts the agent under a prefix as the
# component `agent`, and the TWS simulator and the backend console as the
# component `tools`. CPack makes one .deb per component and one .tar.gz with both.
# Packages for a real backend come from the preset `package`, which keeps the
# default AGENT_BACKEND_WS.
include(GNUInstallDirs)

install(TARGETS agent RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT agent)
foreach(tool IN ITEMS tws-sim backend-console)
  if(TARGET ${tool})
    install(TARGETS ${tool} RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT tools)
  endif()
endforeach()

install(FILES README.md docs/protocol.md docs/architecture.md
  DESTINATION ${CMAKE_INSTALL_DOCDIR} COMPONENT agent)

include(${CMAKE_CURRENT_LIST_DIR}/debian_depends.cmake)

set(CPACK_PACKAGE_NAME bridge-agent)
set(CPACK_PACKAGE_VENDOR "bridge-agent developers")
set(CPACK_PACKAGE_CONTACT "bridge-agent developers")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY
  "Links Interactive Brokers TWS to a remote backend over a TLS WebSocket")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_RESOURCE_FILE_README ${PROJECT_SOURCE_DIR}/README.md)
set(CPACK_GENERATOR DEB TGZ)
set(CPACK_COMPONENTS_ALL agent tools)
set(CPACK_COMPONENT_AGENT_DISPLAY_NAME "Bridge agent")
set(CPACK_COMPONENT_TOOLS_DISPLAY_NAME "TWS simulator and backend console")

set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION net)
set(CPACK_DEBIAN_AGENT_PACKAGE_NAME bridge-agent)
set(CPACK_DEBIAN_AGENT_PACKAGE_DEPENDS "${AGENT_DEBIAN_DEPENDS}")
set(CPACK_DEBIAN_TOOLS_PACKAGE_NAME bridge-agent-tools)
set(CPACK_DEBIAN_TOOLS_PACKAGE_DEPENDS "${TOOLS_DEBIAN_DEPENDS}")

# One archive with both components.
set(CPACK_ARCHIVE_COMPONENT_INSTALL OFF)

include(CPack)
