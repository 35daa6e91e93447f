# cmake -DTTL_FILE=.../dsp.ttl -DSWITCHES="A;B" -DFREQUENCIES="C;D" -DLOGARITHMIC="E;F" -P DescribeLv2Parameters.cmake
#
# JUCE describes every LV2 parameter as a plain float. A generic host (Ardour's generic controls,
# jalv) then shows switches as numbers and sweeps a frequency linearly from 20 Hz to 20 kHz.
# This marks the switches as booleans, the frequencies as logarithmic in hertz, and the other
# logarithmically mapped parameters (gains as factors, Q) as logarithmic. Names are parameter IDs.
file(READ "${TTL_FILE}" ttl)

function(qm_describe_parameter id)
    cmake_parse_arguments(ARG "BOOLEAN" "" "APPEND" ${ARGN})
    string(FIND "${ttl}" "plug:${id}\n\ta lv2:Parameter ;" start)
    if(start LESS 0)
        message(FATAL_ERROR "${TTL_FILE}: no parameter ${id}")
    endif()

    string(SUBSTRING "${ttl}" ${start} -1 rest)
    string(FIND "${rest}" " .\n" length)
    string(SUBSTRING "${rest}" 0 ${length} block)
    math(EXPR after "${start} + ${length}")
    string(SUBSTRING "${ttl}" 0 ${start} before)
    string(SUBSTRING "${ttl}" ${after} -1 tail)

    if(block MATCHES "pprop:logarithmic|atom:Bool")
        return() # already described (a build that did not relink)
    endif()

    if(ARG_BOOLEAN)
        string(REPLACE "rdfs:range atom:Float" "rdfs:range atom:Bool" block "${block}")
    endif()
    foreach(line IN LISTS ARG_APPEND)
        string(APPEND block " ;\n\t${line}")
    endforeach()

    set(ttl "${before}${block}${tail}" PARENT_SCOPE)
endfunction()

foreach(id IN LISTS SWITCHES)
    qm_describe_parameter(${id} BOOLEAN)
endforeach()
foreach(id IN LISTS FREQUENCIES)
    qm_describe_parameter(${id} APPEND "lv2:portProperty pprop:logarithmic" "units:unit units:hz")
endforeach()
foreach(id IN LISTS LOGARITHMIC)
    qm_describe_parameter(${id} APPEND "lv2:portProperty pprop:logarithmic")
endforeach()

file(WRITE "${TTL_FILE}" "${ttl}")
