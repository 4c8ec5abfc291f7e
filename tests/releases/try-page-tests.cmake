quorvane_add_test(try_page_tests
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/TryPageKit.h
    ${CMAKE_CURRENT_LIST_DIR}/TryRulesTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/TryWorkTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/CompanyTestBrowserTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/TryDrawerTest.cpp
  LIBS quorvane_try_page quorvane_test_https)
target_include_directories(try_page_tests PRIVATE ${CMAKE_CURRENT_LIST_DIR}/../state)
