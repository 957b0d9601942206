// The vehicles: one canvas for all of them, a grid index over zoom-0 world pixels for the
// view query and hit tests, clusters below a zoom, and the followed vehicle with its trail, coloured
// by speed.
const OrvaVehicles = (() => {
    const GRID_CELLS = 1024;
    const GRID_CELL = 256 / GRID_CELLS;
    const MARGIN = 40;
    const HIT_RADIUS = 14;
    const CLUSTER_CELL = 64;
    const MERGE_DISTANCE = 40;
    const OVERLAP = 5;
    const LABEL_HEIGHT = 16;
    const MAX_LABELS = 300;
    const ACTIVE_EDGE = '#f08c00';
    const GLIDE_MS = 800;
    const ICON = 28;
    const CAR_BODY = new Path2D('M0 -12C5 -12 6.5 -9 6.5 -5L6.5 8.5Q6.5 11 4 11L-4 11Q-6.5 11 -6.5 8.5L-6.5 -5C-6.5 -9 -5 -12 0 -12Z');
    const CAR_GLASS = new Path2D('M-4.8 -4.5Q0 -7.5 4.8 -4.5L4 -1.5L-4 -1.5ZM-3.8 6H3.8V8.2H-3.8Z');
    const DIRECTIONS = { 北: 0, 东北: 45, 东: 90, 东南: 135, 南: 180, 西南: 225, 西: 270, 西北: 315 };
    // First matching status word picks the colour; anything else is a moving vehicle.
    const STATUS_COLOURS = [
        [/报警|告警|紧急/, '#d2403a'],
        [/离线|断线|无效|失效/, '#8a9099'],
        [/停|熄火|静止|怠速/, '#3c78b8'],
    ];
    const MOVING_COLOUR = '#2b9650';
    const CLUSTER_COLOURS = [[10, '#5089c6'], [100, '#cf9636'], [Infinity, '#c45a3c']];
    const FONT = ORVA_FONT;
    const LABEL_FONT = '12px ' + FONT;

    const vehicles = new Map();
    const grid = new Map();
    const stats = { frames: 0, totalMs: 0, maxMs: 0 };
    // Each trail point is { src, colour }; a run of points of one colour is one polyline, which
    // begins at the last point of the run before so that the trail stays unbroken.
    const trail = { src: [], lines: null };
    let settings = { clusterZoom: 11, trailMaxPoints: 20000, labels: () => false, glide: () => false, toDisplay: null };
    let map = null;
    let layer = null;
    let clusters = [];
    // The followed vehicle's plate; null when none is followed.
    let active = null;
    let popup = null;
    let popupPlate = '';

    function heading(direction) {
        const text = String(direction ?? '').trim();
        if (Object.prototype.hasOwnProperty.call(DIRECTIONS, text)) {
            return DIRECTIONS[text];
        }
        const degrees = Number(text);
        return text !== '' && Number.isFinite(degrees) ? degrees : 0;
    }

    function statusColour(status) {
        const hit = STATUS_COLOURS.find(([pattern]) => pattern.test(status));
        return hit ? hit[1] : MOVING_COLOUR;
    }

    function cellKey(x, y) {
        const cx = Math.min(GRID_CELLS - 1, Math.max(0, Math.floor(x / GRID_CELL)));
        const cy = Math.min(GRID_CELLS - 1, Math.max(0, Math.floor(y / GRID_CELL)));
        return cy * GRID_CELLS + cx;
    }

    function unindex(v) {
        const cell = grid.get(v.cell);
        if (cell) {
            cell.delete(v);
            if (!cell.size) {
                grid.delete(v.cell);
            }
        }
    }

    function index(v) {
        v.cell = cellKey(v.world.x, v.world.y);
        (grid.get(v.cell) || grid.set(v.cell, new Set()).get(v.cell)).add(v);
    }

    function place(v) {
        v.latlng = settings.toDisplay(v.src);
        const world = orvaWorldPoint(v.latlng);
        unindex(v);
        v.world = { x: world.x, y: world.y };
        index(v);
    }

    // Vehicles whose index cell meets the world rectangle; the whole fleet when that is fewer.
    function query(x0, y0, x1, y1) {
        const cx0 = Math.max(0, Math.floor(x0 / GRID_CELL)), cx1 = Math.min(GRID_CELLS - 1, Math.floor(x1 / GRID_CELL));
        const cy0 = Math.max(0, Math.floor(y0 / GRID_CELL)), cy1 = Math.min(GRID_CELLS - 1, Math.floor(y1 / GRID_CELL));
        if ((cx1 - cx0 + 1) * (cy1 - cy0 + 1) > grid.size) {
            return [...vehicles.values()];
        }
        const found = [];
        for (let cy = cy0; cy <= cy1; cy++) {
            for (let cx = cx0; cx <= cx1; cx++) {
                const cell = grid.get(cy * GRID_CELLS + cx);
                if (cell) {
                    found.push(...cell);
                }
            }
        }
        return found;
    }

    function position(v, now) {
        if (!v.from) {
            return v.world;
        }
        const t = (now - v.glideStart) / GLIDE_MS;
        if (t >= 1) {
            v.from = null;
            return v.world;
        }
        const e = t * (2 - t);
        return { x: v.from.x + (v.world.x - v.from.x) * e, y: v.from.y + (v.world.y - v.from.y) * e };
    }

    function inView(view, p, margin) {
        const x = p.x * view.scale - view.left, y = p.y * view.scale - view.top;
        return x > -margin && y > -margin && x < view.size.x + margin && y < view.size.y + margin;
    }

    // A top view of a car pointing north, drawn as paths: in Qt WebEngine without a GPU, copying
    // a prepared image costs several times more than filling a small path.
    function drawVehicle(ctx, v, x, y, ratio) {
        if (v.plate === active) {
            ctx.setTransform(ratio, 0, 0, ratio, 0, 0);
            ctx.beginPath();
            ctx.arc(x, y, 16, 0, Math.PI * 2);
            ctx.fillStyle = 'rgba(255,176,32,0.35)';
            ctx.fill();
            ctx.lineWidth = 2;
            ctx.strokeStyle = ACTIVE_EDGE;
            ctx.stroke();
        }
        const c = Math.cos(v.angle) * ratio, s = Math.sin(v.angle) * ratio;
        ctx.setTransform(c, s, -s, c, x * ratio, y * ratio);
        ctx.fillStyle = v.colour;
        ctx.fill(CAR_BODY);
        ctx.lineWidth = 1.5;
        ctx.strokeStyle = '#ffffff';
        ctx.stroke(CAR_BODY);
        ctx.fillStyle = 'rgba(20,30,40,0.7)';
        ctx.fill(CAR_GLASS);
    }

    function drawCluster(ctx, c, x, y) {
        const colour = CLUSTER_COLOURS.find(([below]) => c.members.length < below)[1];
        ctx.beginPath();
        ctx.arc(x, y, c.r, 0, Math.PI * 2);
        ctx.fillStyle = colour;
        ctx.fill();
        ctx.lineWidth = 3;
        ctx.strokeStyle = colour + '66';
        ctx.stroke();
        ctx.fillStyle = '#ffffff';
        ctx.fillText(String(c.members.length), x, y + 0.5);
    }

    function LabelSpace() {
        const taken = new Map();
        const CELL = 64;
        return (b) => {
            const cells = [];
            for (let cx = Math.floor(b.x0 / CELL); cx <= Math.floor(b.x1 / CELL); cx++) {
                for (let cy = Math.floor(b.y0 / CELL); cy <= Math.floor(b.y1 / CELL); cy++) {
                    const key = cx * 4096 + cy;
                    const cell = taken.get(key) || taken.set(key, []).get(key);
                    if (cell.some((o) => o.x0 < b.x1 && b.x0 < o.x1 && o.y0 < b.y1 && b.y0 < o.y1)) {
                        return false;
                    }
                    cells.push(cell);
                }
            }
            cells.forEach((cell) => cell.push(b));
            return true;
        };
    }

    function drawLabel(ctx, v, x, y, free) {
        v.labelWidth = v.labelWidth || ctx.measureText(v.plate).width + 8;
        const b = { x0: x + 12, y0: y - 20, x1: x + 12 + v.labelWidth, y1: y - 20 + LABEL_HEIGHT };
        if (!free(b)) {
            return false;
        }
        const followed = v.plate === active;
        ctx.fillStyle = followed ? '#fff4dc' : 'rgba(255,255,255,0.92)';
        ctx.strokeStyle = followed ? ACTIVE_EDGE : v.colour;
        ctx.fillRect(b.x0, b.y0, b.x1 - b.x0, LABEL_HEIGHT);
        ctx.strokeRect(b.x0 + 0.5, b.y0 + 0.5, b.x1 - b.x0 - 1, LABEL_HEIGHT - 1);
        ctx.fillStyle = '#222';
        ctx.fillText(v.plate, b.x0 + 4, b.y0 + LABEL_HEIGHT / 2 + 0.5);
        return true;
    }

    // Plates that fit beside their icons, the followed one first and then from the middle of
    // the view outwards, up to a number that keeps dense views cheap and readable.
    function drawLabels(ctx, screen, view) {
        const cx = view.size.x / 2, cy = view.size.y / 2;
        const order = screen.map(([v, x, y]) => [v.plate === active ? -1 : Math.abs(x - cx) + Math.abs(y - cy), v, x, y]);
        order.sort((a, b) => a[0] - b[0]);
        ctx.font = LABEL_FONT;
        ctx.textAlign = 'left';
        ctx.textBaseline = 'middle';
        ctx.lineWidth = 1;
        const free = LabelSpace();
        let drawn = 0;
        for (let i = 0; i < order.length && drawn < MAX_LABELS; i++) {
            drawn += drawLabel(ctx, order[i][1], order[i][2], order[i][3], free) ? 1 : 0;
        }
    }

    function clusterRadius(count) {
        return 12 + 4 * Math.log10(count);
    }

    // Groups the vehicles by fixed screen cells of the whole world, so that panning keeps groups;
    // positions are world pixels at the current zoom.
    function group(list, view, now) {
        const cells = new Map();
        for (const v of list) {
            const p = position(v, now);
            const px = p.x * view.scale, py = p.y * view.scale;
            const key = Math.floor(px / CLUSTER_CELL) * 1e7 + Math.floor(py / CLUSTER_CELL);
            const c = cells.get(key) || cells.set(key, { sx: 0, sy: 0, members: [] }).get(key);
            c.sx += px;
            c.sy += py;
            c.members.push(v);
        }
        return merge([...cells.values()]).map((c) => ({
            px: c.sx / c.members.length,
            py: c.sy / c.members.length,
            r: clusterRadius(c.members.length),
            members: c.members,
        }));
    }

    // Folds groups whose centres came close across a cell edge into the larger one, so that no
    // disc hides another.
    function merge(groups) {
        const kept = new Map();
        const cellOf = (c) => [Math.floor(c.sx / c.members.length / CLUSTER_CELL), Math.floor(c.sy / c.members.length / CLUSTER_CELL)];
        groups.sort((a, b) => b.members.length - a.members.length);
        for (const g of groups) {
            const [gx, gy] = cellOf(g);
            const x = g.sx / g.members.length, y = g.sy / g.members.length;
            let into = null;
            for (let dx = -1; dx <= 1 && !into; dx++) {
                for (let dy = -1; dy <= 1 && !into; dy++) {
                    into = (kept.get((gx + dx) * 1e7 + gy + dy) || []).find((k) => Math.hypot(k.x - x, k.y - y) < MERGE_DISTANCE);
                }
            }
            if (into) {
                into.group.sx += g.sx;
                into.group.sy += g.sy;
                into.group.members.push(...g.members);
            } else {
                const key = gx * 1e7 + gy;
                (kept.get(key) || kept.set(key, []).get(key)).push({ x, y, group: g });
            }
        }
        return [...kept.values()].flat().map((k) => k.group);
    }

    function drawClustered(ctx, list, view, now, ratio) {
        clusters = group(list, view, now);
        ctx.font = 'bold 12px ' + FONT;
        ctx.textAlign = 'center';
        ctx.textBaseline = 'middle';
        for (const c of clusters) {
            const x = c.px - view.left, y = c.py - view.top;
            if (c.members.length === 1) {
                drawVehicle(ctx, c.members[0], x, y, ratio);
                ctx.setTransform(ratio, 0, 0, ratio, 0, 0);
            } else {
                drawCluster(ctx, c, x, y);
            }
        }
    }

    // Draws each vehicle once per few pixels: one drawn on top of another hides it anyway.
    function drawSingles(ctx, list, view, now, ratio) {
        const seen = new Set();
        const screen = [];
        for (let i = list.length - 1; i >= 0; i--) {
            const p = position(list[i], now);
            const x = p.x * view.scale - view.left, y = p.y * view.scale - view.top;
            const key = Math.floor(x / OVERLAP) * 1e5 + Math.floor(y / OVERLAP);
            if (!seen.has(key)) {
                seen.add(key);
                screen.push([list[i], x, y]);
            }
        }
        screen.reverse();
        screen.forEach(([v, x, y]) => drawVehicle(ctx, v, x, y, ratio));
        ctx.setTransform(ratio, 0, 0, ratio, 0, 0);
        if (settings.labels()) {
            drawLabels(ctx, screen, view);
        }
    }

    function draw(ctx, view) {
        const started = performance.now();
        const x0 = (view.left - MARGIN) / view.scale, y0 = (view.top - MARGIN) / view.scale;
        const x1 = (view.left + view.size.x + MARGIN) / view.scale, y1 = (view.top + view.size.y + MARGIN) / view.scale;
        const followed = vehicles.get(active);
        const list = query(x0, y0, x1, y1).filter((v) => v !== followed && inView(view, position(v, started), MARGIN));
        const top = followed && inView(view, position(followed, started), MARGIN) ? [followed] : [];
        const ratio = window.devicePixelRatio || 1;
        if (view.zoom < settings.clusterZoom) {
            drawClustered(ctx, list, view, started, ratio);
            drawSingles(ctx, top, view, started, ratio);
        } else {
            clusters = [];
            drawSingles(ctx, list.concat(top), view, started, ratio);
        }
        const ms = performance.now() - started;
        stats.frames += 1;
        stats.totalMs += ms;
        stats.maxMs = Math.max(stats.maxMs, ms);
        if (list.some((v) => v.from) || top.some((v) => v.from)) {
            layer.redraw();
        }
    }

    function popupHtml(v) {
        const rows = [['时间', v.time], ['速度', `${v.speed} km/h`], ['状态', v.status], ['详情', v.detail]];
        return `<div class="orva-popup"><div class="orva-popup-title">${orvaEscapeHtml(v.plate)}</div><table>`
            + rows.map(([k, value]) => `<tr><th>${k}</th><td>${orvaEscapeHtml(value)}</td></tr>`).join('')
            + '</table></div>';
    }

    function openPopup(v) {
        popupPlate = v.plate;
        popup = popup || L.popup({ offset: [0, -8], autoPanPadding: [30, 30], className: 'orva-vehicle-popup' });
        popup.setLatLng(v.latlng).setContent(popupHtml(v));
        map.openPopup(popup);
    }

    function refreshPopup(v) {
        if (map && popupPlate === v.plate && map.hasLayer(popup)) {
            popup.setLatLng(v.latlng).setContent(popupHtml(v));
        }
    }

    // Nearest vehicle or cluster under a container point, searched in the grid cells around it.
    function hit(point) {
        const view = layer.view();
        const now = performance.now();
        const near = (x, y) => Math.hypot(x - point.x, y - point.y);
        const followed = vehicles.get(active);
        if (followed) {
            const p = position(followed, now);
            if (near(p.x * view.scale - view.left, p.y * view.scale - view.top) <= HIT_RADIUS) {
                return { vehicle: followed };
            }
        }
        if (view.zoom < settings.clusterZoom) {
            const c = clusters.find((k) => near(k.px - view.left, k.py - view.top) <= Math.max(k.r, HIT_RADIUS));
            return c && (c.members.length === 1 ? { vehicle: c.members[0] } : { cluster: c });
        }
        const wx = (point.x + view.left) / view.scale, wy = (point.y + view.top) / view.scale;
        const r = (HIT_RADIUS + ICON) / view.scale;
        let best = null, bestDistance = HIT_RADIUS;
        for (const v of query(wx - r, wy - r, wx + r, wy + r)) {
            const p = position(v, now);
            const d = near(p.x * view.scale - view.left, p.y * view.scale - view.top);
            if (d <= bestDistance) {
                best = v;
                bestDistance = d;
            }
        }
        return best && { vehicle: best };
    }

    function zoomInto(cluster) {
        const bounds = L.latLngBounds(cluster.members.map((v) => v.latlng));
        const zoom = Math.max(settings.clusterZoom, map.getZoom() + 1);
        map.fitBounds(bounds.pad(0.1), { maxZoom: zoom, animate: settings.glide() });
    }

    function onClick(e) {
        const found = hit(e.containerPoint);
        if (found && found.vehicle) {
            openPopup(found.vehicle);
        } else if (found) {
            zoomInto(found.cluster);
        }
    }

    function onHover(e) {
        map.getContainer().classList.toggle('orva-hover', Boolean(hit(e.containerPoint)));
    }

    // Pans when the followed vehicle leaves the middle of the view.
    function keepInView(v) {
        if (!map || (map.dragging && map.dragging.moving())) {
            return;
        }
        const size = map.getSize();
        const p = map.latLngToContainerPoint(v.latlng);
        const inner = L.bounds(size.multiplyBy(0.2), size.multiplyBy(0.8));
        if (!inner.contains(p)) {
            map.panTo(v.latlng, { animate: settings.glide() });
        }
    }

    function speedColour(speed) {
        const kmh = Number(speed) || 0;
        return kmh < 10 ? '#6b7c93' : kmh < 40 ? '#2e9d4a' : kmh < 80 ? '#e08a1e' : '#d63a2f';
    }

    function addTrailPoint(point, previous) {
        const latlng = settings.toDisplay(point.src);
        const runs = trail.lines.getLayers();
        const last = runs[runs.length - 1];
        if (last && previous && last.options.color === point.colour) {
            last.addLatLng(latlng);
            return;
        }
        const start = previous ? [settings.toDisplay(previous.src)] : [];
        trail.lines.addLayer(L.polyline([...start, latlng], { color: point.colour, weight: 4, opacity: 0.8, interactive: false }));
    }

    function redrawTrail() {
        if (trail.lines) {
            trail.lines.clearLayers();
            trail.src.forEach((point, i) => addTrailPoint(point, trail.src[i - 1]));
        }
    }

    function extendTrail(v) {
        const point = { src: v.src, colour: speedColour(v.speed) };
        trail.src.push(point);
        if (trail.src.length > settings.trailMaxPoints) {
            trail.src.splice(0, trail.src.length - settings.trailMaxPoints);
            redrawTrail();
        } else if (trail.lines) {
            addTrailPoint(point, trail.src[trail.src.length - 2]);
        }
    }

    function redraw() {
        if (layer) {
            layer.redraw();
        }
    }

    // Adds or moves a vehicle; src is [lng, lat, datum] as the client sent it.
    function update(plate, src, info) {
        let v = vehicles.get(plate);
        const now = performance.now();
        const moved = !v || v.src[0] !== src[0] || v.src[1] !== src[1] || v.src[2] !== src[2];
        if (!v) {
            v = { plate, cell: -1 };
            vehicles.set(plate, v);
        }
        const was = v.world && position(v, now);
        Object.assign(v, info, { src, angle: heading(info.direction) * Math.PI / 180, colour: statusColour(info.status) });
        if (moved) {
            place(v);
        }
        if (moved && was && map && settings.glide() && map.getZoom() >= settings.clusterZoom) {
            const view = layer.view();
            v.from = inView(view, was, 0) && inView(view, v.world, 0) ? was : null;
            v.glideStart = now;
        }
        if (plate === active) {
            extendTrail(v);
            keepInView(v);
        }
        refreshPopup(v);
        redraw();
    }

    function remove(plate) {
        const v = vehicles.get(plate);
        if (v) {
            unindex(v);
            vehicles.delete(plate);
            if (popupPlate === plate && map) {
                map.closePopup(popup);
            }
            redraw();
        }
    }

    function setActive(plate) {
        active = plate ? String(plate) : null;
        trail.src = [];
        redrawTrail();
        const v = vehicles.get(active);
        if (v && map) {
            map.panTo(v.latlng, { animate: settings.glide() });
        }
        redraw();
    }

    // Everything drawn goes; the followed plate stays followed, with a fresh trail.
    function clear() {
        vehicles.clear();
        grid.clear();
        clusters = [];
        setActive(active);
        if (map && popup) {
            map.closePopup(popup);
        }
    }

    // Places everything again after the drawing datum changed.
    function reproject() {
        vehicles.forEach(place);
        redrawTrail();
        redraw();
    }

    function configure(options) {
        settings = { ...settings, ...options };
    }

    function attach(leafletMap) {
        map = leafletMap;
        // Above the custom points' icons (600), below their names and the popups.
        map.createPane('orvaVehicles').style.zIndex = 610;
        layer = new OrvaCanvasLayer(draw, { pane: 'orvaVehicles' }).addTo(map);
        trail.lines = L.featureGroup().addTo(map);
        map.on('popupclose', (e) => {
            if (e.popup === popup) {
                popupPlate = '';
            }
        });
        reproject();
    }

    function takeStats() {
        const result = { frames: stats.frames, meanMs: stats.frames ? stats.totalMs / stats.frames : 0, maxMs: stats.maxMs };
        Object.assign(stats, { frames: 0, totalMs: 0, maxMs: 0 });
        return result;
    }

    return {
        configure, attach, onClick, onHover, update, remove, setActive, clear, reproject, redraw, takeStats,
        count: () => vehicles.size,
        trailLength: () => trail.src.length,
        trailColours: () => trail.src.map((point) => point.colour),
        activePlate: () => active ?? '',
    };
})();
