# The workbench window: its sidebar and pages, the log view and the developer's sources page.
add_library(quorvane_workbench STATIC
  ${CMAKE_CURRENT_SOURCE_DIR}/Workbench.h ${CMAKE_CURRENT_SOURCE_DIR}/Workbench.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/WorkbenchSidebar.h ${CMAKE_CURRENT_SOURCE_DIR}/WorkbenchSidebar.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/WorkbenchPages.h ${CMAKE_CURRENT_SOURCE_DIR}/WorkbenchPages.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/WorkbenchControls.h ${CMAKE_CURRENT_SOURCE_DIR}/WorkbenchControls.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/LogCard.h ${CMAKE_CURRENT_SOURCE_DIR}/LogCard.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/FrameHome.h ${CMAKE_CURRENT_SOURCE_DIR}/FrameHome.cpp)
target_include_directories(quorvane_workbench PUBLIC ${CMAKE_CURRENT_SOURCE_DIR})
target_link_libraries(quorvane_workbench PUBLIC
  quorvane_state quorvane_look quorvane_platform Qt6::Widgets QCoro6::Core
  quorvane_server_pages quorvane_owner_password quorvane_try_page)
