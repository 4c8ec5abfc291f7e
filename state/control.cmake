# Company control, and opening a company's studio, app, folder, log, help and coding agent.
list(APPEND STATE_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/StoreControl.cpp
  ${CMAKE_CURRENT_LIST_DIR}/StoreOpening.cpp)
