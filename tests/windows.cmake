# The tests of the Windows build (scripts/build-windows.sh): the platform
# code with the native back ends, the document, the lint and the test run
# engine, and kestrel-cli.exe itself, each suite one program that ctest starts
# through CMAKE_CROSSCOMPILING_EMULATOR (wine) once; one wine start per test
# case would cost more than the tests.
#
# Left out, each for its reason:
# - the Wine prefix back end (tests/platform/wine/, and the suites that build
#   a prefix with support/prefix_builder: test_name_case, test_user_name,
#   test_wine_hive, most of tests/testrun/, tests/app/test_cli): it reads a
#   prefix through POSIX calls (openat, fstatat, symbolic links for the
#   drives) and is not built for Windows;
# - POSIX permissions, FIFOs, sockets, extended attributes and a child
#   process made with fork (support/unprivileged, support/run_program: the
#   rest of tests/app/, and the few cases of test_ini_file and
#   test_plugin_writer that are left out there with #ifndef _WIN32 and their
#   reason): what they check does not exist on Windows;
# - strace (test_strace_read_only) and the hostile-tree run, which need Linux;
# - tests/differential/ and tests/wine/, which compare the Linux build with
#   Wine.
add_library(kestrel_test_support STATIC support/temp_dir.cpp support/hostile_plugins.cpp)
target_include_directories(kestrel_test_support PUBLIC ${CMAKE_CURRENT_SOURCE_DIR})
target_link_libraries(kestrel_test_support PUBLIC kestrel_core GTest::gtest GTest::gmock)

set(windows_suite_platform
    platform/test_deep_key_tree.cpp platform/test_ini_file.cpp platform/test_memory_registry.cpp
    platform/test_reg_export.cpp
    platform/test_text.cpp platform/test_text_encoding.cpp)
file(GLOB windows_native_tests CONFIGURE_DEPENDS platform/win32/*.cpp)
list(APPEND windows_suite_platform ${windows_native_tests})
file(GLOB windows_suite_document CONFIGURE_DEPENDS document/*.cpp)
set(windows_suite_lint lint/test_plugin_lint.cpp)
set(windows_suite_testrun testrun/test_registry_evaluation.cpp testrun/test_run_results.cpp
    testrun/test_log_compare.cpp)

# A private prefix for the tests, made by the first wine start (the setup
# below), so that nothing of the user's ~/.wine is read or changed.
set(windows_test_prefix ${CMAKE_BINARY_DIR}/wine-prefix)
set(windows_test_environment "WINEPREFIX=${windows_test_prefix};WINEDEBUG=-all")
if(CMAKE_CROSSCOMPILING)
  add_test(NAME windows_wine_prefix COMMAND ${CMAKE_COMMAND} -E env WINEPREFIX=${windows_test_prefix} WINEDEBUG=-all
                                             ${CMAKE_CROSSCOMPILING_EMULATOR} cmd /c exit)
  set_tests_properties(windows_wine_prefix PROPERTIES FIXTURES_SETUP windows_prefix LABELS core TIMEOUT 600)
endif()

foreach(suite platform document lint testrun)
  add_executable(kestrel_${suite}_tests ${windows_suite_${suite}})
  target_link_libraries(kestrel_${suite}_tests PRIVATE kestrel_test_support GTest::gtest_main)
  target_compile_definitions(kestrel_${suite}_tests PRIVATE KESTREL_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
  add_test(NAME kestrel_${suite}_tests COMMAND kestrel_${suite}_tests)
  set_tests_properties(kestrel_${suite}_tests PROPERTIES LABELS core TIMEOUT 600
                       ENVIRONMENT "${windows_test_environment}" FIXTURES_REQUIRED windows_prefix)
endforeach()

# kestrel-cli.exe itself, on the machine: the test prefix.
if(CMAKE_CROSSCOMPILING AND CMAKE_CROSSCOMPILING_EMULATOR)
  add_test(NAME windows_cli_machine_run
           COMMAND ${CMAKE_COMMAND} -DWINE=${CMAKE_CROSSCOMPILING_EMULATOR} -DCLI=$<TARGET_FILE:kestrel-cli>
                   -DPREFIX=${windows_test_prefix} -DWORK=${CMAKE_BINARY_DIR}/cli-check
                   -P ${CMAKE_CURRENT_SOURCE_DIR}/app/windows_cli_check.cmake)
  set_tests_properties(windows_cli_machine_run PROPERTIES LABELS core TIMEOUT 600 FIXTURES_REQUIRED windows_prefix)
endif()

# Both worlds agree: the Linux kestrel-cli reading a prefix's files and
# kestrel-cli.exe reading the same prefix through Wine give the same logs
# (tests/windows/agreement.sh). Needs the Linux build's program.
set(KESTREL_LINUX_CLI ${PROJECT_SOURCE_DIR}/build/bin/kestrel-cli CACHE FILEPATH
    "The Linux kestrel-cli the agreement test compares with")
if(CMAKE_CROSSCOMPILING)
  add_test(NAME windows_agreement
           COMMAND sh ${CMAKE_CURRENT_SOURCE_DIR}/windows/agreement.sh ${KESTREL_LINUX_CLI}
                   $<TARGET_FILE:kestrel-cli> ${CMAKE_BINARY_DIR}/agreement)
  set_tests_properties(windows_agreement PROPERTIES LABELS windows TIMEOUT 900 SKIP_RETURN_CODE 77)
endif()
