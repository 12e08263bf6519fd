# Two runs of the generator give identical bytes: runs ferrolux-compose once more on the arrangement
# and compares its file with the one the data build made.
#   cmake -DCOMPOSE=<generator> -DARRANGEMENT=<arrangement.txt> -DMUSIC=<built .ogg> -DWORK=<scratch dir>
#         -P music_reproducible.cmake
file(REMOVE_RECURSE "${WORK}")
file(MAKE_DIRECTORY "${WORK}")
execute_process(COMMAND "${COMPOSE}" "${ARRANGEMENT}" "${WORK}/again.ogg" RESULT_VARIABLE result)
if(NOT result EQUAL 0)
    message(FATAL_ERROR "ferrolux-compose failed (${result})")
endif()
execute_process(COMMAND "${CMAKE_COMMAND}" -E compare_files "${MUSIC}" "${WORK}/again.ogg"
                RESULT_VARIABLE different)
file(REMOVE_RECURSE "${WORK}")
if(NOT different EQUAL 0)
    message(FATAL_ERROR "a second run of the generator wrote different bytes than ${MUSIC} holds")
endif()
message(STATUS "identical bytes")
