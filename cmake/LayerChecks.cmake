# The lower layers (engine, framework, the news fetcher) must stay free of GUI code. JUCE's
# audio-processors module drags the GUI modules in behind the scenes, so the linker cannot
# enforce this; instead every build of such a layer first scans the given sources and fails on
# a direct include of a GUI module or of one of our GUI layers.
function(qm_forbid_gui_includes target)
    set(list_file "${CMAKE_CURRENT_BINARY_DIR}/${target}_checked_sources.txt")
    set(files "")
    foreach(file IN LISTS ARGN)
        get_filename_component(file "${file}" ABSOLUTE BASE_DIR "${CMAKE_CURRENT_SOURCE_DIR}")
        string(APPEND files "${file}\n")
    endforeach()
    file(WRITE "${list_file}" "${files}")

    add_custom_target(${target}_gui_include_check
        COMMAND ${CMAKE_COMMAND} -DQM_CHECK_LIST=${list_file} -P "${PROJECT_SOURCE_DIR}/cmake/CheckNoGuiIncludes.cmake"
        COMMENT "Checking ${target} for GUI includes"
        VERBATIM)
    add_dependencies(${target} ${target}_gui_include_check)
endfunction()
