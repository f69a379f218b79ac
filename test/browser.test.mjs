// Sanitized HTML in a real browser (headless Chromium through
// playwright-core): each attack vector, sanitized by parse, is inserted with
// innerHTML; no script may run and no handler fire, and the browser's own
// serialisation of what it built must give the sanitized text back.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { launchChromium } from './support/chromium.mjs';
import { parse } from './support/feedloom.mjs';

const vectors = [
  '<img src=x onerror=alert(1)>',
  '<img src="x" onerror="alert(1)"><img src=\'y\' onload=\'alert(1)\'>',
  '<a href="javascript:alert(1)">a</a><a href="&#106;avascript&#58;alert(1)">b</a>',
  '<a href="jav&#x09;ascript:alert(1)">c</a><a href="java\nscript:alert(1)">d</a><a href=" &#14; javascript:alert(1)">e</a>',
  '<a href="vbscript:msgbox(1)">v</a><a href="data:text/html,<script>alert(1)</script>">d</a>',
  '<svg><script>alert(1)</script></svg><svg onload=alert(1)></svg><math><mi xlink:href="javascript:alert(1)">m</mi></math>',
  '<b>unclosed <i>tags',
  '<!-- <script>alert(1)</script> -->text<!--><img src=x onerror=alert(1)>-->',
  '<a title="</script><script>alert(1)</script>">t</a>',
  '<script>alert(1)</script><style>*{background:url(javascript:alert(1))}</style>after',
  '<a href="/a">one<a href="/b">two</a></a>',
  '<base href="javascript:alert(1)//"><meta http-equiv="refresh" content="0;url=javascript:alert(1)">x',
  '<p style="width: expression(alert(1))">x</p><div style="background:url(javascript:alert(1))">y</div>',
  '<iframe src="javascript:alert(1)">in</iframe><iframe srcdoc="<script>alert(1)</script>"></iframe>',
  '<form action="javascript:alert(1)"><button formaction="javascript:alert(1)">go</button><input onfocus=alert(1) autofocus></form>',
  '<object data="javascript:alert(1)">f</object><embed src="javascript:alert(1)"><noscript><img src=x onerror=alert(1)></noscript>',
  '<template><img src=x onerror=alert(1)></template><textarea><img src=x onerror=alert(1)></textarea>',
  '<p>one<div>two</div>three</p><p><b>x<p>y',
  '<ul><li>a<li>b<ul><li>c</ul></ul><dl><dt>a<dd>b<dt>c</dl><h1>a<h2>b</h2></h1>',
  '<table><tr><td>a<td>b</table><table>text<b>bold</b><caption>c</caption><col><tr><th>h</table><td>cell</td>',
  '<pre>\n\ntwo</pre><pre>\nline</pre>',
  'a &amp; b &lt; c &nbsp; &copy; "q" \'a\' > <a title="a&quot;b&lt;c&gt;d&nbsp;">t</a>',
  '<img src="a.png" srcset="b.png 2x, javascript:alert(1) 3x"><a href="mailto:a@example.com" target=_blank id=x>m</a>',
  '<details open ontoggle=alert(1)><summary>s</summary>d</details><video poster=javascript:alert(1)></video>',
  '<a href="x"><table><tr><td><a href="y">in cell</a></td></tr></table></a>',
];

// What parse makes of the vector as a JSON Feed item's content_html.
function sanitized(html) {
  const json = JSON.stringify({ version: 'https://jsonfeed.org/version/1', title: 'v', items: [{ id: '1', content_html: html }] });
  return parse(json, 'http://127.0.0.1/feed.json', { sanitize: true }).entries[0].content.body;
}

// The sanitizer writes void elements as <br/>, a browser serialises <br>;
// and a line feed right after <pre> is one the parser drops (the sanitizer
// writes it before text that starts with a line feed of its own).
const asBrowserWrites = (html) => html
  .replace(/<(br|hr|img|col|wbr)((?: [^>]*)?)\/>/g, '<$1$2>')
  .replace(/(<pre(?: [^>]*)?>)\n/g, '$1');

test('sanitized vectors run nothing in a browser and come back as written', async (t) => {
  // Under CI a missing browser or driver fails the test; elsewhere it skips.
  const { browser, reason } = await launchChromium();
  if (!browser) {
    if (process.env.CI === 'true') assert.fail(`${reason} (needed under CI=true)`);
    return t.skip(reason);
  }
  try {
    const page = await browser.newPage();
    // Nothing is fetched: images fail at once, so their error handlers
    // would fire.
    await page.route('**/*', (route) => route.abort());
    await page.setContent('<!DOCTYPE html><html><body></body></html>');
    await page.evaluate(() => {
      window.fired = [];
      window.alert = (what) => window.fired.push(`alert ${what}`);
      window.addEventListener('error', (event) => {
        if (event.message) window.fired.push(event.message);
      }, true);
    });
    const outputs = vectors.map(sanitized);
    const serialised = await page.evaluate((htmls) => htmls.map((html) => {
      const host = document.createElement('div');
      document.body.append(host);
      host.innerHTML = html;
      return host.innerHTML;
    }), outputs);
    for (let i = 0; i < vectors.length; i++) {
      assert.equal(serialised[i], asBrowserWrites(outputs[i]), vectors[i]);
    }
    // Handlers of failed images fire on a later task; let them.
    await page.evaluate(() => new Promise((resolve) => setTimeout(resolve, 200)));
    assert.deepEqual(await page.evaluate(() => window.fired), []);
    // The same page does see a handler that is left in.
    await page.evaluate(() => {
      document.body.insertAdjacentHTML('beforeend', '<img src="http://127.0.0.1/x" onerror="alert(1)">');
      return new Promise((resolve) => setTimeout(resolve, 200));
    });
    assert.deepEqual(await page.evaluate(() => window.fired), ['alert 1']);
  } finally {
    await browser.close();
  }
});
