# Every sheet run against the demo engine, saved before, during and after its run, light and dark,
# for a person to look at: sheet_gallery <folder>.
add_executable(sheet_gallery ${CMAKE_CURRENT_LIST_DIR}/SheetGallery.cpp)
target_link_libraries(sheet_gallery PRIVATE quorvane_releases_sheets Qt6::Test)
add_dependencies(sheet_gallery quorvane_demo_engine)
