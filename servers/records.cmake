# Records of the server answers: they build on the engine bridge only.
add_library(quorvane_servers_records STATIC
  ${CMAKE_CURRENT_SOURCE_DIR}/ServerRecords.h
  ${CMAKE_CURRENT_SOURCE_DIR}/ServerRecords.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/GateRecords.h
  ${CMAKE_CURRENT_SOURCE_DIR}/GateRecords.cpp)
target_include_directories(quorvane_servers_records PUBLIC ${CMAKE_CURRENT_SOURCE_DIR})
target_link_libraries(quorvane_servers_records PUBLIC quorvane_engine_bridge)
