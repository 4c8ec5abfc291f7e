quorvane_add_test(try_page_tests
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/TryPageKit.h
    ${CMAKE_CURRENT_LIST_DIR}/TryRulesTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/TryWorkTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/CompanyTestBrowserTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/TryDrawerTest.cpp
  LIBS quorvane_try_page quorvane_test_https)
target_include_directories(try_page_tests PRIVATE ${CMAKE_CURRENT_LIST_DIR}/../state)

# Pictures of the page in its main states with the demo engine; run by hand under a display.
add_executable(try_page_shots ${CMAKE_CURRENT_LIST_DIR}/TryPageShots.cpp ${CMAKE_CURRENT_LIST_DIR}/../support/TestHome.cpp)
target_include_directories(try_page_shots PRIVATE ${CMAKE_CURRENT_LIST_DIR}/../support)
target_link_libraries(try_page_shots PRIVATE quorvane_try_page Qt6::Test)
target_compile_definitions(try_page_shots PRIVATE
  QUORVANE_DEMO_ENGINE="${CMAKE_SOURCE_DIR}/demo-engine/bin.js"
  QUORVANE_TEST_NODE="${QUORVANE_NODE_EXECUTABLE}")
