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
