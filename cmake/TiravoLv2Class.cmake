# Run as a script after JUCE's LV2 helper has written the bundle's description (-DTTL=<dsp.ttl>).
# JUCE 7.0.5 declares every effect a generic "lv2:Plugin"; hosts list plug-ins by their class, so
# the description gains the equaliser's class. Written again by the helper at every link, the file
# is edited in place, and only once.
if(NOT DEFINED TTL OR NOT EXISTS "${TTL}")
    message(FATAL_ERROR "TiravoLv2Class: no description at '${TTL}'")
endif()

file(READ "${TTL}" description)
if(description MATCHES "lv2:EQPlugin")
    return()
endif()

string(REPLACE "\ta lv2:Plugin ;" "\ta lv2:Plugin, lv2:EQPlugin ;" edited "${description}")
if(edited STREQUAL description)
    message(FATAL_ERROR "TiravoLv2Class: '${TTL}' declares no \"a lv2:Plugin\" to extend")
endif()

file(WRITE "${TTL}" "${edited}")
