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
