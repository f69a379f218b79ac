// The playground page in headless Chromium: it loads the WebAssembly build
// in the page, shows a sample feed (type, title, entries, the whole object)
// and a broken document's error with its code and message.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { existsSync } from 'node:fs';
import { fileURLToPath } from 'node:url';

import { playgroundServer } from '../examples/playground/serve.mjs';
import { launchChromium } from './support/chromium.mjs';

const wasmBuilt = existsSync(fileURLToPath(new URL('../lib/wasm/feedloom.wasm', import.meta.url)));

test('the playground parses a sample and shows a broken document\'s error', async (t) => {
  if (!wasmBuilt) {
    if (process.env.CI === 'true') assert.fail('lib/wasm/feedloom.wasm is not built');
    t.skip('lib/wasm/feedloom.wasm is not built (npm run build:wasm)');
    return;
  }
  const { browser, reason } = await launchChromium();
  if (!browser) {
    if (process.env.CI === 'true') assert.fail(reason);
    t.skip(reason);
    return;
  }
  const server = playgroundServer();
  await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
  try {
    const page = await browser.newPage();
    const problems = [];
    page.on('pageerror', (error) => problems.push(error.message));
    await page.goto(`http://127.0.0.1:${server.address().port}/examples/playground/`);
    await page.waitForSelector('body[data-ready="true"]');

    await page.selectOption('#sample', 'atom');
    await page.waitForSelector('#summary:not([hidden])');
    assert.equal(await page.textContent('#feed-type'), 'Atom');
    assert.equal(await page.textContent('#feed-title'), 'Loom Journal');
    assert.deepEqual(await page.$$eval('#entries li', (items) => items.map((li) => li.textContent)), [
      '2026-12-08Podcast: the shuttle',
      '2026-12-01Setting the warp & reading the draft',
      '2026-11-20Open studio in January',
    ]);
    assert.match(await page.textContent('#status'), /^Read in [\d.]+ ms by the WebAssembly build: 3 entries\.$/);
    assert.ok(await page.isVisible('#tree-box'));
    await page.click('#tree-box summary');
    assert.match(await page.textContent('#tree'), /feedType: "Atom"/);

    await page.selectOption('#sample', 'broken');
    await page.waitForSelector('#error:not([hidden])');
    assert.equal(await page.textContent('#error'),
      'GenericFailure: unable to parse XML: Parser error: Expecting </item> found </itme>');
    assert.ok(await page.isHidden('#summary'));

    await page.fill('#text', '{"version":"https://jsonfeed.org/version/1.1","title":"Typed in","items":[]}');
    await page.click('#parse');
    await page.waitForSelector('#summary:not([hidden])');
    assert.equal(await page.textContent('#feed-type'), 'JSON');
    assert.equal(await page.textContent('#feed-title'), 'Typed in');
    assert.deepEqual(problems, []);
    if (process.env.FEEDLOOM_SCREENSHOT) {
      await page.selectOption('#sample', 'atom');
      await page.waitForSelector('#summary:not([hidden])');
      await page.setViewportSize({ width: 1200, height: 720 });
      await page.screenshot({ path: process.env.FEEDLOOM_SCREENSHOT });
    }
  } finally {
    await browser.close();
    server.close();
  }
});
