# Runs PROGRAM under the script driver and compares its standard output with
# EXPECTED. SCRIPT is the QV_UI_SCRIPT value ("-" reads INPUT on stdin);
# HEADLESS=1 runs with QV_UI=headless and no script.
if(HEADLESS)
  set(env QV_UI=headless --unset=QV_UI_SCRIPT)
else()
  set(env QV_UI_SCRIPT=${SCRIPT})
endif()
set(input)
if(INPUT)
  set(input INPUT_FILE ${INPUT})
endif()
execute_process(COMMAND ${CMAKE_COMMAND} -E env ${env} ${PROGRAM} ${input}
                OUTPUT_VARIABLE out ERROR_VARIABLE err RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "${PROGRAM} exited with ${rc}\n${err}")
endif()
file(READ ${EXPECTED} want)
if(NOT out STREQUAL want)
  message(FATAL_ERROR "transcript differs\n--- expected\n${want}--- got\n${out}--- stderr\n${err}")
endif()
