# The controls every sheet is built from, also the sheets of keys and access: they draw with the
# shared look and show a streamed run's steps.
add_library(quorvane_sheet_controls STATIC
  ${CMAKE_CURRENT_SOURCE_DIR}/SheetText.h
  ${CMAKE_CURRENT_SOURCE_DIR}/SheetText.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/SheetCard.h
  ${CMAKE_CURRENT_SOURCE_DIR}/SheetCard.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/NoteBox.h
  ${CMAKE_CURRENT_SOURCE_DIR}/NoteBox.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/QuietLink.h
  ${CMAKE_CURRENT_SOURCE_DIR}/QuietLink.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/WaitLine.h
  ${CMAKE_CURRENT_SOURCE_DIR}/WaitLine.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/StepLine.h
  ${CMAKE_CURRENT_SOURCE_DIR}/StepLine.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/RunSteps.h
  ${CMAKE_CURRENT_SOURCE_DIR}/RunSteps.cpp)
target_include_directories(quorvane_sheet_controls PUBLIC ${CMAKE_CURRENT_SOURCE_DIR})
target_link_libraries(quorvane_sheet_controls PUBLIC quorvane_look quorvane_engine_bridge Qt6::Widgets)
