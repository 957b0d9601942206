// The page's side of the client contract: the global functions the client calls by script,
// the globals it reads back, and the read-only hooks for tests and benchmarks.
(() => {
    const PAGE = document.currentScript.dataset.page;
    // The client's "corrected" coordinates per page; raw ones are always WGS-84.
    const PAGES = {
        '51map': { corrected: 'gcj02', tools: true },
        BaiDuMap: { corrected: 'bd09', tools: false },
        GoogleMap_V2: { corrected: 'gcj02', tools: false },
        GoogleMap_V3: { corrected: 'gcj02', tools: false },
    };
    const DEFAULTS = { tileErrorLimit: 4, initialZoom: 12, clusterZoom: 11, trailMaxPoints: 20000, animation: false, pages: {} };
    // Where the map opens when the client sends no usable centre: all of China.
    const FALLBACK_VIEW = [[35.86, 104.19], 4];
    const WORLD_ZOOM = [2, 18];

    const profile = PAGES[PAGE] || PAGES['51map'];
    const config = { ...DEFAULTS, ...window.ORVA_MAP_CONFIG };
    const source = config.pages[PAGE] || {};
    const state = {
        map: null,
        datum: source.url && OrvaDatum.names.includes(source.datum) ? source.datum : 'wgs84',
        animation: config.animation === true,
        labels: true,
    };

    const hooks = {
        lastError: '',
        page: PAGE,
        vehicleCount: () => OrvaVehicles.count(),
        pointCount: () => OrvaPoints.count(),
        trailLength: () => OrvaVehicles.trailLength(),
        trailColours: () => OrvaVehicles.trailColours(),
        activePlate: () => OrvaVehicles.activePlate(),
        frameStats: () => OrvaVehicles.takeStats(),
        datum: () => state.datum,
    };

    // [lng, lat] from what the client sent, or null (and lastError) when it is no position.
    function lngLat(lng, lat, call) {
        // Number('') and Number(false) are 0: only numbers and number texts count.
        const number = (v) => (typeof v === 'number' || (typeof v === 'string' && v.trim() !== '') ? Number(v) : NaN);
        const x = number(lng), y = number(lat);
        if (Number.isFinite(x) && Number.isFinite(y) && Math.abs(x) <= 180 && Math.abs(y) <= 90) {
            return [x, y];
        }
        hooks.lastError = `${call}: 坐标无效 (${lng}, ${lat})`;
        return null;
    }

    function toDisplay([lng, lat, datum]) {
        const [x, y] = OrvaDatum.convert([lng, lat], datum, state.datum);
        return L.latLng(y, x);
    }

    function fromDisplay(latlng) {
        return OrvaDatum.convert([latlng.lng, latlng.lat], state.datum, profile.corrected);
    }

    function note(text) {
        const box = L.DomUtil.create('div', 'orva-note', state.map.getContainer());
        box.textContent = text;
    }

    // The online source failed: the offline map is WGS-84, so everything is placed again.
    function fallBack() {
        const centre = fromDisplay(state.map.getCenter());
        const before = state.datum;
        OrvaBaseMap.addOffline(state.map);
        state.datum = 'wgs84';
        OrvaVehicles.reproject();
        OrvaPoints.reproject();
        OrvaPick.reproject((latlng) => toDisplay([latlng.lng, latlng.lat, before]));
        state.map.setView(toDisplay([...centre, profile.corrected]), state.map.getZoom(), { animate: false });
        note('在线地图无法加载，已改用离线底图');
    }

    function setAnimation(on) {
        state.animation = orvaYes(on);
        if (state.map) {
            state.map.options.zoomAnimationThreshold = state.animation ? 4 : 0;
            state.map.options.inertia = state.animation;
        }
    }

    function createMap(centre, zoom) {
        const map = L.map('map', {
            center: centre, zoom, minZoom: WORLD_ZOOM[0], maxZoom: source.url ? source.maxZoom || WORLD_ZOOM[1] : WORLD_ZOOM[1],
            zoomControl: true, worldCopyJump: false,
        });
        state.map = map;
        setAnimation(state.animation);
        map.attributionControl.setPrefix('Leaflet');
        L.control.scale({ imperial: false }).addTo(map);
        if (source.url) {
            OrvaBaseMap.addOnline(map, source, config.tileErrorLimit, fallBack);
        } else {
            OrvaBaseMap.addOffline(map);
        }
        OrvaMode.attach(map, { click: OrvaVehicles.onClick, mousemove: OrvaVehicles.onHover });
        OrvaVehicles.attach(map);
        OrvaPoints.attach(map);
        OrvaPick.attach(map);
        OrvaTools.attach(map);
    }

    const api = {
        initialize(lng, lat) {
            const p = lngLat(lng, lat, 'initialize');
            const [centre, zoom] = p ? [toDisplay([...p, profile.corrected]), config.initialZoom] : FALLBACK_VIEW;
            if (state.map) {
                state.map.setView(centre, zoom, { animate: false });
            } else {
                createMap(centre, zoom);
            }
        },

        Map_ClearOverlays() {
            OrvaVehicles.clear();
            OrvaPoints.clear();
            OrvaPick.clear();
            OrvaMeasure.clear();
            window.marker_existed = 0;
        },

        BeginMonitoring_new(lng, lat, plate, speed, time, status, detail, flag, direction) {
            const p = lngLat(lng, lat, 'BeginMonitoring_new');
            if (p) {
                const datum = orvaYes(window.xz) ? profile.corrected : 'wgs84';
                OrvaVehicles.update(String(plate), [...p, datum], { speed, time, status, detail, direction });
            }
        },

        SetActiveCar: (plate) => OrvaVehicles.setActive(plate),
        RemoveMobileFromMap: (plate) => OrvaVehicles.remove(String(plate)),

        T_marker_show(lng, lat, guid, name, memo, address, iconId) {
            const p = lngLat(lng, lat, 'T_marker_show');
            if (p) {
                OrvaPoints.show(guid, [...p, profile.corrected], { name, memo, address, iconId });
            }
        },

        T_removemarkerbyguids: (guids) => OrvaPoints.remove(guids),

        T_marker_showcenter(lng, lat, guid) {
            const p = lngLat(lng, lat, 'T_marker_showcenter');
            if (p) {
                OrvaPoints.showCentre(guid, [...p, profile.corrected]);
            }
        },

        T_marker_clearall: () => OrvaPoints.clear(),
        open_Marker: () => OrvaPick.open(),

        getParam_Marker() {
            const latlng = OrvaPick.latlng();
            const [lng, lat] = latlng ? fromDisplay(latlng) : [0, 0];
            Object.assign(window, { marker_existed: latlng ? 1 : 0, marker_tmp_Long: lng, marker_tmp_Lat: lat });
        },

        clear_Marker() {
            OrvaPick.clear();
            window.marker_existed = 0;
        },

        init_GetCenterLongLat() {
            if (state.map) {
                const [lng, lat] = fromDisplay(state.map.getCenter());
                Object.assign(window, { now_centerLong: lng, now_centerLat: lat });
            }
        },
    };

    // Only 51map offers the map wrapper and the tool constructors.
    const toolGlobals = {
        maps: {
            addControl: (control) => OrvaTools.addControl(control),
            mapCartoonControl: setAnimation,
        },
        LTPolyLineControl: OrvaTools.LineControl,
        LTPolygonControl: OrvaTools.AreaControl,
        LTZoomTool: OrvaTools.ZoomTool,
    };

    OrvaVehicles.configure({
        clusterZoom: config.clusterZoom,
        trailMaxPoints: config.trailMaxPoints,
        labels: () => state.labels,
        glide: () => state.animation,
        toDisplay,
    });
    OrvaPoints.configure({ toDisplay, animate: () => state.animation });
    Object.assign(window, api, profile.tools ? toolGlobals : {}, {
        orvaMap: hooks,
        xz: false,
        marker_existed: 0,
        marker_tmp_Long: 0,
        marker_tmp_Lat: 0,
        now_centerLong: 0,
        now_centerLat: 0,
    });
    // showmarker is assigned by the client; the setter redraws the plates at once.
    Object.defineProperty(window, 'showmarker', {
        configurable: true,
        get: () => state.labels,
        set: (value) => {
            state.labels = orvaYes(value);
            OrvaVehicles.redraw();
        },
    });
    window.addEventListener('error', (e) => {
        hooks.lastError = e.message;
    });
})();
