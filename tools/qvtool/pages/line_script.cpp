// The line page's script: polls /api/line and draws the page again from it,
// and looks up the serial typed in the search box. Every ledger text goes in
// through textContent or an attribute, never as markup. It draws exactly
// what line_page.cpp draws on the server, so the first answer and the live
// ones look alike.
#include "line_page.h"

// Keeps the page live: poll fetches the ledger's state, draw builds each section as a new node,
// and replace swaps it in by id, so the server's markup must already hold an element for each id.
// The next poll is timed only after the last one answered or failed, so polls never overlap. Each
// lookup takes a new number from asked, and an answer whose number is outdated is dropped, so a
// slow reply cannot overwrite a newer one. Yields are rounded in whole numbers: 2 verified and 1
// failed give floor(4003 / 6) = 667, shown as 66.7 %.
const char kLineScript[] = R"js('use strict';
(function () {
  var POLL_MS = 2000, HOURS = 12, STEP = 24, BAR = 64, BASE = 76, LISTED = 100;
  var main = document.getElementById('line');
  // The server's clock names the chart's hours, not the browser's.
  var skew = Number(main.getAttribute('data-now')) * 1000 - Date.now();
  var SVG = 'http://www.w3.org/2000/svg';

  function el(tag, cls, text) {
    var e = document.createElement(tag);
    if (cls) e.className = cls;
    if (text !== undefined && text !== null) e.textContent = String(text);
    return e;
  }
  function svg(tag, attrs, text) {
    var e = document.createElementNS(SVG, tag);
    for (var k in attrs) e.setAttribute(k, String(attrs[k]));
    if (text !== undefined) e.textContent = String(text);
    return e;
  }
  function hhmm(ms) { return new Date(ms).toISOString().slice(11, 16); }
  function plural(n, one) { return n + ' ' + one + (n === 1 ? '' : 's'); }
  function yieldText(v, f) {
    var ended = v + f;
    if (ended === 0) return 'yield \u2013';
    var permille = Math.floor((2000 * v + ended) / (2 * ended));
    return 'yield ' + Math.floor(permille / 10) + '.' + (permille % 10) + ' %';
  }
  function barHeight(n, max) {
    return n === 0 ? 0 : Math.max(1, Math.floor((2 * BAR * n + max) / (2 * max)));
  }

  function chart(hours, now) {
    var max = 0;
    hours.forEach(function (n) { if (n > max) max = n; });
    var s = svg('svg', {'class': 'chart', viewBox: '0 0 ' + HOURS * STEP + ' 92',
                        width: HOURS * STEP, height: 92});
    hours.forEach(function (n, i) {
      var h = barHeight(n, max);
      var from = hhmm(now - (HOURS - i) * 3600000), to = hhmm(now - (HOURS - 1 - i) * 3600000);
      var r = svg('rect', {'class': 'bar', x: i * STEP + 2, y: BASE - h, width: STEP - 4, height: h,
                           'data-hour': from, 'data-count': n});
      r.appendChild(svg('title', {}, from + '\u2013' + to + ' UTC: ' + n + ' verified'));
      s.appendChild(r);
      if (n > 0) s.appendChild(svg('text', {'class': 'count', x: i * STEP + STEP / 2, y: BASE - h - 2}, n));
      if (i % 3 === 0) s.appendChild(svg('text', {'class': 'hour', x: i * STEP + 2, y: 89}, from));
    });
    return s;
  }

  function figures(st) {
    var t = el('table', 'figures');
    var head = el('tr');
    ['', 'verified', 'failed'].forEach(function (h) { head.appendChild(el('th', null, h)); });
    t.appendChild(head);
    [['today', st.verified_today, st.failed_today],
     ['last hour', st.verified_last_hour, st.failed_last_hour]].forEach(function (row) {
      var tr = el('tr');
      tr.appendChild(el('th', null, row[0]));
      tr.appendChild(el('td', 'verified', row[1]));
      tr.appendChild(el('td', 'failed', row[2]));
      t.appendChild(tr);
    });
    return t;
  }

  function stations(list, now) {
    var s = el('section', null);
    s.id = 'stations';
    if (list.length === 0) s.appendChild(el('p', 'none', 'no results in the last 12 hours'));
    list.forEach(function (st) {
      var card = el('div', 'station');
      card.appendChild(el('h2', null, st.station));
      card.appendChild(figures(st));
      card.appendChild(el('p', 'yield', yieldText(st.verified_today, st.failed_today)));
      card.appendChild(chart(st.per_hour, now));
      s.appendChild(card);
    });
    return s;
  }

  // A list section: its title and how many (as listed: LISTED+ when cut), a
  // table of rows (cells as text), a class for every row.
  function list(id, title, count, heads, rows, rowClass) {
    var s = el('section', 'list');
    s.id = id;
    s.appendChild(el('h3', null, title + ' (' + (count >= LISTED ? LISTED + '+' : count) + ')'));
    if (rows.length === 0) { s.appendChild(el('p', 'none', 'none')); return s; }
    var t = el('table');
    var head = el('tr');
    heads.forEach(function (h) { head.appendChild(el('th', null, h)); });
    t.appendChild(head);
    rows.forEach(function (cells) {
      var tr = el('tr', rowClass || null);
      cells.forEach(function (c) { tr.appendChild(el('td', null, c)); });
      t.appendChild(tr);
    });
    s.appendChild(t);
    return s;
  }

  function gapsText(gaps) {
    return gaps.map(function (g) { return g[0] === g[1] ? String(g[0]) : g[0] + '\u2013' + g[1]; }).join(', ');
  }

  function audit(line) {
    var p = el('p', null);
    p.id = 'audit';
    var d = line.duplicates.length, o = line.open.length;
    if (d > 0) {
      p.className = 'bad';
      p.textContent = 'audit: ' + plural(d, 'duplicate serial') + (o ? ', ' + plural(o, 'open reservation') : '');
    } else if (o > 0) {
      p.className = 'warn';
      p.textContent = 'audit: ' + plural(o, 'open reservation');
    } else {
      p.className = 'good';
      p.textContent = 'audit: ok';
    }
    return p;
  }

  function replace(node) {
    var old = document.getElementById(node.id);
    old.parentNode.replaceChild(node, old);
  }

  function draw(line) {
    var now = Date.now() + skew;
    replace(audit(line));
    replace(stations(line.stations, now));
    var dups = [];
    line.duplicates.forEach(function (d) {
      d.rows.forEach(function (r) { dups.push([d.serial, r.id, r.station, r.port, r.state, r.started_utc]); });
    });
    replace(list('duplicates', 'duplicate serials', line.duplicates.length, ['serial', 'row', 'station', 'port', 'state', 'started'],
                 dups, 'dup'));
    replace(list('patterns', 'series', line.patterns.length, ['pattern', 'next', 'gaps', 'abandoned'],
                 line.patterns.map(function (p) { return [p.pattern, p.next, gapsText(p.gaps), p.abandoned]; })));
    replace(list('failures', 'failures today', line.failures.length, ['reason', 'boards'],
                 line.failures.map(function (f) { return [f.reason, f.count]; })));
    replace(list('open', 'open reservations', line.open.length, ['serial', 'station', 'port', 'since'],
                 line.open.map(function (r) { return [r.serial, r.station, r.port, r.started_utc]; })));
    replace(list('abandoned', 'closed by hand', line.abandoned.length, ['serial', 'station', 'port', 'closed', 'reason'],
                 line.abandoned.map(function (r) { return [r.serial, r.station, r.port, r.ended_utc, r.error]; })));
  }

  var status = document.getElementById('status');
  var updates = 0;
  function poll() {
    fetch('/api/line', {cache: 'no-store'}).then(function (reply) {
      if (!reply.ok) throw new Error(reply.status + ' ' + reply.statusText);
      return reply.json();
    }).then(function (line) {
      draw(line);
      updates += 1;
      main.setAttribute('data-updates', String(updates));
      status.className = '';
      status.textContent = 'updated ' + new Date(Date.now() + skew).toISOString().slice(11, 19) + ' UTC';
    }).catch(function (e) {
      status.className = 'bad';
      status.textContent = 'no answer from the ledger (' + e.message + '), trying again';
    }).then(function () { setTimeout(poll, POLL_MS); });
  }

  // The search box: the board's rows, the newest answer for what is typed now.
  var search = document.getElementById('search');
  var asked = 0, timer = null;
  function showBoard(serial, rows, failure) {
    var s;
    if (rows) {
      s = list('board', 'board ' + serial, rows.length,
               ['row', 'station', 'port', 'state', 'started', 'ended', 'words', 'image sha256', 'error'],
               rows.map(function (r) {
                 return [r.id, r.station, r.port, r.state, r.started_utc, r.ended_utc, r.words_written,
                         r.image_sha256, r.error];
               }));
    } else {
      s = el('section', 'list');
      s.id = 'board';
      if (serial) s.appendChild(el('p', 'none', failure));
    }
    replace(s);
  }
  function lookUp() {
    var serial = search.value.trim();
    var mine = ++asked;
    if (!serial) { showBoard('', null, ''); return; }
    fetch('/api/boards/' + encodeURIComponent(serial), {cache: 'no-store'}).then(function (reply) {
      if (reply.status === 404) return null;
      if (!reply.ok) throw new Error(reply.status + ' ' + reply.statusText);
      return reply.json();
    }).then(function (board) {
      if (mine !== asked) return;
      if (board) showBoard(serial, board.rows, '');
      else showBoard(serial, null, 'no board ' + serial + ' in the ledger');
    }).catch(function (e) {
      if (mine === asked) showBoard(serial, null, 'cannot look ' + serial + ' up (' + e.message + ')');
    });
  }
  search.addEventListener('input', function () {
    clearTimeout(timer);
    timer = setTimeout(lookUp, 150);
  });
  poll();
})();
)js";
