# Installs the build into a fresh folder and checks that it holds the program directory.
# Called as: cmake -DBUILD_DIR=... -DPREFIX=... -DVERSION=major.minor.patch -P CheckInstallLayout.cmake
file(REMOVE_RECURSE "${PREFIX}")
execute_process(COMMAND "${CMAKE_COMMAND}" --install "${BUILD_DIR}" --prefix "${PREFIX}"
                RESULT_VARIABLE result OUTPUT_QUIET)
if(NOT result EQUAL 0)
    message(FATAL_ERROR "cmake --install failed: ${result}")
endif()

set(expected
    monitor_client ORVA_AutoUpdater sysconfig.ini ORVA_AutoUpdater.ini sound/warn.wav
    Layout data skins NEW_MAP/MapPages GetGpsData/GetGpsData GetGpsData/History translations/qtbase_zh_CN.qm servers/appserver servers/gpsserver)
# The map pages with what they load.
foreach(file 51map.htm BaiDuMap.htm GoogleMap_V2.htm GoogleMap_V3.htm mapconfig.js js/orvamap.js css/orvamap.css
        lib/leaflet/leaflet.js lib/leaflet/leaflet.css geo/world.js geo/provinces.js geo/cities.js icons/point24.svg)
    list(APPEND expected NEW_MAP/MapPages/${file})
endforeach()
foreach(entry IN LISTS expected)
    if(NOT EXISTS "${PREFIX}/${entry}")
        message(FATAL_ERROR "missing from the program directory: ${entry}")
    endif()
endforeach()

file(STRINGS "${PREFIX}/sysconfig.ini" lines)
string(REPLACE "." ";" parts "${VERSION}")
list(GET parts 0 major)
list(GET parts 1 minor)
list(GET parts 2 patch)
set(wanted "[SYS_Version]" "V1=${major}" "V2=${minor}" "V3=${patch}")
if(NOT lines STREQUAL wanted)
    message(FATAL_ERROR "sysconfig.ini holds '${lines}' instead of '${wanted}'")
endif()
file(REMOVE_RECURSE "${PREFIX}")
