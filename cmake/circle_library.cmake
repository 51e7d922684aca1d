# circle_library(NAME HEADERS ... SOURCES ... DEPENDS ...): the library of one folder.
# Its headers are reached as "<folder>/<header>" (the folder's path from the project root)
# through an include tree of its own (forwarding headers under the build directory), and
# a library sees the trees of the libraries it names, and of those they name, alone: a
# header of any other library does not resolve. The libraries it names are linked with it
# and must be defined before it, so that the names run one way, down the order in which
# the folders are added (runtime/, solver/, trace/, web/, each in its own order).
# Without sources the library is its headers alone (an INTERFACE library).
function(circle_library name)
  cmake_parse_arguments(PARSE_ARGV 1 ARG "" "" "HEADERS;SOURCES;DEPENDS")
  foreach(dependency IN LISTS ARG_DEPENDS)
    if(NOT TARGET ${dependency})
      message(FATAL_ERROR "${name} names ${dependency}, which is not defined before it: "
                          "a library names only libraries below it")
    endif()
  endforeach()
  set(tree ${PROJECT_BINARY_DIR}/include/${name})
  file(RELATIVE_PATH folder ${PROJECT_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR})
  foreach(header IN LISTS ARG_HEADERS)
    file(CONFIGURE OUTPUT ${tree}/${folder}/${header}
         CONTENT "#include \"${CMAKE_CURRENT_SOURCE_DIR}/${header}\"\n" @ONLY)
  endforeach()
  if(ARG_SOURCES)
    add_library(${name} STATIC ${ARG_SOURCES})
    target_include_directories(${name} PUBLIC ${tree})
    target_link_libraries(${name} PUBLIC ${ARG_DEPENDS} PRIVATE circle_warnings)
  else()
    add_library(${name} INTERFACE)
    target_include_directories(${name} INTERFACE ${tree})
    target_link_libraries(${name} INTERFACE ${ARG_DEPENDS})
  endif()
  set_target_properties(${name} PROPERTIES CIRCLE_DEPENDS "${ARG_DEPENDS}")
  set_property(GLOBAL APPEND PROPERTY CIRCLE_LIBRARIES ${name})
endfunction()
