# cmake -DQM_PRESET_DIR=<dir> -DQM_OUTPUT=<file.cpp> -P EmbedPresets.cmake
# Writes every *.vcp below the folder, with its path relative to it, as byte arrays.
file(GLOB_RECURSE presets RELATIVE "${QM_PRESET_DIR}" "${QM_PRESET_DIR}/*.vcp")
list(SORT presets)

set(body "// Generated from resources/presets by EmbedPresets.cmake; do not edit.\n#include \"EmbeddedPresets.h\"\n\nnamespace\n{\n")
set(table "")
set(index 0)

foreach(preset IN LISTS presets)
    file(READ "${QM_PRESET_DIR}/${preset}" hex HEX)
    string(LENGTH "${hex}" hex_length)
    math(EXPR size "${hex_length} / 2")
    string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${hex}")
    string(APPEND body "    const unsigned char preset${index}[] = { ${bytes} };\n")
    string(APPEND table "    { \"${preset}\", preset${index}, ${size} },\n")
    math(EXPR index "${index} + 1")
endforeach()

string(APPEND body "}\n\nconst std::vector<EmbeddedPreset>& getEmbeddedPresets()\n{\n    static const std::vector<EmbeddedPreset> presets {\n${table}    };\n    return presets;\n}\n")

# Only rewrite on change, so that an unchanged preset set does not rebuild the tool.
if(EXISTS "${QM_OUTPUT}")
    file(READ "${QM_OUTPUT}" old)
    if(old STREQUAL body)
        return()
    endif()
endif()
file(WRITE "${QM_OUTPUT}" "${body}")
