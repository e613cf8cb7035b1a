# Runs qfpy-rules on a file of request lines and compares its output with the expected answers.
execute_process(COMMAND ${TOOL} INPUT_FILE ${REQUESTS} OUTPUT_VARIABLE got RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "qfpy-rules exited with ${rc}")
endif()
file(READ ${ANSWERS} want)
if(NOT got STREQUAL want)
  message(FATAL_ERROR "answers differ\n--- got\n${got}--- want\n${want}")
endif()
