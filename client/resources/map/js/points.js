// The custom points the dispatcher keeps (icon, name label, popup) and the one picked point.
const OrvaPoints = (() => {
    const ICONS = 24;
    // Below this zoom the names would crowd the icons, so only the icons show.
    const NAME_ZOOM = 9;
    const points = new Map();
    const icons = new Map();
    let map = null;
    let settings = { toDisplay: null, animate: () => true };

    function icon(id) {
        const n = Number(id);
        const k = Number.isInteger(n) && n >= 1 && n <= ICONS ? n : 1;
        if (!icons.has(k)) {
            icons.set(k, L.icon({
                iconUrl: `icons/point${String(k).padStart(2, '0')}.svg`,
                iconSize: [28, 28], iconAnchor: [14, 14], popupAnchor: [0, -12], tooltipAnchor: [12, 0],
            }));
        }
        return icons.get(k);
    }

    function popupHtml(p) {
        const rows = [['备注', p.memo], ['地址', p.address]];
        return `<div class="orva-popup"><div class="orva-popup-title">${orvaEscapeHtml(p.name)}</div><table>`
            + rows.map(([k, v]) => `<tr><th>${k}</th><td>${orvaEscapeHtml(v)}</td></tr>`).join('')
            + '</table></div>';
    }

    function addMarker(p) {
        p.marker = L.marker(settings.toDisplay(p.src), { icon: icon(p.iconId), keyboard: false })
            .bindPopup(popupHtml(p), { className: 'orva-point-popup' })
            .addTo(map);
        if (String(p.name ?? '') !== '') {
            p.marker.bindTooltip(orvaEscapeHtml(p.name), { permanent: true, direction: 'right', className: 'orva-point-label' });
        }
    }

    function removeMarker(p) {
        if (p.marker) {
            p.marker.remove();
            p.marker = null;
        }
    }

    function show(guid, src, info) {
        drop(String(guid));
        const p = { ...info, src, marker: null };
        points.set(String(guid), p);
        if (map) {
            addMarker(p);
        }
    }

    function drop(guid) {
        const p = points.get(guid);
        if (p) {
            removeMarker(p);
            points.delete(guid);
        }
    }

    function remove(guids) {
        String(guids ?? '').split(',').map((g) => g.trim()).forEach(drop);
    }

    function showCentre(guid, src) {
        if (!map) {
            return;
        }
        map.setView(settings.toDisplay(src), map.getZoom(), { animate: settings.animate() });
        const p = points.get(String(guid));
        if (p && p.marker) {
            p.marker.openPopup();
        }
    }

    function clear() {
        points.forEach(removeMarker);
        points.clear();
    }

    function reproject() {
        points.forEach((p) => p.marker && p.marker.setLatLng(settings.toDisplay(p.src)));
    }

    function configure(options) {
        settings = { ...settings, ...options };
    }

    function attach(leafletMap) {
        map = leafletMap;
        const names = () => map.getContainer().classList.toggle('orva-far', map.getZoom() < NAME_ZOOM);
        map.on('zoomend', names);
        names();
        points.forEach(addMarker);
    }

    return { configure, attach, show, remove, showCentre, clear, reproject, count: () => points.size };
})();

// Pick mode: the next click places one draggable point, kept until cleared.
const OrvaPick = (() => {
    let map = null;
    let marker = null;
    const mode = {
        click(e) {
            place(e.latlng);
            OrvaMode.stop(mode);
        },
        contextmenu() {
            OrvaMode.stop(mode);
        },
    };

    function place(latlng) {
        if (marker) {
            marker.setLatLng(latlng);
            return;
        }
        marker = L.marker(latlng, {
            draggable: true, keyboard: false,
            icon: L.icon({ iconUrl: 'icons/pick.svg', iconSize: [30, 40], iconAnchor: [15, 38] }),
        }).addTo(map);
    }

    function open() {
        if (OrvaMode.ready()) {
            OrvaMode.start(mode);
        }
    }

    function clear() {
        OrvaMode.stop(mode);
        if (marker) {
            marker.remove();
            marker = null;
        }
    }

    // Moves the point along when the drawing datum changes; convert maps display to display.
    function reproject(convert) {
        if (marker) {
            marker.setLatLng(convert(marker.getLatLng()));
        }
    }

    return {
        open, clear, reproject,
        attach: (leafletMap) => { map = leafletMap; },
        latlng: () => marker && marker.getLatLng(),
    };
})();
