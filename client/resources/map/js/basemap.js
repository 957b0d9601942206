// The base layer: an XYZ tile source when one is configured, else (or when it fails) the
// offline map drawn from the bundled country, province and city outlines.
const OrvaBaseMap = (() => {
    const FONT = ORVA_FONT;
    const CITY_ZOOM = 7;
    // Drawn bottom to top, each on its own canvas so that outlines stay above every fill.
    const PANES = [['orvaLand', 205], ['orvaCityLines', 210], ['orvaProvinceLines', 215], ['orvaLabels', 390]];
    const STYLES = {
        country: { stroke: true, color: '#b4aba0', weight: 0.8, fill: true, fillColor: '#f1eee7', fillOpacity: 1 },
        provinceFill: { stroke: false, fill: true, fillOpacity: 1 },
        provinceLine: { stroke: true, color: '#a2968a', weight: 1.1, fill: false },
        cityLine: { stroke: true, color: '#c6bcb0', weight: 0.8, dashArray: '4 3', fill: false },
    };
    const PROVINCE_TINTS = ['#f4efe2', '#edf1e3', '#f3ebe4', '#e9efec', '#f1ede6', '#eeeadf'];
    // The source's South China Sea inset is drawn off the real coast, for charts only.
    const NOT_PLACES = ['南海诸岛'];
    const LABELS = {
        province: { order: 0, size: 14, color: '#6f604f', minZoom: 4, maxZoom: 8 },
        country: { order: 1, size: 13, color: '#6a625b', minZoom: 2, maxZoom: 7 },
        city: { order: 2, size: 12, color: '#4d4a46', minZoom: CITY_ZOOM, maxZoom: 30 },
    };
    // The provinces name China's own parts from their zoom on.
    const COUNTRY_MAX_ZOOM = { 中国: 3 };
    // A country's first zoom by the size of its main part, in square degrees.
    const COUNTRY_ZOOM_BY_AREA = [[200, 2], [40, 3], [8, 4], [1, 5], [0, 6]];

    function ringArea(ring) {
        let sum = 0;
        for (let i = 0, j = ring.length - 1; i < ring.length; j = i++) {
            sum += (ring[j][0] + ring[i][0]) * (ring[j][1] - ring[i][1]);
        }
        return Math.abs(sum / 2);
    }

    function ringCentroid(ring) {
        let x = 0, y = 0, f = 0;
        for (let i = 0, j = ring.length - 1; i < ring.length; j = i++) {
            const c = ring[j][0] * ring[i][1] - ring[i][0] * ring[j][1];
            x += (ring[j][0] + ring[i][0]) * c;
            y += (ring[j][1] + ring[i][1]) * c;
            f += c * 3;
        }
        return f ? [x / f, y / f] : ring[0];
    }

    function mainRing(geometry) {
        const polygons = geometry.type === 'MultiPolygon' ? geometry.coordinates : [geometry.coordinates];
        return polygons.map((p) => p[0]).reduce((a, b) => (ringArea(b) > ringArea(a) ? b : a));
    }

    function label(kind, text, lnglat, weight, minZoom, maxZoom) {
        const style = LABELS[kind];
        return {
            text, style, weight,
            minZoom: minZoom ?? style.minZoom, maxZoom: maxZoom ?? style.maxZoom,
            world: orvaWorldPoint(L.latLng(lnglat[1], lnglat[0])),
        };
    }

    function countryLabel(feature) {
        const ring = mainRing(feature.geometry);
        const area = ringArea(ring);
        const minZoom = COUNTRY_ZOOM_BY_AREA.find(([least]) => area >= least)[1];
        const name = feature.properties.name;
        return label('country', name, ringCentroid(ring), area, minZoom, COUNTRY_MAX_ZOOM[name]);
    }

    function placeLabel(kind) {
        return (feature) => label(kind, feature.properties.name, feature.properties.cp || ringCentroid(mainRing(feature.geometry)),
            ringArea(mainRing(feature.geometry)));
    }

    // The features of one of the geo scripts' lists of collections.
    function places(collections) {
        return (collections || []).flatMap((c) => c.features).filter((f) => !NOT_PLACES.includes(f.properties.name));
    }

    function cityFeatures() {
        return places(window.ORVA_GEO_CITIES);
    }

    function allLabels() {
        const labels = [
            ...places(window.ORVA_GEO_WORLD).map(countryLabel),
            ...places(window.ORVA_GEO_PROVINCES).map(placeLabel('province')),
            ...cityFeatures().map(placeLabel('city')),
        ];
        return labels.sort((a, b) => a.style.order - b.style.order || b.weight - a.weight);
    }

    // Picks, per whole zoom, the labels that fit without overlap, larger places first; done in
    // world pixels so that panning never changes which names are shown.
    function LabelLayout(labels) {
        const byZoom = new Map();
        const CELL = 128;

        // The names are Chinese, whose characters are as wide as the font is high.
        function box(l, scale) {
            const half = l.text.length * l.style.size / 2 + 6;
            const x = l.world.x * scale, y = l.world.y * scale;
            return { x0: x - half, x1: x + half, y0: y - 10, y1: y + 10 };
        }

        function fits(grid, b) {
            const hit = [];
            for (let cx = Math.floor(b.x0 / CELL); cx <= Math.floor(b.x1 / CELL); cx++) {
                for (let cy = Math.floor(b.y0 / CELL); cy <= Math.floor(b.y1 / CELL); cy++) {
                    const key = cx + ',' + cy;
                    const cell = grid.get(key) || grid.set(key, []).get(key);
                    if (cell.some((o) => o.x0 < b.x1 && b.x0 < o.x1 && o.y0 < b.y1 && b.y0 < o.y1)) {
                        return false;
                    }
                    hit.push(cell);
                }
            }
            hit.forEach((cell) => cell.push(b));
            return true;
        }

        function layout(zoom) {
            const scale = Math.pow(2, zoom);
            const grid = new Map();
            return labels.filter((l) => zoom >= l.minZoom && zoom <= l.maxZoom && fits(grid, box(l, scale)));
        }

        return (zoom) => byZoom.get(zoom) || byZoom.set(zoom, layout(zoom)).get(zoom);
    }

    function drawLabels(layout) {
        return (ctx, view) => {
            const shown = layout(Math.round(view.zoom));
            ctx.textAlign = 'center';
            ctx.textBaseline = 'middle';
            ctx.lineJoin = 'round';
            ctx.lineWidth = 3;
            ctx.strokeStyle = 'rgba(255,255,255,0.85)';
            for (const l of shown) {
                const x = l.world.x * view.scale - view.left;
                const y = l.world.y * view.scale - view.top;
                if (x < -100 || y < -20 || x > view.size.x + 100 || y > view.size.y + 20) {
                    continue;
                }
                ctx.font = `${l.style.size}px ${FONT}`;
                ctx.fillStyle = l.style.color;
                ctx.strokeText(l.text, x, y);
                ctx.fillText(l.text, x, y);
            }
        };
    }

    function geoLayer(features, renderer, style) {
        return L.geoJSON({ type: 'FeatureCollection', features }, {
            pane: renderer.options.pane, interactive: false, renderer, style,
        });
    }

    // The bounds of features read straight from their coordinates, without building layers.
    function extent(features) {
        const box = [Infinity, Infinity, -Infinity, -Infinity];
        const walk = (c) => {
            if (typeof c[0] !== 'number') {
                c.forEach(walk);
                return;
            }
            box[0] = Math.min(box[0], c[0]);
            box[1] = Math.min(box[1], c[1]);
            box[2] = Math.max(box[2], c[0]);
            box[3] = Math.max(box[3], c[1]);
        };
        features.forEach((f) => walk(f.geometry.coordinates));
        return L.latLngBounds([box[1], box[0]], [box[3], box[2]]);
    }

    function provinceTint(feature) {
        const id = Number(feature.properties.id) || feature.properties.name.charCodeAt(0);
        return { ...STYLES.provinceFill, fillColor: PROVINCE_TINTS[id % PROVINCE_TINTS.length] };
    }

    // Adds the offline map to a map, once.
    function addOffline(map) {
        PANES.forEach(([name, z]) => {
            if (!map.getPane(name)) {
                map.createPane(name).style.zIndex = z;
            }
        });
        map.getContainer().classList.add('orva-offline');
        const land = L.canvas({ pane: 'orvaLand', padding: 0.3 });
        const provinces = places(window.ORVA_GEO_PROVINCES);
        geoLayer(places(window.ORVA_GEO_WORLD), land, () => STYLES.country).addTo(map);
        geoLayer(provinces, land, provinceTint).addTo(map);
        geoLayer(provinces, L.canvas({ pane: 'orvaProvinceLines', padding: 0.3 }), () => STYLES.provinceLine).addTo(map);
        new OrvaCanvasLayer(drawLabels(LabelLayout(allLabels())), { pane: 'orvaLabels' }).addTo(map);
        const cities = CityLines(map, L.canvas({ pane: 'orvaCityLines', padding: 0.3 }));
        map.on('moveend', cities);
        cities();
        map.attributionControl.addAttribution('离线底图');
    }

    // The city outlines of the provinces in and around the view, from their zoom on; each
    // province's layer is built the first time it is wanted, as all of them are large.
    function CityLines(map, renderer) {
        const provinces = (window.ORVA_GEO_CITIES || []).map((collection) => {
            const features = places([collection]);
            return { features, bounds: extent(features), layer: null };
        });
        return () => {
            const view = map.getBounds().pad(0.5);
            const shown = map.getZoom() >= CITY_ZOOM;
            for (const p of provinces) {
                const wanted = shown && p.bounds.intersects(view);
                p.layer = p.layer || (wanted ? geoLayer(p.features, renderer, () => STYLES.cityLine) : null);
                if (p.layer && wanted !== map.hasLayer(p.layer)) {
                    map[wanted ? 'addLayer' : 'removeLayer'](p.layer);
                }
            }
        };
    }

    // Adds the configured tile source; calls failed() once when it errs several times before
    // any tile has arrived, the sign of an unreachable or wrong source.
    function addOnline(map, source, errorLimit, failed) {
        const layer = L.tileLayer(source.url, {
            subdomains: source.subdomains || 'abc',
            maxZoom: source.maxZoom || 18,
            attribution: source.attribution || '',
        });
        let loaded = false, errors = 0;
        layer.on('tileload', () => { loaded = true; });
        layer.on('tileerror', () => {
            errors += 1;
            if (!loaded && errors === errorLimit) {
                map.removeLayer(layer);
                failed();
            }
        });
        return layer.addTo(map);
    }

    return { addOffline, addOnline };
})();
