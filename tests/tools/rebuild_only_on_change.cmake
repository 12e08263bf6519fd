# The data build remakes an output exactly when its inputs change: the output's rule names every
# input, and building it again right after a build runs the rule no more.
#   cmake -DNINJA=<ninja> -DBUILD_DIR=<build tree> -DTARGET=<output, relative to the tree>
#         -DINPUTS=<a;list;of;paths that the rule must name> -DCOMMENT=<the rule's build message>
#         -P rebuild_only_on_change.cmake
execute_process(COMMAND "${NINJA}" -C "${BUILD_DIR}" -t query "${TARGET}"
                OUTPUT_VARIABLE query RESULT_VARIABLE result)
if(NOT result EQUAL 0)
    message(FATAL_ERROR "ninja knows no rule for ${TARGET}:\n${query}")
endif()
foreach(input IN LISTS INPUTS)
    string(FIND "${query}" "${input}" found)
    if(found EQUAL -1)
        message(FATAL_ERROR "${TARGET} does not depend on ${input}, so changing it would not remake it:\n${query}")
    endif()
endforeach()

# The test runs after the build, so this is the second build of the output: it must find it up to date.
execute_process(COMMAND "${NINJA}" -C "${BUILD_DIR}" "${TARGET}" OUTPUT_VARIABLE again RESULT_VARIABLE result)
if(NOT result EQUAL 0)
    message(FATAL_ERROR "building ${TARGET} failed:\n${again}")
endif()
string(FIND "${again}" "${COMMENT}" ranAgain)
if(NOT ranAgain EQUAL -1)
    message(FATAL_ERROR "a second build ran '${COMMENT}' again (or the inputs changed after the build):\n${again}")
endif()
message(STATUS "${TARGET} depends on ${INPUTS}, and a second build leaves it alone")
