// The playground: parses what is in the text box with feedloom's
// WebAssembly build and shows the feed. Every text of the feed is put in
// the page as text (textContent), never as markup.
import { parse, backend } from '../../lib/wasm/index.mjs';

const $ = (id) => document.getElementById(id);

const SAMPLES = {
  atom: () => fetch('../sample.atom').then((r) => r.text()),
  json: () => fetch('../sample.json').then((r) => r.text()),
  rss: async () => `<?xml version="1.0" encoding="utf-8"?>
<rss version="2.0" xmlns:itunes="http://www.itunes.com/dtds/podcast-1.0.dtd">
  <channel>
    <title>Shuttle Talk</title>
    <link>https://pod.example.net/</link>
    <description>Conversations about looms.</description>
    <item>
      <title>Heddles</title>
      <guid>ep-2</guid>
      <pubDate>Tue, 08 Dec 2026 09:00:00 GMT</pubDate>
      <itunes:duration>1:02:03</itunes:duration>
      <enclosure url="media/ep2.mp3" type="audio/mpeg" length="61234567"/>
    </item>
    <item>
      <title>Warp and weft</title>
      <guid>ep-1</guid>
      <pubDate>Tue, 01 Dec 2026 09:00:00 GMT</pubDate>
      <enclosure url="media/ep1.mp3" type="audio/mpeg" length="51234567"/>
    </item>
  </channel>
</rss>`,
  broken: async () => `<rss version="2.0"><channel><title>Cut short</title>
  <item><title>One</title></itme>
</channel></rss>`,
};

// A title as a person reads it: an HTML or XHTML title's text (parsed into
// an inert document, which runs no script and loads nothing).
function titleText(title) {
  if (!title) return '(no title)';
  if (title.contentType === 'text/plain') return title.content;
  return new DOMParser().parseFromString(title.content, 'text/html').body.textContent;
}

function show(element, visible) {
  element.hidden = !visible;
}

// The value as an expandable tree of <details>, its texts as text.
function tree(value, key) {
  const label = document.createElement('span');
  if (key !== undefined) {
    const k = document.createElement('span');
    k.className = 'key';
    k.textContent = `${key}: `;
    label.append(k);
  }
  if (value !== null && typeof value === 'object' && !(value instanceof Date)) {
    const box = document.createElement('details');
    const summary = document.createElement('summary');
    const entries = Array.isArray(value) ? value.map((v, i) => [i, v]) : Object.entries(value);
    summary.append(label, Array.isArray(value) ? `[${entries.length}]` : `{${entries.length}}`);
    box.append(summary);
    for (const [k, v] of entries) box.append(tree(v, k));
    return box;
  }
  const line = document.createElement('div');
  const v = document.createElement('span');
  if (typeof value === 'string') {
    v.className = 'string';
    v.textContent = JSON.stringify(value);
  } else {
    v.className = 'other';
    v.textContent = value instanceof Date ? `Date ${value.toISOString()}` : String(value);
  }
  line.append(label, v);
  return line;
}

function entryItem(entry) {
  const li = document.createElement('li');
  const when = entry.published ?? entry.updated;
  if (when) {
    const time = document.createElement('time');
    time.dateTime = when.toISOString();
    time.textContent = when.toISOString().slice(0, 10);
    li.append(time);
  }
  const title = titleText(entry.title);
  const href = entry.links?.[0]?.href;
  if (href && /^https?:/i.test(href)) {
    const a = document.createElement('a');
    a.href = href;
    a.rel = 'noopener noreferrer';
    a.textContent = title;
    li.append(a);
  } else {
    li.append(title);
  }
  return li;
}

// Parses `content`: the text box's text, or a file's bytes (so that its own
// encoding is found as parse finds it).
function run(content = $('text').value) {
  const source = $('source').value.trim() || undefined;
  show($('error'), false);
  show($('summary'), false);
  show($('tree-box'), false);
  if (typeof content === 'string' && content.trim() === '') {
    $('status').textContent = 'Paste a feed, drop a file or pick a sample.';
    return;
  }
  const started = performance.now();
  let feed;
  try {
    feed = parse(content, source);
  } catch (error) {
    $('status').textContent = 'The document could not be read.';
    const box = $('error');
    box.replaceChildren();
    const code = document.createElement('code');
    code.textContent = error.code ?? error.name;
    box.append(code, `: ${error.message}`);
    show(box, true);
    return;
  }
  const ms = performance.now() - started;
  $('status').textContent = `Read in ${ms.toFixed(1)} ms by the ${backend === 'wasm' ? 'WebAssembly' : backend} build: `
    + `${feed.entries.length} ${feed.entries.length === 1 ? 'entry' : 'entries'}.`;
  $('feed-type').textContent = feed.feedType;
  $('feed-title').textContent = titleText(feed.title);
  $('entries').replaceChildren(...feed.entries.map(entryItem));
  $('tree').replaceChildren(tree(feed));
  $('tree').querySelector('details')?.setAttribute('open', '');
  show($('summary'), true);
  show($('tree-box'), true);
}

async function loadSample(name) {
  if (!SAMPLES[name]) return;
  $('text').value = await SAMPLES[name]();
  run();
}

async function loadFile(file) {
  const bytes = new Uint8Array(await file.arrayBuffer());
  $('text').value = new TextDecoder().decode(bytes);
  run(bytes);
}

$('parse').addEventListener('click', () => run());
$('sample').addEventListener('change', (event) => loadSample(event.target.value));
$('file').addEventListener('change', (event) => {
  if (event.target.files[0]) loadFile(event.target.files[0]);
});
const area = $('text');
area.addEventListener('dragover', (event) => {
  event.preventDefault();
  area.classList.add('drop');
});
area.addEventListener('dragleave', () => area.classList.remove('drop'));
area.addEventListener('drop', (event) => {
  event.preventDefault();
  area.classList.remove('drop');
  if (event.dataTransfer.files[0]) loadFile(event.dataTransfer.files[0]);
});
$('status').textContent = 'Paste a feed, drop a file or pick a sample.';
document.body.dataset.ready = 'true';
