# The data build's shader collection: scene folders flatten into one list, and two files of the same
# name in different folders stop it with both paths named. Run with -DSOURCE_DIR=<repo> -DWORK=<dir>.
include("${SOURCE_DIR}/cmake/ferroluxShaders.cmake")

function(write path)
    get_filename_component(folder "${path}" DIRECTORY)
    file(MAKE_DIRECTORY "${folder}")
    file(WRITE "${path}" "void main() {}\n")
endfunction()

file(REMOVE_RECURSE "${WORK}")
set(root "${WORK}/good")
write("${root}/post_copy.frag")
write("${root}/raymarch/raymarch01.frag")
write("${root}/kaleido/radiallight.frag")
file(WRITE "${root}/kaleido/.gitkeep" "")
ferrolux_collect_shaders("${root}" files)
set(expected "${root}/kaleido/radiallight.frag;${root}/post_copy.frag;${root}/raymarch/raymarch01.frag")
if(NOT files STREQUAL expected)
    message(FATAL_ERROR "collected:\n  ${files}\nexpected:\n  ${expected}")
endif()

# The same name in two scene folders (and once more at the top).
set(root "${WORK}/clash")
write("${root}/debugcol.frag")
write("${root}/kaleido/common.vert")
write("${root}/attractor/common.vert")
execute_process(COMMAND "${CMAKE_COMMAND}" "-DROOT=${root}" -P "${SOURCE_DIR}/cmake/ferroluxShaders.cmake"
    RESULT_VARIABLE result ERROR_VARIABLE errors OUTPUT_VARIABLE output)
if(result EQUAL 0)
    message(FATAL_ERROR "a duplicate shader name did not stop the collection:\n${output}${errors}")
endif()
if(NOT errors MATCHES "common\\.vert: attractor/common\\.vert and kaleido/common\\.vert")
    message(FATAL_ERROR "the error does not name both files:\n${errors}")
endif()
message(STATUS "shader collection: flattening and duplicate check behave")
