quorvane_add_test(servers_gate_tests
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/AppsGateTest.cpp
  LIBS quorvane_server_gate)
