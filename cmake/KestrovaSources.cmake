# Source layout: every folder under src/ is picked up by glob, so adding a file needs no
# CMake change. Files directly in a folder hold logic and go to kestrova_core (they must not
# include QtWidgets); files in a folder's screens/ subfolder, and everything under src/ui/,
# are widgets and go to kestrova_gui.
function(kestrova_collect_sources out_core out_gui)
  file(GLOB_RECURSE all_sources CONFIGURE_DEPENDS
       ${PROJECT_SOURCE_DIR}/src/*.cpp ${PROJECT_SOURCE_DIR}/src/*.h)
  set(core "")
  set(gui "")
  foreach(f IN LISTS all_sources)
    file(RELATIVE_PATH rel ${PROJECT_SOURCE_DIR}/src ${f})
    if(rel MATCHES "^app/")
      continue()
    elseif(rel MATCHES "^ui/" OR rel MATCHES "/screens/")
      list(APPEND gui ${f})
    else()
      list(APPEND core ${f})
    endif()
  endforeach()
  set(${out_core} ${core} PARENT_SCOPE)
  set(${out_gui} ${gui} PARENT_SCOPE)
endfunction()

function(kestrova_target_defaults target)
  target_compile_options(${target} PRIVATE ${KESTROVA_WARNINGS})
  target_compile_definitions(${target} PRIVATE QT_USE_QSTRINGBUILDER)
  # A shared library calls its own functions, never a same-named one of the program that
  # loads it (as Qt's own libraries are linked): with static libraries a test's private helper
  # class could not replace the library's, and with shared ones it must not either.
  get_target_property(type ${target} TYPE)
  if(type STREQUAL "SHARED_LIBRARY")
    target_link_options(${target} PRIVATE -Wl,-Bsymbolic-functions)
  endif()
endfunction()

# The headers every file of a library sees first: precompiled when KESTROVA_PCH is on, else
# written into a plain header that each file includes first, so both builds compile the same
# text and the second one is shared through ccache between checkouts.
function(kestrova_prelude target)
  if(KESTROVA_PCH)
    set(headers "")
    foreach(h IN LISTS ARGN)
      list(APPEND headers "<${h}>")
    endforeach()
    target_precompile_headers(${target} PRIVATE ${headers})
  else()
    set(text "#pragma once\n")
    foreach(h IN LISTS ARGN)
      string(APPEND text "#include <${h}>\n")
    endforeach()
    set(prelude ${CMAKE_CURRENT_BINARY_DIR}/${target}_prelude.h)
    file(CONFIGURE OUTPUT ${prelude} CONTENT "${text}")
    target_compile_options(${target} PRIVATE
      "$<$<COMPILE_LANGUAGE:CXX>:SHELL:-include ${prelude}>")
  endif()
endfunction()

# Unity batches for a library (KESTROVA_UNITY). A file that cannot share a batch (its own
# file-local names clash with another's, or it must see headers in a certain state) sets
# SKIP_UNITY_BUILD_INCLUSION where it is listed, with a one-line reason.
function(kestrova_unity target)
  if(KESTROVA_UNITY)
    set_target_properties(${target} PROPERTIES UNITY_BUILD ON
                          UNITY_BUILD_BATCH_SIZE ${KESTROVA_UNITY_BATCH})
  endif()
endfunction()
