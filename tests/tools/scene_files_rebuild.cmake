# The data build remakes the scenes' models and pictures exactly when their inputs change: the rules
# depend on their generators (and the models on the file list), and a second build right after a
# build makes neither again.
#   cmake -DNINJA=<ninja> -DBUILD_DIR=<build tree> -DMODEL=<a model> -DPICTURE=<a picture>
#         -P scene_files_rebuild.cmake        (paths relative to the build tree)
foreach(pair "${MODEL}|ferrolux-modelgen;data/sceneFiles.h" "${PICTURE}|ferrolux-datagen")
    string(REPLACE "|" ";" parts "${pair}")
    list(GET parts 0 target)
    list(REMOVE_AT parts 0)
    execute_process(COMMAND "${NINJA}" -C "${BUILD_DIR}" -t query "${target}"
                    OUTPUT_VARIABLE query RESULT_VARIABLE result)
    if(NOT result EQUAL 0)
        message(FATAL_ERROR "ninja knows no rule for ${target}:\n${query}")
    endif()
    foreach(input ${parts})
        string(FIND "${query}" "${input}" found)
        if(found EQUAL -1)
            message(FATAL_ERROR "${target} does not depend on ${input}:\n${query}")
        endif()
    endforeach()
endforeach()

execute_process(COMMAND "${NINJA}" -C "${BUILD_DIR}" "${MODEL}" "${PICTURE}" OUTPUT_VARIABLE again RESULT_VARIABLE result)
if(NOT result EQUAL 0)
    message(FATAL_ERROR "building ${MODEL} and ${PICTURE} failed:\n${again}")
endif()
if(again MATCHES "Generating the scenes' models" OR again MATCHES "Drawing the scenes' pictures")
    message(FATAL_ERROR "a second build made the scenes' files again:\n${again}")
endif()
message(STATUS "the scenes' files depend on their generators, and a second build leaves them alone")
