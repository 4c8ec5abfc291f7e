# The sheets of the main window that move work between this computer and Live, and the router
# that picks one for the window's request. They build on the store and the sheet controls.
add_library(quorvane_releases_sheets STATIC
  ${CMAKE_CURRENT_SOURCE_DIR}/HeldRun.h
  ${CMAKE_CURRENT_SOURCE_DIR}/HeldRun.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/RunSheet.h
  ${CMAKE_CURRENT_SOURCE_DIR}/RunSheet.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/UpdateSheet6.h
  ${CMAKE_CURRENT_SOURCE_DIR}/UpdateSheet6.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/PublishChangeList.h
  ${CMAKE_CURRENT_SOURCE_DIR}/PublishChangeList.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/PublishSheet.h
  ${CMAKE_CURRENT_SOURCE_DIR}/PublishSheet.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/PageSheetView.h
  ${CMAKE_CURRENT_SOURCE_DIR}/PageSheetView.cpp)
target_include_directories(quorvane_releases_sheets PUBLIC ${CMAKE_CURRENT_SOURCE_DIR})
target_link_libraries(quorvane_releases_sheets PUBLIC
  quorvane_sheet_controls quorvane_access_sheets quorvane_state quorvane_look Qt6::Widgets QCoro6::Core)
