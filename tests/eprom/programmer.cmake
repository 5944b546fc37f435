# Tests of the programmer dialog beside the end-to-end cases: its resource
# template as the resource compiler builds it from qvBurn.rc.
add_executable(eprom_dialog_template_test dialog_template_test.cpp)
qv_add_resources(eprom_dialog_template_test ${PROJECT_SOURCE_DIR}/eprom/qvBurn.rc)
target_include_directories(eprom_dialog_template_test PRIVATE ${PROJECT_SOURCE_DIR}/platform/rc)
target_link_libraries(eprom_dialog_template_test PRIVATE qv_winapi GTest::gtest_main)
gtest_discover_tests(eprom_dialog_template_test TEST_PREFIX eprom_)

# The combo-box mapping and its warnings, in-process on the headless backend.
add_executable(eprom_selection_combos_test selection_combos_test.cpp
               ${PROJECT_SOURCE_DIR}/eprom/selection_combos.cpp
               ${PROJECT_SOURCE_DIR}/eprom/warnings.cpp)
target_include_directories(eprom_selection_combos_test PRIVATE ${PROJECT_SOURCE_DIR}/eprom)
target_link_libraries(eprom_selection_combos_test PRIVATE qv_image qv_platform GTest::gtest_main)
gtest_discover_tests(eprom_selection_combos_test TEST_PREFIX eprom_
                     PROPERTIES ENVIRONMENT QV_UI=headless)
