#include "station_assets.h"

// Tiles fill the screen below the header: as ports are added (by the server
// or the script alike) the tile count alone picks the grid, through "at
// least N tiles" selectors, so that 4 ports show as 2x2 and 64 as 8x8 on a
// 1280x800 screen. The text scales with the row height; the seconds share
// the state's line, so that five lines fit the smallest tile.
const char kStationStyle[] = R"css(
*{box-sizing:border-box}
html,body{margin:0}
body{font-family:system-ui,sans-serif;background:#121212;color:#eee;padding:10px 14px}
header{display:flex;flex-wrap:wrap;align-items:center;gap:6px 28px;height:96px;overflow:hidden}
h1{margin:0;font-size:30px}
.counts{display:flex;gap:22px;font-size:20px}
.counts b{font-size:36px;margin-right:6px}
.count-done b{color:#66bb6a}
.count-failed b{color:#ef5350}
.count-inhand b{color:#64b5f6}
.image{font-size:14px;color:#bbb;overflow-wrap:anywhere;max-width:100%}
.image code{font-size:13px;color:#ddd}
#link{font-size:14px;padding:2px 8px;border-radius:4px;background:#b71c1c;color:#fff}
#link[data-live="1"]{background:#2e7d32}
#ports{display:flex;flex-wrap:wrap;gap:8px}
#ports:not(:empty)+#none{display:none}
#none{font-size:24px;color:#999}
.tile{--c:2;--r:2;width:calc((100% - (var(--c) - 1) * 8px) / var(--c));
  height:calc((100vh - 126px) / var(--r) - 8px);min-height:72px;overflow:hidden;border-radius:8px;
  padding:.3em .55em;line-height:1.15;font-size:clamp(10px,calc((100vh - 126px) / var(--r) / 7.5),40px);
  display:grid;grid-template-columns:minmax(0,1fr) auto;align-content:start;column-gap:.4em;
  background:#3a3a3a;color:#a0a0a0}
.tile>div{grid-column:1/-1;white-space:nowrap;overflow:hidden;text-overflow:ellipsis}
.tile>.word{grid-column:1;grid-row:1}
.tile>.elapsed{grid-column:2;grid-row:1;align-self:center}
.tile .word{font-size:1.6em;font-weight:700;text-transform:uppercase}
.tile .path{font-size:.75em;opacity:.85;white-space:normal;overflow-wrap:anywhere;max-height:2.3em}
.tile .device{font-size:.85em}
.tile .serial{font-size:1.15em;font-weight:700}
.tile .error{font-size:.85em;white-space:normal;overflow-wrap:anywhere;max-height:3.45em}
.tile .elapsed{font-size:.95em}
.tile[data-state="working"]{background:#1565c0;color:#fff}
.tile[data-state="done"]{background:#2e7d32;color:#fff}
.tile[data-state="failed"]{background:#c62828;color:#fff}
.tile:first-child:nth-last-child(n+5),.tile:first-child:nth-last-child(n+5)~.tile{--c:3}
.tile:first-child:nth-last-child(n+7),.tile:first-child:nth-last-child(n+7)~.tile{--r:3}
.tile:first-child:nth-last-child(n+10),.tile:first-child:nth-last-child(n+10)~.tile{--c:4}
.tile:first-child:nth-last-child(n+13),.tile:first-child:nth-last-child(n+13)~.tile{--r:4}
.tile:first-child:nth-last-child(n+17),.tile:first-child:nth-last-child(n+17)~.tile{--c:5}
.tile:first-child:nth-last-child(n+21),.tile:first-child:nth-last-child(n+21)~.tile{--r:5}
.tile:first-child:nth-last-child(n+26),.tile:first-child:nth-last-child(n+26)~.tile{--c:6}
.tile:first-child:nth-last-child(n+31),.tile:first-child:nth-last-child(n+31)~.tile{--r:6}
.tile:first-child:nth-last-child(n+37),.tile:first-child:nth-last-child(n+37)~.tile{--c:7}
.tile:first-child:nth-last-child(n+43),.tile:first-child:nth-last-child(n+43)~.tile{--r:7}
.tile:first-child:nth-last-child(n+50),.tile:first-child:nth-last-child(n+50)~.tile{--c:8}
.tile:first-child:nth-last-child(n+57),.tile:first-child:nth-last-child(n+57)~.tile{--r:8}
.tile:first-child:nth-last-child(n+65),.tile:first-child:nth-last-child(n+65)~.tile{--c:10;--r:9}
)css";

// What the server drew is read back from the tiles; then the station's
// events move them (the same rules as the port table: a board pulled while
// in hand stays working until its worker ends, then the port is empty), and
// every (re)connect of the stream fetches the whole table again, fetching
// once more when events came in meanwhile, so that nothing missed while away
// stays wrong. Outside text reaches the page only through textContent.
const char kStationScript[] = R"js(
(function () {
  'use strict';
  var PARTS = ['word', 'path', 'device', 'serial', 'error', 'elapsed'];
  var STATES = ['empty', 'working', 'done', 'failed'];
  var grid = document.getElementById('ports');
  var link = document.getElementById('link');
  var tiles = new Map();
  var counts = { done: number(text('done')), failed: number(text('failed')) };
  var seen = 0;
  var fetching = false;
  var again = false;
  var source = null;

  function text(id) { return document.getElementById(id).textContent; }
  function setText(id, value) { document.getElementById(id).textContent = value; }
  function number(value) { var n = parseInt(value, 10); return isNaN(n) ? 0 : n; }
  function str(value) { return typeof value === 'string' ? value : ''; }
  function now() { return performance.now(); }
  function seconds(ms) { return Math.max(0, Math.floor(ms / 1000)) + ' s'; }

  function adopt(el) {
    var t = { el: el, part: {}, path: el.dataset.path, state: el.dataset.state,
              since: 0, took: null, pulled: false };
    PARTS.forEach(function (name) { t.part[name] = el.querySelector('.' + name); });
    t.device = t.part.device.textContent;
    t.serial = t.part.serial.textContent;
    t.error = t.part.error.textContent;
    var elapsed = el.dataset.elapsed;
    if (elapsed !== undefined && elapsed !== '') {
      if (t.state === 'working') t.since = now() - number(elapsed) * 1000;
      else t.took = number(elapsed) * 1000;
    }
    tiles.set(t.path, t);
    return t;
  }

  function create(path) {
    var el = document.createElement('div');
    el.className = 'tile';
    PARTS.forEach(function (name) {
      var part = document.createElement('div');
      part.className = name;
      el.appendChild(part);
    });
    el.dataset.path = path;
    el.dataset.state = 'empty';
    grid.appendChild(el);
    var t = adopt(el);
    draw(t);
    return t;
  }

  function tile(path) { return tiles.get(path) || create(path); }

  function draw(t) {
    t.el.dataset.state = t.state;
    t.part.word.textContent = t.state;
    t.part.path.textContent = t.path;
    t.part.device.textContent = t.device;
    t.part.serial.textContent = t.serial;
    t.part.error.textContent = t.error;
    t.part.error.title = t.error;
    if (t.state === 'working') t.part.elapsed.textContent = seconds(now() - t.since);
    else t.part.elapsed.textContent = t.took === null ? '' : seconds(t.took);
  }

  function drawCounts() {
    var inHand = 0;
    tiles.forEach(function (t) { if (t.state === 'working') inHand++; });
    setText('done', String(counts.done));
    setText('failed', String(counts.failed));
    setText('inhand', String(inHand));
  }

  function arrived(e) {
    var t = tile(str(e.path));
    if (t.state === 'working') return;
    t.state = 'working';
    t.device = str(e.device);
    t.serial = '';
    t.error = '';
    t.since = now();
    t.took = null;
    t.pulled = false;
    draw(t);
  }

  function finished(e) {
    var t = tiles.get(str(e.path));
    if (!t || t.state !== 'working') return;
    var ok = e.ok === true;
    if (ok) counts.done++;
    else counts.failed++;
    if (t.pulled) {
      t.state = 'empty';
      t.took = null;
      t.pulled = false;
    } else {
      t.state = ok ? 'done' : 'failed';
      t.took = now() - t.since;
    }
    t.serial = t.state === 'empty' ? '' : str(e.serial);
    t.error = t.state === 'failed' ? str(e.error) : '';
    draw(t);
  }

  function removed(e) {
    var t = tiles.get(str(e.path));
    if (!t) return;
    if (t.state === 'working') {
      t.pulled = true;
      return;
    }
    t.state = 'empty';
    t.serial = '';
    t.error = '';
    t.took = null;
    draw(t);
  }

  function message(m) {
    var e;
    try { e = JSON.parse(m.data); } catch (x) { return; }
    if (!e || typeof e !== 'object') return;
    seen++;
    switch (e.event) {
      case 'arrived': arrived(e); break;
      case 'done': finished(e); break;
      case 'removed': removed(e); break;
      default: return;
    }
    drawCounts();
  }

  function redraw(s) {
    var image = s.image && typeof s.image === 'object' ? s.image : {};
    setText('station', str(s.station));
    document.title = 'Station ' + str(s.station);
    setText('imagefile', str(image.file));
    setText('imagesha', str(image.sha256));
    counts.done = typeof s.done === 'number' ? s.done : 0;
    counts.failed = typeof s.failed === 'number' ? s.failed : 0;
    var kept = new Map();
    (Array.isArray(s.ports) ? s.ports : []).forEach(function (p) {
      if (!p || typeof p !== 'object') return;
      var t = tile(str(p.path));
      var state = STATES.indexOf(p.state) < 0 ? 'empty' : p.state;
      if (state === 'working') {
        if (t.state !== 'working') { t.since = now(); t.pulled = false; }
        t.took = null;
      } else if (state === 'empty') {
        t.took = null;
        t.pulled = false;
      } else if (t.state === 'working') {
        t.took = now() - t.since;
        t.pulled = false;
      } else if (t.state !== state || t.serial !== str(p.serial)) {
        t.took = null;
      }
      t.state = state;
      t.device = str(p.device);
      t.serial = str(p.serial);
      t.error = str(p.error);
      kept.set(t.path, t);
      grid.appendChild(t.el);
      draw(t);
    });
    tiles.forEach(function (t, path) { if (!kept.has(path)) grid.removeChild(t.el); });
    tiles = kept;
    drawCounts();
  }

  function refresh() {
    if (fetching) { again = true; return; }
    fetching = true;
    again = false;
    var mark = seen;
    var failed = false;
    fetch('/api/station', { cache: 'no-store' })
      .then(function (r) {
        if (!r.ok) throw new Error('status ' + r.status);
        return r.json();
      })
      .then(function (s) {
        redraw(s);
        if (seen !== mark) again = true;
      })
      .catch(function () { failed = true; })
      .then(function () {
        fetching = false;
        if (again) refresh();
        else if (failed && source && source.readyState === EventSource.OPEN) setTimeout(refresh, 2000);
      });
  }

  function live(on) {
    link.dataset.live = on ? '1' : '0';
    link.textContent = on ? 'live' : 'reconnecting';
  }

  function connect() {
    var s = new EventSource('/events');
    source = s;
    s.onopen = function () { live(true); refresh(); };
    s.onmessage = message;
    s.onerror = function () {
      live(false);
      if (s.readyState === EventSource.CLOSED) setTimeout(connect, 3000);
    };
  }

  grid.querySelectorAll('.tile').forEach(adopt);
  setInterval(function () {
    tiles.forEach(function (t) {
      if (t.state === 'working') t.part.elapsed.textContent = seconds(now() - t.since);
    });
  }, 1000);
  connect();
})();
)js";
