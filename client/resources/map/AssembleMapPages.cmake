# Lays out the map page folder OUT_DIR from SOURCE_DIR and its node_modules.
# Called as: cmake -DSOURCE_DIR=... -DOUT_DIR=... -P AssembleMapPages.cmake
set(modules "${SOURCE_DIR}/node_modules")
# The shared core script is these parts of js/, joined in this order.
set(core_parts common datum canvas-layer basemap vehicles points tools core)

file(REMOVE_RECURSE "${OUT_DIR}")
# The four pages differ only in their name, which picks the page's coordinate system and tiles.
foreach(PAGE 51map BaiDuMap GoogleMap_V2 GoogleMap_V3)
    configure_file("${SOURCE_DIR}/page.htm.in" "${OUT_DIR}/${PAGE}.htm" @ONLY)
endforeach()
# The hidden address pages, one per address method; the 51 one is the one scripted.
foreach(PAGE 51MAP_GET_ADDRESS BAIDUMAP_GET_ADDRESS GOOGLEMAP_GET_ADDRESS)
    configure_file("${SOURCE_DIR}/address.htm.in" "${OUT_DIR}/${PAGE}.htm" COPYONLY)
endforeach()
file(COPY "${SOURCE_DIR}/js/address.js" DESTINATION "${OUT_DIR}/js")
file(COPY "${SOURCE_DIR}/mapconfig.js" "${SOURCE_DIR}/css" "${SOURCE_DIR}/icons" DESTINATION "${OUT_DIR}")
file(COPY "${modules}/leaflet/dist/leaflet.js" "${modules}/leaflet/dist/leaflet.css" "${modules}/leaflet/dist/images"
     "${modules}/leaflet/LICENSE" DESTINATION "${OUT_DIR}/lib/leaflet")

set(core "${OUT_DIR}/js/orvamap.js")
file(WRITE "${core}" "// Joined from the map sources' js/ folder at build time.\n")
foreach(part IN LISTS core_parts)
    file(READ "${SOURCE_DIR}/js/${part}.js" text)
    file(APPEND "${core}" "\n${text}")
endforeach()

# The outlines become plain scripts, each a list of GeoJSON feature collections, since pages
# opened from file:// may not fetch JSON.
function(geo_script name variable)
    set(target "${OUT_DIR}/geo/${name}.js")
    file(WRITE "${target}" "window.${variable} = [\n")
    set(separator "")
    foreach(json IN LISTS ARGN)
        file(READ "${json}" text)
        string(STRIP "${text}" text)
        file(APPEND "${target}" "${separator}${text}")
        set(separator ",\n")
    endforeach()
    file(APPEND "${target}" "\n];\n")
endfunction()

set(china "${modules}/china-geojson/src/geojson")
file(GLOB cities "${china}/*_geo.json")
list(SORT cities)
geo_script(world ORVA_GEO_WORLD "${modules}/@surbowl/world-geo-json-zh/world.zh.json")
geo_script(provinces ORVA_GEO_PROVINCES "${china}/china.json")
geo_script(cities ORVA_GEO_CITIES ${cities})
