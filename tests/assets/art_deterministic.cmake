# The picture generator writes the same bytes on every run: a fresh run must match the pictures
# the build drew. Inputs: ART (the generator), ART_DIR, WORK.
file(REMOVE_RECURSE ${WORK})
execute_process(COMMAND ${CMAKE_COMMAND} -E env ASAN_OPTIONS=detect_leaks=0 QT_QPA_PLATFORM=offscreen ${ART} ${WORK}
                RESULT_VARIABLE rc ERROR_QUIET)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "qfpy-art exited with ${rc}")
endif()
file(GLOB fresh RELATIVE ${WORK} ${WORK}/*.gif ${WORK}/art.qrc)
list(LENGTH fresh count)
if(NOT count EQUAL 366)
  message(FATAL_ERROR "qfpy-art wrote ${count} files, want 365 pictures and art.qrc")
endif()
foreach(name ${fresh})
  execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files ${WORK}/${name} ${ART_DIR}/${name} RESULT_VARIABLE differs)
  if(differs)
    message(FATAL_ERROR "${name} differs between two runs")
  endif()
endforeach()
