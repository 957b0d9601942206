// Measuring distances and areas, box zoom, and the map buttons that start them.
const OrvaMeasure = (() => {
    const EARTH_RADIUS = 6378137;
    const SAME_POINT_PX = 5;
    const KINDS = {
        line: {
            title: '测距', total: '总长', least: 2, shape: L.polyline, measure: length,
            units: [[1e3, 1, '米', 0], [Infinity, 1e3, '公里', 2]],
        },
        area: {
            title: '测面', total: '面积', least: 3, shape: L.polygon, measure: area,
            units: [[1e6, 1, '平方米', 0], [Infinity, 1e6, '平方公里', 2]],
        },
    };
    const STYLE = { color: '#d9480f', weight: 2.5, fillColor: '#f08c00', fillOpacity: 0.15, interactive: false };
    let map = null;
    let drawing = null;
    let result = null;
    let onChange = () => {};

    function length(latlngs) {
        let sum = 0;
        for (let i = 1; i < latlngs.length; i++) {
            sum += L.CRS.Earth.distance(latlngs[i - 1], latlngs[i]);
        }
        return sum;
    }

    // Spherical polygon area, the same formula as in geodesy libraries for small rings.
    function area(latlngs) {
        const rad = Math.PI / 180;
        let sum = 0;
        for (let i = 0; i < latlngs.length; i++) {
            const a = latlngs[i], b = latlngs[(i + 1) % latlngs.length];
            sum += (b.lng - a.lng) * rad * (2 + Math.sin(a.lat * rad) + Math.sin(b.lat * rad));
        }
        return Math.abs(sum * EARTH_RADIUS * EARTH_RADIUS / 2);
    }

    function format(kind, value) {
        const [, divisor, unit, digits] = KINDS[kind].units.find(([below]) => value < below);
        return `${(value / divisor).toFixed(digits)} ${unit}`;
    }

    function text(kind, latlngs) {
        return `${KINDS[kind].total}：${format(kind, KINDS[kind].measure(latlngs))}`;
    }

    function label(latlng, html) {
        return L.tooltip({ permanent: true, direction: 'right', offset: [10, 0], className: 'orva-measure-label' })
            .setLatLng(latlng).setContent(html).addTo(map);
    }

    function removeAll(m) {
        if (m) {
            m.layers.forEach((layer) => layer.remove());
        }
    }

    function update(cursor) {
        const points = cursor ? [...drawing.points, cursor] : drawing.points;
        const at = cursor || points[points.length - 1];
        const html = `${text(drawing.kind, points)}<br><span>单击加点，双击结束，Esc 取消</span>`;
        drawing.shape.setLatLngs(points);
        if (!drawing.label) {
            drawing.label = label(at, html);
            drawing.layers.push(drawing.label);
        }
        drawing.label.setLatLng(at).setContent(html);
    }

    const mode = {
        click(e) {
            const last = drawing.points[drawing.points.length - 1];
            if (last && map.latLngToContainerPoint(last).distanceTo(e.containerPoint) < SAME_POINT_PX) {
                return;
            }
            drawing.points.push(e.latlng);
            drawing.layers.push(L.circleMarker(e.latlng, { ...STYLE, radius: 4, fillColor: '#fff', fillOpacity: 1 }).addTo(map));
            update(null);
        },
        mousemove(e) {
            if (drawing.points.length) {
                update(e.latlng);
            }
        },
        dblclick() {
            const { kind, points } = drawing;
            if (points.length >= KINDS[kind].least) {
                drawing.shape.setLatLngs(points);
                drawing.label.setLatLng(points[points.length - 1]).setContent(text(kind, points));
                result = drawing;
                drawing = null;
            }
            OrvaMode.stop(mode);
        },
        contextmenu() {
            OrvaMode.stop(mode);
        },
        stop() {
            removeAll(drawing);
            drawing = null;
            map.doubleClickZoom.enable();
            onChange();
        },
    };

    function start(kind) {
        if (!OrvaMode.ready()) {
            return;
        }
        clear();
        OrvaMode.start(mode);
        map.doubleClickZoom.disable();
        const shape = KINDS[kind].shape([], STYLE).addTo(map);
        drawing = { kind, points: [], shape, label: null, layers: [shape] };
        onChange();
    }

    function stop(kind) {
        if (drawing && drawing.kind === kind) {
            OrvaMode.stop(mode);
        }
    }

    function clear() {
        OrvaMode.stop(mode);
        removeAll(result);
        result = null;
    }

    return {
        KINDS, start, stop, clear,
        attach: (leafletMap, changed) => { map = leafletMap; onChange = changed; },
        measuring: (kind) => Boolean(drawing && drawing.kind === kind),
    };
})();

