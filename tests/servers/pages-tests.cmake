quorvane_add_test(servers_gate_tests
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/AppsGateTest.cpp ${CMAKE_CURRENT_LIST_DIR}/PageWordsTest.cpp
  LIBS quorvane_server_gate)

quorvane_add_test(servers_pages_tests
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/ServerPagesTest.cpp
  LIBS quorvane_server_pages)
