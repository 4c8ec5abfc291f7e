quorvane_add_test(state_records_tests
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/PlaceRecordsTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/ChangesRecordsTest.cpp
  LIBS quorvane_state)

quorvane_add_test(state_store_tests
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/StoreTestKit.h
    ${CMAKE_CURRENT_LIST_DIR}/StoreCreationTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/StatusRefreshTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/StoreStatusTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/CommandProbeTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/StoreQuickLookTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/PageLoadingTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/StoreLoadsTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/StandInEngineTest.cpp
  LIBS quorvane_state)

quorvane_add_test(state_poll_tests
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/PollWhileActiveTest.cpp
  LIBS quorvane_state)