// Box zoom without Shift: a left-drag draws the rectangle to zoom to.
const OrvaZoomBox = (() => {
    let map = null;
    let start = null;
    let box = null;
    const mode = {
        contextmenu() {
            OrvaMode.stop(mode);
        },
        stop() {
            map.dragging.enable();
            map.getContainer().removeEventListener('mousedown', down);
            finish(null);
        },
    };

    function pointOf(e) {
        return map.mouseEventToContainerPoint(e);
    }

    function down(e) {
        if (e.button !== 0) {
            return;
        }
        start = pointOf(e);
        box = L.DomUtil.create('div', 'leaflet-zoom-box', map.getContainer());
        L.DomUtil.setPosition(box, start);
        document.addEventListener('mousemove', move);
        document.addEventListener('mouseup', finish);
        e.preventDefault();
    }

    function move(e) {
        const bounds = L.bounds(start, pointOf(e));
        L.DomUtil.setPosition(box, bounds.min);
        box.style.width = bounds.getSize().x + 'px';
        box.style.height = bounds.getSize().y + 'px';
    }

    // Ends a drag; a left-button release zooms to the box unless it is too small to mean one.
    function finish(e) {
        if (!box) {
            return;
        }
        document.removeEventListener('mousemove', move);
        document.removeEventListener('mouseup', finish);
        L.DomUtil.remove(box);
        box = null;
        const bounds = e && L.bounds(start, pointOf(e));
        if (e && e.button === 0 && bounds.getSize().x > 4 && bounds.getSize().y > 4) {
            map.fitBounds(L.latLngBounds(map.containerPointToLatLng(bounds.min), map.containerPointToLatLng(bounds.max)));
        }
    }

    function open(on) {
        if (!OrvaMode.ready() || on === OrvaMode.is(mode)) {
            return;
        }
        if (!on) {
            OrvaMode.stop(mode);
            return;
        }
        OrvaMode.start(mode);
        map.dragging.disable();
        map.getContainer().addEventListener('mousedown', down);
    }

    return { open, attach: (leafletMap) => { map = leafletMap; } };
})();

// The control objects the client builds on 51map: a measuring button per kind and the box zoom.
const OrvaTools = (() => {
    const controls = new Map();
    let map = null;

    const Button = L.Control.extend({
        options: { position: 'topright' },
        initialize(owner) {
            this._owner = owner;
        },
        onAdd() {
            const bar = L.DomUtil.create('div', 'leaflet-bar orva-tool');
            const link = L.DomUtil.create('a', '', bar);
            link.href = '#';
            link.textContent = OrvaMeasure.KINDS[this._owner.kind].title;
            L.DomEvent.disableClickPropagation(bar);
            L.DomEvent.on(link, 'click', (e) => {
                L.DomEvent.preventDefault(e);
                this._owner.btnClick(!OrvaMeasure.measuring(this._owner.kind));
            });
            return bar;
        },
    });

    class MeasureControl {
        constructor(kind) {
            this.kind = kind;
            this.visible = true;
            this.button = new Button(this);
        }

        setVisible(on) {
            this.visible = orvaYes(on);
            this.refresh();
        }

        btnClick(on) {
            if (orvaYes(on)) {
                OrvaMeasure.start(this.kind);
            } else {
                OrvaMeasure.stop(this.kind);
            }
        }

        refresh() {
            const bar = this.button.getContainer();
            if (bar) {
                bar.style.display = this.visible ? '' : 'none';
                bar.classList.toggle('orva-on', OrvaMeasure.measuring(this.kind));
            }
        }
    }

    function show(control) {
        control.button.addTo(map);
        control.refresh();
    }

    // A newer control of a kind replaces the older one, as the client adds them again after
    // every initialize.
    function addControl(control) {
        const older = controls.get(control.kind);
        if (older && older !== control) {
            older.button.remove();
        }
        controls.set(control.kind, control);
        if (map) {
            show(control);
        }
    }

    function attach(leafletMap) {
        map = leafletMap;
        OrvaMeasure.attach(map, () => controls.forEach((c) => c.refresh()));
        OrvaZoomBox.attach(map);
        controls.forEach(show);
    }

    return {
        attach, addControl,
        LineControl: class extends MeasureControl {
            constructor() {
                super('line');
            }
        },
        AreaControl: class extends MeasureControl {
            constructor() {
                super('area');
            }
        },
        ZoomTool: class {
            open(on) {
                OrvaZoomBox.open(orvaYes(on));
            }
        },
    };
})();
