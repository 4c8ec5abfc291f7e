quorvane_add_test(servers_records_tests
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/GateRecordsTest.cpp
  LIBS quorvane_servers_records)
