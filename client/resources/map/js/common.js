// What several parts of the map pages share.
const ORVA_FONT = '"WenQuanYi Micro Hei", "Microsoft YaHei", "PingFang SC", "Noto Sans CJK SC", "Source Han Sans SC", sans-serif';

// Zoom-0 world pixel of a LatLng in Web Mercator, the unit the canvas layers index by.
function orvaWorldPoint(latlng) {
    return L.CRS.EPSG3857.latLngToPoint(latlng, 0);
}

// The client writes flags as booleans, numbers or text.
function orvaYes(value) {
    return value === true || value === 1 || String(value).toLowerCase() === 'true';
}

function orvaEscapeHtml(text) {
    return String(text ?? '').replace(/[&<>"']/g, (c) => `&#${c.charCodeAt(0)};`);
}

// The one map tool that owns the mouse (picking, measuring, box zoom); while none does, the
// idle handlers get the map's clicks. Esc and a right-click cancel the tool.
const OrvaMode = (() => {
    const ROUTED = ['click', 'dblclick', 'mousemove', 'contextmenu'];
    let map = null;
    let current = null;

    function attach(leafletMap, idle) {
        map = leafletMap;
        ROUTED.forEach((type) => map.on(type, (e) => {
            const handler = current ? current[type] : idle[type];
            if (handler) {
                handler(e);
            }
        }));
        document.addEventListener('keydown', (e) => {
            if (e.key === 'Escape' && current) {
                current.contextmenu(e);
            }
        });
    }

    function start(mode) {
        stop();
        current = mode;
        map.getContainer().classList.add('orva-mode');
    }

    function stop(mode) {
        if (!current || (mode && mode !== current)) {
            return;
        }
        const ended = current;
        current = null;
        map.getContainer().classList.remove('orva-mode');
        if (ended.stop) {
            ended.stop();
        }
    }

    return { attach, start, stop, is: (mode) => current === mode, ready: () => map !== null };
})();
