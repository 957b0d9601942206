// The address page: GA_GetAddress(point) writes the address of a point into the input
// "t_address". With an address service configured the service answers; without one the
// bundled outlines give the province and city the point lies in.
(() => {
    const service = (window.ORVA_MAP_CONFIG && ORVA_MAP_CONFIG.addressService) || '';

    function inRing(ring, x, y) {
        let inside = false;
        for (let i = 0, j = ring.length - 1; i < ring.length; j = i++) {
            const [xi, yi] = ring[i];
            const [xj, yj] = ring[j];
            if ((yi > y) !== (yj > y) && x < ((xj - xi) * (y - yi)) / (yj - yi) + xi) {
                inside = !inside;
            }
        }
        return inside;
    }

    function inGeometry(geometry, x, y) {
        const polygons = !geometry ? [] : geometry.type === 'Polygon' ? [geometry.coordinates]
            : geometry.type === 'MultiPolygon' ? geometry.coordinates : [];
        return polygons.some((rings) => rings.length > 0 && inRing(rings[0], x, y)
            && !rings.slice(1).some((hole) => inRing(hole, x, y)));
    }

    function placeName(collections, x, y) {
        for (const collection of collections || []) {
            for (const feature of collection.features || []) {
                if (inGeometry(feature.geometry, x, y)) {
                    return String((feature.properties && feature.properties.name) || '');
                }
            }
        }
        return '';
    }

    function offlineAddress(x, y) {
        return placeName(window.ORVA_GEO_PROVINCES, x, y) + placeName(window.ORVA_GEO_CITIES, x, y);
    }

    function show(text) {
        document.getElementById('t_address').value = text;
    }

    window.LTPoint = function LTPoint(x, y) {
        this.lng = Number(x) / 100000;
        this.lat = Number(y) / 100000;
    };

    window.GA_GetAddress = function GA_GetAddress(point) {
        const x = Number(point && point.lng);
        const y = Number(point && point.lat);
        if (!Number.isFinite(x) || !Number.isFinite(y)) {
            return;
        }
        if (!service) {
            show(offlineAddress(x, y));
            return;
        }
        fetch(service.replace('{lng}', String(x)).replace('{lat}', String(y)))
            .then((answer) => answer.json())
            .then((json) => {
                const result = json && json.result;
                show(String((result && result.formatted_address) || json.formatted_address || ''));
            })
            .catch(() => show(offlineAddress(x, y)));
    };
})();
