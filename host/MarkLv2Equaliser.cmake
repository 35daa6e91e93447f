# cmake -DTTL_FILE=.../dsp.ttl -P MarkLv2Equaliser.cmake
file(READ "${TTL_FILE}" ttl)
if(NOT ttl MATCHES "lv2:EQPlugin")
    string(REPLACE "a lv2:Plugin ;" "a lv2:Plugin, lv2:EQPlugin ;" ttl "${ttl}")
    file(WRITE "${TTL_FILE}" "${ttl}")
endif()
