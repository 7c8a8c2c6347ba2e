# rz4m_library(NAME SOURCES ... LIBS ...): one static library per folder, warnings on.
function(rz4m_library name)
  cmake_parse_arguments(A "" "" "SOURCES;LIBS" ${ARGN})
  add_library(${name} STATIC ${A_SOURCES})
  target_include_directories(${name} PUBLIC ${CMAKE_CURRENT_SOURCE_DIR})
  target_link_libraries(${name} PUBLIC ${A_LIBS})
  target_compile_options(${name} PRIVATE ${RZ4M_WARNINGS})
endfunction()

# rz4m_test(NAME SOURCES ... LIBS ... [LABELS ...]): a GoogleTest executable under CTest, run offscreen.
function(rz4m_test name)
  cmake_parse_arguments(A "" "TIMEOUT" "SOURCES;LIBS;LABELS" ${ARGN})
  add_executable(${name} ${A_SOURCES} ${CMAKE_SOURCE_DIR}/tests/support/PrivateDataFolder.cpp)
  target_link_libraries(${name} PRIVATE ${A_LIBS} GTest::gtest GTest::gmock Qt6::Test)
  target_include_directories(${name} PRIVATE ${CMAKE_SOURCE_DIR}/tests/support)
  target_compile_options(${name} PRIVATE ${RZ4M_WARNINGS})
  target_compile_definitions(${name} PRIVATE RZ4M_SOURCE_DIR="${CMAKE_SOURCE_DIR}")
  if(NOT A_TIMEOUT)
    set(A_TIMEOUT 300)
  endif()
  set(labels ${A_LABELS})
  if(NOT labels)
    set(labels fast)
  endif()
  gtest_discover_tests(${name}
    PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen" LABELS "${labels}" TIMEOUT ${A_TIMEOUT}
    DISCOVERY_TIMEOUT 60)
endfunction()

# rz4m_fuzz(NAME SOURCES ... LIBS ...): a fuzz target. The source defines LLVMFuzzerTestOneInput.
# With RZ4M_FUZZ (clang; every library instrumented) it links libFuzzer; otherwise a smoke driver
# feeds it seeds and random inputs, and that smoke run is part of the test suite.
function(rz4m_fuzz name)
  cmake_parse_arguments(A "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${A_SOURCES})
  target_link_libraries(${name} PRIVATE ${A_LIBS})
  if(RZ4M_FUZZ)
    target_link_options(${name} PRIVATE -fsanitize=fuzzer)
  else()
    target_sources(${name} PRIVATE ${CMAKE_SOURCE_DIR}/tests/fuzz/FuzzSmokeMain.cpp)
    add_test(NAME ${name}_smoke COMMAND ${name} 3000)
    set_tests_properties(${name}_smoke PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen" LABELS "fast;fuzz" TIMEOUT 300)
  endif()
endfunction()
