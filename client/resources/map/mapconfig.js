// Settings shared by the four map pages; the client never changes this file, an installer may.
var ORVA_MAP_CONFIG = {
    // Per page, the online base map:
    //   url         XYZ tile template with {z}, {x}, {y} and optionally {s}; empty: the offline map
    //   datum       the coordinates the tiles are drawn in: "wgs84", "gcj02" or "bd09"
    //   subdomains  letters (or a list) that {s} takes in turn
    //   attribution the source's credit, shown in the corner
    //   maxZoom     the deepest zoom the source serves
    pages: {
        '51map': { url: '', datum: 'gcj02', subdomains: 'abc', attribution: '', maxZoom: 18 },
        BaiDuMap: { url: '', datum: 'bd09', subdomains: 'abc', attribution: '', maxZoom: 18 },
        GoogleMap_V2: { url: '', datum: 'gcj02', subdomains: 'abc', attribution: '', maxZoom: 18 },
        GoogleMap_V3: { url: '', datum: 'gcj02', subdomains: 'abc', attribution: '', maxZoom: 18 },
    },
    // Tile errors before any tile has loaded after which a page falls back to the offline map.
    tileErrorLimit: 4,
    // Zoom that initialize opens at.
    initialZoom: 12,
    // From this zoom on vehicles are drawn one by one; below it they are grouped with a count.
    clusterZoom: 11,
    // Positions kept in the followed vehicle's trail; older ones are dropped.
    trailMaxPoints: 20000,
    // Smooth zoom and pan and gliding vehicles at start (51map switches them with maps.mapCartoonControl).
    animation: false,
    // The address pages' reverse geocoder: a URL with {lng} and {lat} answering JSON with
    // result.formatted_address (or formatted_address); empty: province and city from the outlines.
    addressService: '',
};
