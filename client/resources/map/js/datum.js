// WGS-84, GCJ-02 and BD-09 with the published formulas; inverses by fixed-point iteration
// because the forward offsets have no closed inverse.
const OrvaDatum = (() => {
    const A = 6378245.0;
    const EE = 0.00669342162296594323;
    const X_PI = Math.PI * 3000.0 / 180.0;
    const ORDER = ['wgs84', 'gcj02', 'bd09'];

    function outOfChina(lng, lat) {
        return lng < 72.004 || lng > 137.8347 || lat < 0.8293 || lat > 55.8271;
    }

    function offsetLat(x, y) {
        let r = -100.0 + 2.0 * x + 3.0 * y + 0.2 * y * y + 0.1 * x * y + 0.2 * Math.sqrt(Math.abs(x));
        r += (20.0 * Math.sin(6.0 * x * Math.PI) + 20.0 * Math.sin(2.0 * x * Math.PI)) * 2.0 / 3.0;
        r += (20.0 * Math.sin(y * Math.PI) + 40.0 * Math.sin(y / 3.0 * Math.PI)) * 2.0 / 3.0;
        r += (160.0 * Math.sin(y / 12.0 * Math.PI) + 320 * Math.sin(y * Math.PI / 30.0)) * 2.0 / 3.0;
        return r;
    }

    function offsetLng(x, y) {
        let r = 300.0 + x + 2.0 * y + 0.1 * x * x + 0.1 * x * y + 0.1 * Math.sqrt(Math.abs(x));
        r += (20.0 * Math.sin(6.0 * x * Math.PI) + 20.0 * Math.sin(2.0 * x * Math.PI)) * 2.0 / 3.0;
        r += (20.0 * Math.sin(x * Math.PI) + 40.0 * Math.sin(x / 3.0 * Math.PI)) * 2.0 / 3.0;
        r += (150.0 * Math.sin(x / 12.0 * Math.PI) + 300.0 * Math.sin(x / 30.0 * Math.PI)) * 2.0 / 3.0;
        return r;
    }

    function wgsToGcj([lng, lat]) {
        if (outOfChina(lng, lat)) {
            return [lng, lat];
        }
        let dLat = offsetLat(lng - 105.0, lat - 35.0);
        let dLng = offsetLng(lng - 105.0, lat - 35.0);
        const radLat = lat / 180.0 * Math.PI;
        const magic = 1 - EE * Math.sin(radLat) * Math.sin(radLat);
        const sqrtMagic = Math.sqrt(magic);
        dLat = (dLat * 180.0) / ((A * (1 - EE)) / (magic * sqrtMagic) * Math.PI);
        dLng = (dLng * 180.0) / (A / sqrtMagic * Math.cos(radLat) * Math.PI);
        return [lng + dLng, lat + dLat];
    }

    function gcjToBd([lng, lat]) {
        const z = Math.sqrt(lng * lng + lat * lat) + 0.00002 * Math.sin(lat * X_PI);
        const theta = Math.atan2(lat, lng) + 0.000003 * Math.cos(lng * X_PI);
        return [z * Math.cos(theta) + 0.0065, z * Math.sin(theta) + 0.006];
    }

    // Finds p with forward(p) = target; the offsets vary slowly, so a few steps reach 1e-9 degrees.
    function invert(forward, target) {
        let p = target;
        for (let i = 0; i < 12; i++) {
            const f = forward(p);
            const dLng = f[0] - target[0];
            const dLat = f[1] - target[1];
            p = [p[0] - dLng, p[1] - dLat];
            if (Math.abs(dLng) < 1e-10 && Math.abs(dLat) < 1e-10) {
                break;
            }
        }
        return p;
    }

    const UP = [wgsToGcj, gcjToBd];
    const DOWN = [(p) => invert(wgsToGcj, p), (p) => invert(gcjToBd, p)];

    function index(datum) {
        const i = ORDER.indexOf(datum);
        return i < 0 ? 0 : i;
    }

    // Converts [lng, lat] between any two of the datums by walking the chain wgs84-gcj02-bd09.
    function convert(point, from, to) {
        let p = point;
        for (let i = index(from); i < index(to); i++) {
            p = UP[i](p);
        }
        for (let i = index(from); i > index(to); i--) {
            p = DOWN[i - 1](p);
        }
        return p;
    }

    return { convert, names: ORDER };
})();
