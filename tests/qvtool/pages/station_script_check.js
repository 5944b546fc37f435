// The station page's script under Node, on the page as served (read from
// stdin): its markup parsed into a small stand-in DOM, and the event stream,
// fetch and the clock played by hand. Exits non-zero at the first check that
// fails. Not a browser: layout and the policy are the browser tests' part.
'use strict';
const assert = require('assert');
const fs = require('fs');
const vm = require('vm');

// --- A DOM of just what the script may use; innerHTML refuses.
class Text {
  constructor(data) { this.data = data; this.parentNode = null; }
  get textContent() { return this.data; }
}

class Element {
  constructor(document, tag) {
    this.ownerDocument = document;
    this.tagName = tag.toUpperCase();
    this.attributes = new Map();
    this.childNodes = [];
    this.parentNode = null;
    const kebab = (name) => 'data-' + name.replace(/[A-Z]/g, (c) => '-' + c.toLowerCase());
    this.dataset = new Proxy({}, {
      get: (_, name) => (typeof name === 'string' ? this.attributes.get(kebab(name)) : undefined),
      set: (_, name, value) => { this.attributes.set(kebab(name), String(value)); return true; },
    });
  }
  getAttribute(name) { return this.attributes.has(name) ? this.attributes.get(name) : null; }
  get id() { return this.attributes.get('id') || ''; }
  get className() { return this.attributes.get('class') || ''; }
  set className(value) { this.attributes.set('class', String(value)); }
  get title() { return this.attributes.get('title') || ''; }
  set title(value) { this.attributes.set('title', String(value)); }
  get innerHTML() { throw new Error('innerHTML read'); }
  set innerHTML(value) { throw new Error('innerHTML written: ' + value); }
  get textContent() { return this.childNodes.map((c) => c.textContent).join(''); }
  set textContent(value) {
    for (const child of this.childNodes) child.parentNode = null;
    this.childNodes = [];
    this.appendChild(new Text(String(value)));
  }
  get children() { return this.childNodes.filter((c) => c instanceof Element); }
  appendChild(child) {
    if (child.parentNode) child.parentNode.removeChild(child);
    child.parentNode = this;
    this.childNodes.push(child);
    return child;
  }
  removeChild(child) {
    const at = this.childNodes.indexOf(child);
    if (at < 0) throw new Error('removeChild of a node that is no child');
    this.childNodes.splice(at, 1);
    child.parentNode = null;
    return child;
  }
  *descendants() {
    for (const child of this.children) {
      yield child;
      yield* child.descendants();
    }
  }
  querySelectorAll(selector) {
    if (!/^\.[a-z]+$/.test(selector)) throw new Error('selector not in the stand-in: ' + selector);
    const name = selector.slice(1);
    return [...this.descendants()].filter((e) => e.className.split(' ').includes(name));
  }
  querySelector(selector) { return this.querySelectorAll(selector)[0] || null; }
}

class Document {
  constructor() { this.documentElement = new Element(this, 'html'); }
  createElement(tag) { return new Element(this, tag); }
  getElementById(id) {
    for (const e of this.documentElement.descendants()) if (e.id === id) return e;
    return null;
  }
  get title() { return [...this.documentElement.descendants()].find((e) => e.tagName === 'TITLE').textContent; }
  set title(value) { [...this.documentElement.descendants()].find((e) => e.tagName === 'TITLE').textContent = value; }
}

