# Store operations that other groups will own; remove with StoreStandIns.cpp once they do.
list(APPEND STATE_SOURCES ${CMAKE_CURRENT_LIST_DIR}/StoreStandIns.cpp)
