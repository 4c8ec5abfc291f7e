# The sheet pieces, drawn offscreen as a user would see them.
quorvane_add_test(sheet_pieces_tests
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/SheetPiecesTest.cpp
  LIBS quorvane_sheet_pieces)
