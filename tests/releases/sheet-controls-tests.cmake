# The sheet controls, drawn offscreen as a user would see them.
quorvane_add_test(sheet_controls_tests
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/SheetControlsTest.cpp
  LIBS quorvane_sheet_controls)
