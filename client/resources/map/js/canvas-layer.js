// A canvas over the map's view plus a margin, redrawn by a callback at most once per animation
// frame. It lives inside the map pane, so it follows drags by itself; during a zoom animation
// it is scaled like Leaflet's own layers. A draw that took t ms delays the next by t ms, so
// that heavy drawing never takes more than half of the page's time.
const OrvaCanvasLayer = L.Layer.extend({
    options: { padding: 0.15 },

    initialize(draw, options) {
        this._draw = draw;
        L.setOptions(this, options);
    },

    onAdd() {
        this._canvas = L.DomUtil.create('canvas', 'orva-canvas leaflet-zoom-animated', this.getPane());
        this._frame = null;
        this._timer = null;
        this._nextAt = 0;
        this._render();
    },

    onRemove() {
        L.Util.cancelAnimFrame(this._frame);
        clearTimeout(this._timer);
        this._frame = null;
        this._timer = null;
        L.DomUtil.remove(this._canvas);
    },

    getEvents() {
        return { move: this.redraw, moveend: this.redraw, zoomend: this.redraw, resize: this.redraw, viewreset: this.redraw, zoomanim: this._animateZoom };
    },

    redraw() {
        if (!this._map || this._frame || this._timer) {
            return this;
        }
        const wait = this._nextAt - performance.now();
        if (wait > 0) {
            this._timer = setTimeout(() => {
                this._timer = null;
                this.redraw();
            }, wait);
        } else {
            this._frame = L.Util.requestAnimFrame(this._render, this);
        }
        return this;
    },

    _render() {
        this._frame = null;
        const map = this._map;
        if (!map || map._animatingZoom) {
            return;
        }
        const started = performance.now();
        const view = this.view(this.options.padding);
        const ratio = window.devicePixelRatio || 1;
        const canvas = this._canvas;
        const width = Math.round(view.size.x * ratio), height = Math.round(view.size.y * ratio);
        if (canvas.width !== width || canvas.height !== height) {
            canvas.width = width;
            canvas.height = height;
            canvas.style.width = view.size.x + 'px';
            canvas.style.height = view.size.y + 'px';
        }
        const corner = view.origin;
        this._bounds = L.latLngBounds(map.layerPointToLatLng(corner), map.layerPointToLatLng(corner.add(view.size)));
        L.DomUtil.setPosition(canvas, corner);
        const ctx = canvas.getContext('2d');
        ctx.setTransform(ratio, 0, 0, ratio, 0, 0);
        ctx.clearRect(0, 0, view.size.x, view.size.y);
        this._draw(ctx, view);
        const now = performance.now();
        this._nextAt = now + (now - started);
    },

    // Where a zoom-0 world point lands: x = wx * scale - left, in the coordinates of the canvas
    // (padding > 0) or of the map's container (padding 0).
    view(padding = 0) {
        const map = this._map;
        const zoom = map.getZoom();
        const pad = map.getSize().multiplyBy(padding).round();
        const origin = map.containerPointToLayerPoint(pad.multiplyBy(-1));
        const topLeft = origin.add(map.getPixelOrigin());
        return { map, zoom, origin, scale: map.getZoomScale(zoom, 0), left: topLeft.x, top: topLeft.y, size: map.getSize().add(pad.multiplyBy(2)) };
    },

    _animateZoom(e) {
        if (!this._bounds) {
            return;
        }
        const scale = this._map.getZoomScale(e.zoom);
        const offset = this._map._latLngBoundsToNewLayerBounds(this._bounds, e.zoom, e.center).min;
        L.DomUtil.setTransform(this._canvas, offset, scale);
    },
});
