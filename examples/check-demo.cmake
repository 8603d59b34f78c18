# Composes the demo's score afresh and checks that the result is the committed demo.s98, byte
# for byte. Run by CTest: cmake -DCOMPOSE=... -DSCORE=... -DEXPECTED=... -DOUT=... -P check-demo.cmake
execute_process(COMMAND ${COMPOSE} ${SCORE} -o ${OUT} RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "compose failed on ${SCORE}")
endif()
execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files ${OUT} ${EXPECTED} RESULT_VARIABLE differs)
if(differs)
  message(FATAL_ERROR "${EXPECTED} is not what ${SCORE} composes to: recompose it with\n"
                      "  compose ${SCORE} -o ${EXPECTED}")
endif()
