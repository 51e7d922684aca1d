# The fuzz targets' scaffolding (the fake platform, the checks' harness, the replay) runs
# the code under test and holds it against a reference: it carries no coverage counters
# or comparison traces, so that libFuzzer's guidance and its cost per input come from the
# code under test and the references alone.
function(circle_fuzz_scaffolding)
  if(CIRCLE_BUILD_FUZZERS)
    set_source_files_properties(${ARGN} DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR}
                                PROPERTIES COMPILE_OPTIONS -fno-sanitize=fuzzer-no-link)
  endif()
endfunction()

# fuzz_<name>: libFuzzer over the check circle::fuzz::<CHECK>, on the libraries it names;
# its corpus replayed (-runs=0) as a test of the build. Every target joins `fuzzers`.
if(CIRCLE_BUILD_FUZZERS)
  add_custom_target(fuzzers)
endif()
function(circle_fuzz_target name)
  cmake_parse_arguments(PARSE_ARGV 1 ARG "" "CHECK;CORPUS" "LIBRARIES")
  if(NOT CIRCLE_BUILD_FUZZERS)
    return()
  endif()
  add_executable(fuzz_${name} ${CMAKE_CURRENT_FUNCTION_LIST_DIR}/fuzz_entry.cpp)
  target_compile_options(fuzz_${name} PRIVATE -fno-sanitize=fuzzer-no-link)
  target_compile_definitions(fuzz_${name} PRIVATE CIRCLE_FUZZ_CHECK=${ARG_CHECK})
  target_link_libraries(fuzz_${name} PRIVATE ${ARG_LIBRARIES} circle_fuzz_support circle_warnings)
  target_link_options(fuzz_${name} PRIVATE -fsanitize=fuzzer)
  add_test(NAME fuzz_${name}_corpus COMMAND fuzz_${name} -runs=0 ${ARG_CORPUS})
  add_dependencies(fuzzers fuzz_${name})
endfunction()
