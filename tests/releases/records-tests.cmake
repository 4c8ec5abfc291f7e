quorvane_add_test(releases_records_tests
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/VersionChoicesTest.cpp
  LIBS quorvane_releases_records)
