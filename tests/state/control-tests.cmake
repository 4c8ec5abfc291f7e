quorvane_add_test(state_control_tests
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/ControlTests.cpp
    ${CMAKE_CURRENT_LIST_DIR}/OpeningTests.cpp
    ${CMAKE_CURRENT_LIST_DIR}/MisbehavingEngineTests.cpp
  LIBS quorvane_state)
