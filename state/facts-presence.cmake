# What the store derives for the views: a company's facts, the versions it compares, and the
# presence its point and window show.
list(APPEND STATE_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/Semver.h
  ${CMAKE_CURRENT_LIST_DIR}/Semver.cpp
  ${CMAKE_CURRENT_LIST_DIR}/CompanyFacts.h
  ${CMAKE_CURRENT_LIST_DIR}/CompanyFacts.cpp
  ${CMAKE_CURRENT_LIST_DIR}/Presence.h
  ${CMAKE_CURRENT_LIST_DIR}/Presence.cpp
  ${CMAKE_CURRENT_LIST_DIR}/StoreFacts.cpp
  ${CMAKE_CURRENT_LIST_DIR}/StorePresence.cpp)
