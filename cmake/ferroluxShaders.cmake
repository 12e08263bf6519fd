# ferrolux_collect_shaders(<root> <outFiles>)
#
# The shader sources of the data build: every file under <root>, the shared programs at its top and
# each scene's programs in its own folder (<root>/<scene>/...). The run tree holds them all in one
# flat folder, so a file name may occur only once: two files of the same name stop with an error
# naming both. Hidden files are ignored. <outFiles> receives the full paths, sorted.
function(ferrolux_collect_shaders root outFiles)
    if(CMAKE_SCRIPT_MODE_FILE)
        file(GLOB_RECURSE files LIST_DIRECTORIES false "${root}/*")
    else()
        file(GLOB_RECURSE files LIST_DIRECTORIES false CONFIGURE_DEPENDS "${root}/*")
    endif()
    list(SORT files)
    set(kept "")
    set(names "")
    set(duplicates "")
    foreach(file IN LISTS files)
        get_filename_component(name "${file}" NAME)
        if(name MATCHES "^\\.")
            continue()
        endif()
        list(FIND names "${name}" index)
        if(index GREATER -1)
            list(GET kept ${index} first)
            file(RELATIVE_PATH firstRel "${root}" "${first}")
            file(RELATIVE_PATH secondRel "${root}" "${file}")
            string(APPEND duplicates "\n  ${name}: ${firstRel} and ${secondRel}")
        endif()
        list(APPEND names "${name}")
        list(APPEND kept "${file}")
    endforeach()
    if(duplicates)
        message(FATAL_ERROR "duplicate shader names under ${root} (the run tree's shaders/ is one folder):"
            "${duplicates}")
    endif()
    set(${outFiles} "${kept}" PARENT_SCOPE)
endfunction()

# Script mode: cmake -DROOT=<folder> -P ferroluxShaders.cmake checks one folder (used by the tests).
if(CMAKE_SCRIPT_MODE_FILE STREQUAL CMAKE_CURRENT_LIST_FILE)
    ferrolux_collect_shaders("${ROOT}" files)
    list(LENGTH files count)
    message(STATUS "${count} shader files")
endif()
