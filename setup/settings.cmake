# The settings window and the Cloudflare token it keeps in the system keyring.
find_package(Qt6Keychain REQUIRED)
find_package(Qt6 6.4 REQUIRED COMPONENTS DBus)
add_library(quorvane_settings STATIC
  ${CMAKE_CURRENT_SOURCE_DIR}/AdvancedSettings.h ${CMAKE_CURRENT_SOURCE_DIR}/AdvancedSettings.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/CloudflareCheck.h ${CMAKE_CURRENT_SOURCE_DIR}/CloudflareCheck.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/CloudflareSection.h ${CMAKE_CURRENT_SOURCE_DIR}/CloudflareSection.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/CloudflareToken.h ${CMAKE_CURRENT_SOURCE_DIR}/CloudflareToken.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/CompanySettings.h ${CMAKE_CURRENT_SOURCE_DIR}/CompanySettings.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/GeneralSettings.h ${CMAKE_CURRENT_SOURCE_DIR}/GeneralSettings.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/Keyring.h
  ${CMAKE_CURRENT_SOURCE_DIR}/LoginItemControl.h
  ${CMAKE_CURRENT_SOURCE_DIR}/SecretKeyring.h ${CMAKE_CURRENT_SOURCE_DIR}/SecretKeyring.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/SettingsForm.h ${CMAKE_CURRENT_SOURCE_DIR}/SettingsForm.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/SettingsView.h ${CMAKE_CURRENT_SOURCE_DIR}/SettingsView.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/TokenSheet.h ${CMAKE_CURRENT_SOURCE_DIR}/TokenSheet.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/WorkshopSettings.h ${CMAKE_CURRENT_SOURCE_DIR}/WorkshopSettings.cpp)
target_include_directories(quorvane_settings PUBLIC ${CMAKE_CURRENT_SOURCE_DIR})
target_link_libraries(quorvane_settings PUBLIC
  quorvane_state quorvane_look quorvane_platform Qt6::Widgets QCoro6::Core
  PRIVATE Qt6Keychain::Qt6Keychain Qt6::DBus)
