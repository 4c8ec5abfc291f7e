quorvane_add_test(state_facts_presence_tests
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/CompanyStoreFixture.h
    ${CMAKE_CURRENT_LIST_DIR}/SemverTests.cpp
    ${CMAKE_CURRENT_LIST_DIR}/CompanyFactsTests.cpp
    ${CMAKE_CURRENT_LIST_DIR}/PresenceTests.cpp
  LIBS quorvane_state)
