# The master key sheet: a view above the store, drawn with the shared look.
add_library(quorvane_access_master_key_sheet STATIC
  ${CMAKE_CURRENT_SOURCE_DIR}/KeyWords.h
  ${CMAKE_CURRENT_SOURCE_DIR}/MasterKeySheet.h
  ${CMAKE_CURRENT_SOURCE_DIR}/MasterKeySheet.cpp)
target_include_directories(quorvane_access_master_key_sheet PUBLIC ${CMAKE_CURRENT_SOURCE_DIR})
target_link_libraries(quorvane_access_master_key_sheet PUBLIC quorvane_access quorvane_look quorvane_platform Qt6::Widgets)
