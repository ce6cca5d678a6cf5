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
add_library(kestrel_test_support STATIC support/temp_dir.cpp support/hostile_plugins.cpp support/memory_limit.cpp
            support/non_regular_file.cpp)
target_include_directories(kestrel_test_support PUBLIC ${CMAKE_CURRENT_SOURCE_DIR})
target_link_libraries(kestrel_test_support PUBLIC kestrel_core GTest::gtest GTest::gmock psapi)

set(windows_suite_platform
    platform/test_deep_key_tree.cpp platform/test_ini_file.cpp platform/test_memory_registry.cpp
    platform/test_reg_export.cpp
    platform/test_text.cpp platform/test_text_encoding.cpp)
file(GLOB windows_native_tests CONFIGURE_DEPENDS platform/win32/*.cpp)
list(APPEND windows_suite_platform ${windows_native_tests})
file(GLOB windows_suite_format CONFIGURE_DEPENDS format/*.cpp)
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

foreach(suite platform format document lint testrun)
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
  # The same on random worlds and plug-ins (tests/windows/agreement_random.py):
  # a fixed set of seeds for CI, more under the label slow. A failing seed
  # reproduces with the script's --seeds N.
  find_package(Python3 COMPONENTS Interpreter)
  if(Python3_Interpreter_FOUND)
    function(kestrel_agreement_random name seeds timeout)
      add_test(NAME windows_agreement_${name}
               COMMAND ${Python3_EXECUTABLE} ${CMAKE_CURRENT_SOURCE_DIR}/windows/agreement_random.py
                       ${KESTREL_LINUX_CLI} $<TARGET_FILE:kestrel-cli> ${CMAKE_BINARY_DIR}/agreement_${name}
                       --seeds ${seeds})
      set_tests_properties(windows_agreement_${name} PROPERTIES LABELS "${ARGN}" TIMEOUT ${timeout}
                           SKIP_RETURN_CODE 77)
    endfunction()
    kestrel_agreement_random(random 1-12 1800 windows)
    kestrel_agreement_random(random_slow 13-112 7200 windows slow)
  endif()
endif()

# The editor's Qt Test suites, each a program under wine on the offscreen
# platform (Wine passes host QT_* variables on only as WINEQT_*). Qt Test
# writes to the debugger's channel when the program has no console window, as
# under wine started from a shell: FORCE_STDERR_LOGGING keeps its report on
# the output ctest shows. Left out:
# - the suites that build a Wine prefix on disk (TempPrefix, sample_plugin.h,
#   support/prefix_builder) or read one through the Wine back end, which
#   Windows does not have: on Windows the world is the machine
#   (test_add_disk_action_dlg, test_end_to_end, test_file_edit_ctrl,
#   test_log_compare, test_saved_plugin_test, and the prefix chooser's cases
#   of test_window_settings);
# - test_settings_file, which puts a FIFO where the settings file is read:
#   on Windows the settings are kept in the registry.
# test_editor_saves limits the memory and makes what is not a regular file
# through support/memory_limit and support/non_regular_file, which have a
# Windows side.
if(KESTREL_GUI AND TARGET kestrel_gui)
  find_package(Qt6 REQUIRED COMPONENTS Test)
  set(windows_gui_tests
      test_add_reg_action_dlg test_editor_saves test_groups_dlg test_hostile_plugins_editor test_kestrel_dlg
      test_list_ctrl_category_groups test_log_styling test_log_view test_mnemonics test_problems_list
      test_registry_exports_dlg test_run_dialog test_text_editor test_undo test_unsaved_work test_window_settings)
  file(GLOB gui_test_support CONFIGURE_DEPENDS gui/support/*.h)
  # Qt's DLLs and the compiler's run time, found through the PATH wine gives
  # the program.
  get_target_property(qt_core_dll Qt6::Core IMPORTED_LOCATION_RELEASE)
  get_filename_component(qt_bin ${qt_core_dll} DIRECTORY)
  get_filename_component(qt_prefix ${qt_bin} DIRECTORY)
  execute_process(COMMAND ${CMAKE_CXX_COMPILER} -print-libgcc-file-name OUTPUT_VARIABLE libgcc_file
                  OUTPUT_STRIP_TRAILING_WHITESPACE)
  get_filename_component(gcc_runtime ${libgcc_file} DIRECTORY)
  set(wine_path "")
  foreach(folder ${qt_bin} ${gcc_runtime} /usr/x86_64-w64-mingw32/lib)
    string(REPLACE "/" "\\\\" windows_folder "Z:${folder}")
    list(APPEND wine_path "${windows_folder}")
  endforeach()
  string(REPLACE "/" "\\\\" windows_plugins "Z:${qt_prefix}/plugins")
  string(JOIN "\\;" wine_path ${wine_path})
  foreach(test_name ${windows_gui_tests})
    # The test dialog's suites sit in gui/testdialog/, as its sources in src/testdialog/.
    set(test_source gui/${test_name}.cpp)
    if(NOT EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/${test_source})
      set(test_source gui/testdialog/${test_name}.cpp)
    endif()
    add_executable(${test_name} ${test_source} ${gui_test_support})
    set_target_properties(${test_name} PROPERTIES AUTOMOC ON)
    target_include_directories(${test_name} PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/gui ${CMAKE_CURRENT_SOURCE_DIR})
    target_link_libraries(${test_name} PRIVATE kestrel_gui kestrel_test_support Qt6::Test)
    target_compile_definitions(${test_name} PRIVATE KESTREL_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
    add_test(NAME ${test_name} COMMAND ${test_name})
    set_tests_properties(${test_name} PROPERTIES LABELS gui TIMEOUT 600 FIXTURES_REQUIRED windows_prefix
      ENVIRONMENT "${windows_test_environment};WINEPATH=${wine_path};WINEQT_QPA_PLATFORM=offscreen;WINEQT_FORCE_STDERR_LOGGING=1;WINEQT_PLUGIN_PATH=${windows_plugins};WINEQT_QPA_FONTDIR=Z:\\\\usr\\\\share\\\\fonts\\\\truetype\\\\dejavu")
  endforeach()
endif()
