// The map pages' datum conversions against published reference values, and their round trips.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';

const source = readFileSync(new URL('../../../client/resources/map/js/datum.js', import.meta.url), 'utf8');
const OrvaDatum = new Function(`${source}\nreturn OrvaDatum;`)();
const near = (actual, expected, tolerance) => {
    assert.ok(Math.abs(actual[0] - expected[0]) <= tolerance && Math.abs(actual[1] - expected[1]) <= tolerance,
        `${actual} is not within ${tolerance} of ${expected}`);
};

test('WGS-84 to GCJ-02 matches the published formula', () => {
    near(OrvaDatum.convert([116.404, 39.915], 'wgs84', 'gcj02'), [116.41024449916938, 39.91640428150164], 1e-12);
});

test('GCJ-02 to BD-09 matches the published formula', () => {
    near(OrvaDatum.convert([116.404, 39.915], 'gcj02', 'bd09'), [116.41036949371029, 39.92133699351021], 1e-12);
});

test('WGS-84 to BD-09 passes through GCJ-02', () => {
    const gcj = OrvaDatum.convert([113.264385, 23.129112], 'wgs84', 'gcj02');
    near(OrvaDatum.convert([113.264385, 23.129112], 'wgs84', 'bd09'), OrvaDatum.convert(gcj, 'gcj02', 'bd09'), 1e-12);
});

test('every conversion comes back to where it started', () => {
    const points = [[116.404, 39.915], [113.264385, 23.129112], [87.6, 43.8], [126.6, 45.75]];
    for (const from of OrvaDatum.names) {
        for (const to of OrvaDatum.names) {
            for (const p of points) {
                near(OrvaDatum.convert(OrvaDatum.convert(p, from, to), to, from), p, 1e-8);
            }
        }
    }
});

test('outside China GCJ-02 adds no offset', () => {
    near(OrvaDatum.convert([2.3522, 48.8566], 'wgs84', 'gcj02'), [2.3522, 48.8566], 0);
});

test('an unknown datum is taken as WGS-84', () => {
    near(OrvaDatum.convert([116.404, 39.915], 'tokyo', 'gcj02'), OrvaDatum.convert([116.404, 39.915], 'wgs84', 'gcj02'), 0);
});
