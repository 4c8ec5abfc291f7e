# Starting the companies chosen for login, and where that choice is kept.
list(APPEND STATE_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/LoginStartChoice.h
  ${CMAKE_CURRENT_LIST_DIR}/LoginStartChoice.cpp
  ${CMAKE_CURRENT_LIST_DIR}/StoreLoginStart.cpp)
