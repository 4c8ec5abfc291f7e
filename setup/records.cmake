# What the store keeps for the setup, settings and workbench windows.
add_library(quorvane_setup_records STATIC
  ${CMAKE_CURRENT_SOURCE_DIR}/WorkbenchPage.h
  ${CMAKE_CURRENT_SOURCE_DIR}/WorkbenchPage.cpp)
target_include_directories(quorvane_setup_records PUBLIC ${CMAKE_CURRENT_SOURCE_DIR})
target_link_libraries(quorvane_setup_records PUBLIC Qt6::Core)
