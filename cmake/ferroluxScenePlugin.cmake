# ferrolux_scene_plugin(<target> [NAME <file name>] [OUTPUT_DIRECTORY <dir>] [DIRECT_GL]
#                       SOURCES <files...> [LIBS <libraries...>] [EXTRA_EXPORTS <patterns...>])
#
# Builds one scene plug-in: a module library "<file name>.so" (no "lib" prefix; the file name
# defaults to the target name) written into the run tree's bin/, or into OUTPUT_DIRECTORY. Every
# plug-in links the scene helpers and carries its own copy of the engine's static libraries: the
# code is compiled with hidden visibility and the libraries' symbols are kept out of the dynamic
# table, so CreateScene and DeleteScene are the only symbols it exports. DIRECT_GL adds the loader of
# the plug-in's own GL entry-point table (for plug-ins that call GL themselves). EXTRA_EXPORTS (test
# plug-ins only) names further symbols to export. A plug-in is built
# after the data build, so a freshly built plug-in always finds its programs and tracks.
function(ferrolux_scene_plugin target)
    cmake_parse_arguments(ARG "DIRECT_GL" "NAME;OUTPUT_DIRECTORY" "SOURCES;LIBS;EXTRA_EXPORTS" ${ARGN})
    if(NOT ARG_SOURCES)
        message(FATAL_ERROR "ferrolux_scene_plugin(${target}): no SOURCES")
    endif()
    if(NOT ARG_NAME)
        set(ARG_NAME "${target}")
    endif()
    if(NOT ARG_OUTPUT_DIRECTORY)
        set(ARG_OUTPUT_DIRECTORY "${FERROLUX_BIN_DIR}")
    endif()

    add_library(${target} MODULE ${ARG_SOURCES})
    target_link_libraries(${target} PRIVATE ferrolux_scene_common ${ARG_LIBS})
    if(ARG_DIRECT_GL)
        target_link_libraries(${target} PRIVATE ferrolux_scene_gl)
    endif()
    set_target_properties(${target} PROPERTIES
        PREFIX "" OUTPUT_NAME "${ARG_NAME}" SUFFIX ".so"
        C_VISIBILITY_PRESET hidden CXX_VISIBILITY_PRESET hidden VISIBILITY_INLINES_HIDDEN ON
        LIBRARY_OUTPUT_DIRECTORY "${ARG_OUTPUT_DIRECTORY}")
    # Everything from the static libraries stays inside the plug-in, and the version script keeps
    # even the linker's own symbols (_edata, _end, ...) out of the dynamic table. An unresolved
    # symbol is a link error here rather than a load failure at start-up.
    set(exports CreateScene DeleteScene ${ARG_EXTRA_EXPORTS})
    list(JOIN exports "; " exportList)
    set(versionScript "${CMAKE_CURRENT_BINARY_DIR}/${target}.exports")
    file(CONFIGURE OUTPUT "${versionScript}" CONTENT "{\n  global: ${exportList};\n  local: *;\n};\n")
    target_link_options(${target} PRIVATE -Wl,--exclude-libs,ALL "-Wl,--version-script=${versionScript}")
    # Sanitizer runtimes are resolved from the program at load time, so only plain builds can insist.
    if(NOT FERROLUX_SANITIZE AND NOT FERROLUX_FUZZ)
        target_link_options(${target} PRIVATE -Wl,--no-undefined)
    endif()
    set_property(TARGET ${target} APPEND PROPERTY LINK_DEPENDS "${versionScript}")
    if(FERROLUX_RUN_TREE)
        add_dependencies(${target} ferrolux_data)
    endif()
endfunction()
