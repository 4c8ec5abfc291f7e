# This computer's device access to a company's Live: the reads, the rediscovery and the connect flow.
list(APPEND STATE_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/StoreLocalAccess.cpp
  ${CMAKE_CURRENT_LIST_DIR}/StoreConnect.cpp)
