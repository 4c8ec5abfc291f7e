# Records of changes and releases that the store and the main window hold (the sheet a window asks
# for among them): they build on the engine bridge only.
add_library(quorvane_releases_records STATIC
  ${CMAKE_CURRENT_SOURCE_DIR}/VersionChoices.h
  ${CMAKE_CURRENT_SOURCE_DIR}/VersionChoices.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/TryActivity.h
  ${CMAKE_CURRENT_SOURCE_DIR}/TryActivity.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/PageSheet.h
  ${CMAKE_CURRENT_SOURCE_DIR}/PageSheet.cpp)
target_include_directories(quorvane_releases_records PUBLIC ${CMAKE_CURRENT_SOURCE_DIR})
target_link_libraries(quorvane_releases_records PUBLIC quorvane_engine_bridge)
