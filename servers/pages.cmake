# The deploy gate's commands over ssh, and the texts the server pages show: no widgets, so they
# are tested on their own.
add_library(quorvane_server_gate STATIC
  ${CMAKE_CURRENT_SOURCE_DIR}/AppsGate.h
  ${CMAKE_CURRENT_SOURCE_DIR}/AppsGate.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/ServerWords.h
  ${CMAKE_CURRENT_SOURCE_DIR}/ServerWords.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/AppsWords.h
  ${CMAKE_CURRENT_SOURCE_DIR}/AppsWords.cpp)
target_include_directories(quorvane_server_gate PUBLIC ${CMAKE_CURRENT_SOURCE_DIR})
target_link_libraries(quorvane_server_gate PUBLIC quorvane_servers_records quorvane_access quorvane_look)

# The server pages of the workbench window: Overview and Apps, above the store.
add_library(quorvane_server_pages STATIC
  ${CMAKE_CURRENT_SOURCE_DIR}/FormControls.h
  ${CMAKE_CURRENT_SOURCE_DIR}/FormControls.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/OverviewSections.h
  ${CMAKE_CURRENT_SOURCE_DIR}/OverviewSections.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/StackSection.h
  ${CMAKE_CURRENT_SOURCE_DIR}/StackSection.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/CommitPicker.h
  ${CMAKE_CURRENT_SOURCE_DIR}/CommitPicker.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/ServerApps.h
  ${CMAKE_CURRENT_SOURCE_DIR}/ServerApps.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/ServerHome.h
  ${CMAKE_CURRENT_SOURCE_DIR}/ServerHome.cpp)
target_include_directories(quorvane_server_pages PUBLIC ${CMAKE_CURRENT_SOURCE_DIR})
target_link_libraries(quorvane_server_pages PUBLIC quorvane_server_gate quorvane_state quorvane_look
  quorvane_access_master_key_sheet Qt6::Widgets)