// The page's markup as the server writes it: quoted attributes, the five
// references EscapeHtml makes; anything else is a failure here.
const kEntities = { amp: '&', lt: '<', gt: '>', quot: '"', '#39': "'" };
function decode(text) {
  return text.replace(/&([a-z0-9#]+);|&/g, (all, name) => {
    if (!(name in kEntities)) throw new Error('unexpected reference ' + all);
    return kEntities[name];
  });
}

function parse(html) {
  const document = new Document();
  const stack = [document.documentElement];
  const tagPattern = /<([a-z0-9]+)((?:\s+[a-z-]+(?:="[^"]*")?)*)\s*>/y;
  let at = html.indexOf('<html');
  at = html.indexOf('>', at) + 1;
  while (at < html.length) {
    const top = stack[stack.length - 1];
    if (html.startsWith('</', at)) {
      const end = html.indexOf('>', at);
      const name = html.slice(at + 2, end).toUpperCase();
      if (name === 'HTML') break;
      assert.strictEqual(top.tagName, name, 'end tag matches its start tag');
      stack.pop();
      at = end + 1;
    } else if (html[at] === '<') {
      tagPattern.lastIndex = at;
      const match = tagPattern.exec(html);
      if (!match) throw new Error('markup the stand-in does not parse: ' + html.slice(at, at + 80));
      const element = document.createElement(match[1]);
      for (const a of match[2].matchAll(/\s+([a-z-]+)(?:="([^"]*)")?/g))
        element.attributes.set(a[1], decode(a[2] || ''));
      top.appendChild(element);
      at = tagPattern.lastIndex;
      if (match[1] === 'script' || match[1] === 'style') {
        const end = html.indexOf('</' + match[1] + '>', at);
        element.appendChild(new Text(html.slice(at, end)));
        at = end + match[1].length + 3;
      } else if (match[1] !== 'meta') {
        stack.push(element);
      }
    } else {
      const end = html.indexOf('<', at);
      top.appendChild(new Text(decode(html.slice(at, end < 0 ? html.length : end))));
      at = end < 0 ? html.length : end;
    }
  }
  return document;
}

// --- The world around the script: clock, timers, fetch, EventSource.
let clock = 1000000;
let timers = [];
function advance(ms) {
  const until = clock + ms;
  for (;;) {
    timers.sort((a, b) => a.due - b.due);
    const next = timers[0];
    if (!next || next.due > until) break;
    clock = next.due;
    if (next.every) next.due += next.every;
    else timers.shift();
    next.fn();
  }
  clock = until;
}
const fetches = [];
function fetchStandIn(url, options) {
  return new Promise((resolve, reject) => fetches.push({ url, options, resolve, reject }));
}
function answer(snapshot) {
  const f = fetches.shift();
  assert.ok(f, 'a fetch is waiting');
  f.resolve({ ok: true, status: 200, json: () => Promise.resolve(JSON.parse(JSON.stringify(snapshot))) });
}
const sources = [];
class EventSourceStandIn {
  constructor(url) { this.url = url; this.readyState = 0; sources.push(this); }
  close() { this.readyState = 2; }
}
EventSourceStandIn.CONNECTING = 0;
EventSourceStandIn.OPEN = 1;
EventSourceStandIn.CLOSED = 2;
function open(source) { source.readyState = 1; source.onopen(); }
function send(source, event) { source.onmessage({ data: typeof event === 'string' ? event : JSON.stringify(event) }); }
function fail(source, closed) { source.readyState = closed ? 2 : 0; source.onerror(); }
const settle = () => new Promise((resolve) => setImmediate(resolve));

// --- The checks.
const html = fs.readFileSync(0, 'utf8');
const document = parse(html);
const script = [...document.documentElement.descendants()].find((e) => e.tagName === 'SCRIPT').textContent;
const grid = document.getElementById('ports');
const text = (id) => document.getElementById(id).textContent;
function tiles() {
  return grid.children.map((el) => {
    const part = (name) => el.querySelector('.' + name).textContent;
    return [el.dataset.path, el.dataset.state, part('word'), part('device'), part('serial'), part('error'),
            part('elapsed')].join('|');
  });
}
function counts() { return [text('done'), text('failed'), text('inhand')].join(' '); }
const hostile = '<img src=x onerror=alert(1)>';

async function main() {
  vm.runInNewContext(script, {
    document, EventSource: EventSourceStandIn, fetch: fetchStandIn,
    performance: { now: () => clock },
    setInterval: (fn, every) => timers.push({ fn, due: clock + every, every }),
    setTimeout: (fn, ms) => timers.push({ fn, due: clock + ms }),
  });
  // The server's drawing, read back; nothing changes before the stream.
  const drawn = tiles();
  assert.deepStrictEqual(drawn, [
    '1-1.1|working|working|QV-2000 rev B|||12 s',
    '1-1.2|done|done|' + hostile + '|QV-0042||8 s',
    '1-1.3|failed|failed|QV-2000||verify failed at 0x0040|3 s',
    '1-1.4"><b>|empty|empty|QV-2000|||',
  ]);
  assert.strictEqual(counts(), '7 2 1');
  assert.strictEqual(sources.length, 1);
  const source = sources[0];
  assert.strictEqual(source.url, '/events');
  assert.strictEqual(fetches.length, 0, 'no fetch before the stream is open');

  // Open: the link says so and the table is fetched (what came between the
  // drawing and the subscription).
  open(source);
  assert.strictEqual(text('link'), 'live');
  assert.strictEqual(document.getElementById('link').dataset.live, '1');
  assert.strictEqual(fetches.length, 1);
  assert.strictEqual(fetches[0].url, '/api/station');
  const ports = [
    { path: '1-1.1', device: 'QV-2000 rev B', state: 'working', serial: '', error: '' },
    { path: '1-1.2', device: hostile, state: 'done', serial: 'QV-0042', error: '' },
    { path: '1-1.3', device: 'QV-2000', state: 'failed', serial: '', error: 'verify failed at 0x0040' },
    { path: '1-1.4"><b>', device: 'QV-2000', state: 'empty', serial: '', error: '' },
  ];
  answer({ station: 'Bench <3>', image: { file: 'board "B".bin', sha256: 'ab' }, done: 7, failed: 2, ports });
  await settle();
  assert.deepStrictEqual(tiles(), drawn, 'the same table redraws the same, elapsed times kept');
  assert.strictEqual(fetches.length, 0);

  // Elapsed counts up on a working port only.
  advance(3000);
  assert.strictEqual(tiles()[0].split('|')[6], '15 s');
  assert.strictEqual(tiles()[1].split('|')[6], '8 s');

  // A new path: a new tile, last, working from 0.
  send(source, { event: 'arrived', path: '1-1.5', device: hostile });
  assert.strictEqual(tiles()[4], '1-1.5|working|working|' + hostile + '|||0 s');
  assert.strictEqual(grid.children[4].querySelector('.device').children.length, 0, 'a name stays text');
  assert.strictEqual(counts(), '7 2 2');
  advance(2500);
  send(source, { event: 'done', ok: true, device: hostile, path: '1-1.5', serial: 'QV-0043', words_written: 64,
                 sha256: 'ab' });
  assert.strictEqual(tiles()[4], '1-1.5|done|done|' + hostile + '|QV-0043||2 s');
  assert.strictEqual(counts(), '8 2 1');
  advance(5000);
  assert.strictEqual(tiles()[4].split('|')[6], '2 s', 'a finished board\'s time stands');

  // Failed, with its reason; a second done for it changes nothing.
  const reason = 'verify failed at 0x0010: wrote 5a, read 00 <b>';
  send(source, { event: 'done', ok: false, device: 'QV-2000 rev B', path: '1-1.1', serial: '', error: reason });
  assert.strictEqual(tiles()[0], '1-1.1|failed|failed|QV-2000 rev B||' + reason + '|22 s');
  assert.strictEqual(grid.children[0].querySelector('.error').title, reason);
  send(source, { event: 'done', ok: true, path: '1-1.1', serial: 'QV-9' });
  assert.strictEqual(counts(), '8 3 0');

  // Removed: the port is empty, its last board's name kept.
  send(source, { event: 'removed', path: '1-1.2' });
  assert.strictEqual(tiles()[1], '1-1.2|empty|empty|' + hostile + '|||');
  // A board pulled while in hand: working until its worker ends, then
  // counted and the port empty.
  send(source, { event: 'arrived', path: '1-1.2', device: 'QV-2000' });
  send(source, { event: 'removed', path: '1-1.2' });
  assert.strictEqual(tiles()[1].split('|')[1], 'working');
  send(source, { event: 'done', ok: false, path: '1-1.2', serial: '', error: 'device gone' });
  assert.strictEqual(tiles()[1], '1-1.2|empty|empty|QV-2000|||');
  assert.strictEqual(counts(), '8 4 0');
  // What is no event of ours is passed over.
  for (const junk of ['not json', 'null', '[]', '{"event":"constructor","path":"1-1.1"}', '{"event":"done"}'])
    send(source, junk);
  assert.strictEqual(counts(), '8 4 0');
  assert.strictEqual(tiles().length, 5);

  // The stream breaks: the page says so; when it is back, the table is
  // fetched again. An event while that fetch is out is shown, and then
  // fetched once more, since the answer may be older than it.
  fail(source, false);
  assert.strictEqual(text('link'), 'reconnecting');
  assert.strictEqual(document.getElementById('link').dataset.live, '0');
  open(source);
  assert.strictEqual(fetches.length, 1);
  send(source, { event: 'arrived', path: '2-1', device: 'QV-2000' });
  assert.strictEqual(tiles()[5].split('|')[1], 'working');
  // A restarted station: another name and image, its own table.
  const restarted = {
    station: 'Bench 4', image: { file: 'other.bin', sha256: 'cd' }, done: 1, failed: 0,
    ports: [
      { path: '2-1', device: 'QV-2000', state: 'done', serial: 'QV-0100', error: '' },
      { path: '1-1.3', device: 'QV-3000', state: 'working', serial: '', error: '' },
    ],
  };
  answer(restarted);
  await settle();
  assert.deepStrictEqual(tiles(), ['2-1|done|done|QV-2000|QV-0100||0 s', '1-1.3|working|working|QV-3000|||0 s']);
  assert.strictEqual(counts(), '1 0 1');
  assert.strictEqual(text('station'), 'Bench 4');
  assert.strictEqual(document.title, 'Station Bench 4');
  assert.strictEqual(text('imagefile'), 'other.bin');
  assert.strictEqual(text('imagesha'), 'cd');
  assert.strictEqual(fetches.length, 1, 'fetched again for the event that came meanwhile');
  restarted.ports[1].state = 'failed';
  restarted.ports[1].error = 'no answer';
  restarted.failed = 1;
  answer(restarted);
  await settle();
  assert.strictEqual(tiles()[1], '1-1.3|failed|failed|QV-3000||no answer|0 s');
  assert.strictEqual(counts(), '1 1 0');
  assert.strictEqual(fetches.length, 0, 'and no more once nothing came');

  // A fetch that fails is tried again while the stream is open.
  fail(source, false);
  open(source);
  fetches.shift().reject(new Error('refused'));
  await settle();
  assert.strictEqual(fetches.length, 0);
  advance(2000);
  assert.strictEqual(fetches.length, 1);
  answer({ station: 'Bench 4', image: { file: 'other.bin', sha256: 'cd' }, done: 1, failed: 1, ports: [] });
  await settle();
  assert.deepStrictEqual(tiles(), []);

  // A stream the browser gave up on (closed) is opened anew.
  fail(source, true);
  advance(3000);
  assert.strictEqual(sources.length, 2);
  assert.strictEqual(sources[1].url, '/events');
  open(sources[1]);
  assert.strictEqual(fetches.length, 1);
  console.log('station script: every check passed');
}

main().catch((error) => {
  console.error(error);
  process.exit(1);
});
