# The data build remakes the music exactly when its inputs change: the music's rule depends on the
# generator and on the arrangement, and building the music again right after a build composes nothing.
#   cmake -DNINJA=<ninja> -DBUILD_DIR=<build tree> -DTARGET=<music file, relative to the tree>
#         -P music_rebuild.cmake
execute_process(COMMAND "${NINJA}" -C "${BUILD_DIR}" -t query "${TARGET}"
                OUTPUT_VARIABLE query RESULT_VARIABLE result)
if(NOT result EQUAL 0)
    message(FATAL_ERROR "ninja knows no rule for ${TARGET}:\n${query}")
endif()
foreach(input "data/music/arrangement.txt" "ferrolux-compose")
    string(FIND "${query}" "${input}" found)
    if(found EQUAL -1)
        message(FATAL_ERROR
            "the music does not depend on ${input}, so changing it would not remake it:\n${query}")
    endif()
endforeach()

# The test runs after the build, so this is the second build of the music: it must find it up to date.
# (A dry run is not enough: when a CMakeLists.txt changed, ninja -n stops after regenerating.)
execute_process(COMMAND "${NINJA}" -C "${BUILD_DIR}" "${TARGET}" OUTPUT_VARIABLE again RESULT_VARIABLE result)
if(NOT result EQUAL 0)
    message(FATAL_ERROR "building ${TARGET} failed:\n${again}")
endif()
if(again MATCHES "Composing music")
    message(FATAL_ERROR "a second build composed the music again (or its sources changed after the build):\n"
                        "${again}")
endif()
message(STATUS "the music depends on the generator and the arrangement, and a second build leaves it alone")
