# This computer's device access in the store: reads, rediscovery and the connect flow, on the
# stand-in engine and the stand-in enclave tools of the access tests.
get_filename_component(ACCESS_TEST_DIR ${CMAKE_CURRENT_SOURCE_DIR}/../access ABSOLUTE)
quorvane_add_test(state_device_access_tests
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/DeviceAccessKit.h
    ${CMAKE_CURRENT_LIST_DIR}/LocalAccessTests.cpp
    ${CMAKE_CURRENT_LIST_DIR}/ConnectFlowTests.cpp
    ${ACCESS_TEST_DIR}/EnclaveStandIn.cpp
    ${ACCESS_TEST_DIR}/EnclaveStandIn.h
  LIBS quorvane_state)
target_include_directories(state_device_access_tests PRIVATE ${ACCESS_TEST_DIR})
target_compile_definitions(state_device_access_tests PRIVATE
  QUORVANE_ACCESS_STANDINS="${ACCESS_TEST_DIR}/standins")
