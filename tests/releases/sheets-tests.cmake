# The sheets of publishing, updating, the way back and Live's state, and the router and window host
# that show them, offscreen on the scripted stand-in engine.
quorvane_add_test(releases_sheets_tests
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/SheetsTestKit.h
          ${CMAKE_CURRENT_LIST_DIR}/RunSheetTests.cpp
          ${CMAKE_CURRENT_LIST_DIR}/UpdateSheetTests.cpp
          ${CMAKE_CURRENT_LIST_DIR}/PublishSheetTests.cpp
          ${CMAKE_CURRENT_LIST_DIR}/RouterTests.cpp
  LIBS quorvane_releases_sheets quorvane_app)

# Every sheet run against the demo engine, saved before, during and after its run, light and dark,
# for a person to look at: sheet_gallery <folder>.
add_executable(sheet_gallery ${CMAKE_CURRENT_LIST_DIR}/SheetGallery.cpp)
target_link_libraries(sheet_gallery PRIVATE quorvane_releases_sheets Qt6::Test)
add_dependencies(sheet_gallery quorvane_demo_engine)
