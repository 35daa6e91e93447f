# Run by cpack on the files staged for the package (CPACK_PRE_BUILD_SCRIPTS): strips every ELF
# file as Debian's own packages are, the plug-ins and the standalone app included (CPack's
# CPACK_STRIP_FILES reaches only programs installed as targets).
file(GLOB_RECURSE staged LIST_DIRECTORIES false "${CPACK_TEMPORARY_INSTALL_DIRECTORY}/*")
set(stripped 0)

foreach(file IN LISTS staged)
    file(READ "${file}" magic LIMIT 4 HEX)

    if(magic STREQUAL "7f454c46")
        execute_process(COMMAND strip --strip-unneeded --remove-section=.comment --remove-section=.note "${file}"
                        RESULT_VARIABLE failed)
        if(failed)
            message(FATAL_ERROR "strip failed on ${file}")
        endif()
        math(EXPR stripped "${stripped} + 1")
    endif()
endforeach()

message(STATUS "Stripped ${stripped} programs and plug-ins in ${CPACK_TEMPORARY_INSTALL_DIRECTORY}")
