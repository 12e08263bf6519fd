# Runs scripts/check-layers on a small tree that crosses the layers three ways (a lower layer
# including the host, a platform header outside the platform, one scene including another) and
# expects exactly those three lines and a failing exit code.
execute_process(COMMAND "${PYTHON}" "${SCRIPT}" "${FIXTURE}" OUTPUT_VARIABLE output RESULT_VARIABLE result)
set(expected [[src/post/post_bad.cpp:2: post may not include "host/driver.h" (host); it sees contract
src/post/post_bad.cpp:3: <SDL2/SDL.h> is a platform header: only src/platform includes it
src/scenes/raymarch/cScene.cpp:1: "scenes/stairs/cOther.h" is another scene's: a scene sees only its own folder
check-layers: 3 include(s) across the layers
]])
if(NOT result EQUAL 1)
    message(FATAL_ERROR "check-layers exited with ${result}, not 1:\n${output}")
endif()
if(NOT output STREQUAL expected)
    message(FATAL_ERROR "check-layers printed:\n${output}\nexpected:\n${expected}")
endif()
