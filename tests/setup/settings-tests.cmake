# The settings window and the Cloudflare token against stand-ins for the keyring and the owner's
# approval; the keyring test runs the real Secret Service on a private session bus.
quorvane_add_test(settings_tests
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/SettingsTestKit.h
    ${CMAKE_CURRENT_LIST_DIR}/CloudflareTokenTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/CloudflareSectionTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/SettingsViewTest.cpp
  LIBS quorvane_settings)
target_include_directories(settings_tests PRIVATE ${CMAKE_SOURCE_DIR}/tests/state)

# Under run-under-keyring.sh, which starts a session bus and an unlocked keyring in a private
# home, or (with --no-keyring) a bus where no keyring answers; a skipped test fails the run.
add_executable(settings_keyring_tests ${CMAKE_CURRENT_LIST_DIR}/KeyringTest.cpp)
target_link_libraries(settings_keyring_tests PRIVATE quorvane_settings GTest::gtest GTest::gmock quorvane_test_support)
add_test(NAME settings_keyring_tests
  COMMAND ${CMAKE_CURRENT_LIST_DIR}/run-under-keyring.sh $<TARGET_FILE:settings_keyring_tests>
    --gtest_filter=-NoKeyring.*)
add_test(NAME settings_keyring_missing_tests
  COMMAND ${CMAKE_CURRENT_LIST_DIR}/run-under-keyring.sh --no-keyring $<TARGET_FILE:settings_keyring_tests>
    --gtest_filter=NoKeyring.*)
set_tests_properties(settings_keyring_tests settings_keyring_missing_tests PROPERTIES
  ENVIRONMENT "QT_QPA_PLATFORM=offscreen" TIMEOUT 180)
