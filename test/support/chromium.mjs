// Headless Chromium for the browser tests: the chromium found on the PATH
// (Debian's package; CHROMIUM names another), driven by playwright-core,
// which downloads no browser of its own. `null` with the reason when there
// is none; under CI that is a failure for the caller to report.
import { spawnSync } from 'node:child_process';

export function findChromium() {
  if (process.env.CHROMIUM) return process.env.CHROMIUM;
  for (const name of ['chromium', 'chromium-browser', 'google-chrome']) {
    const found = spawnSync('sh', ['-c', `command -v ${name}`], { encoding: 'utf8' }).stdout.trim();
    if (found) return found;
  }
  return null;
}

// A launched browser, or { reason } when none can be started here.
export async function launchChromium() {
  const executablePath = findChromium();
  if (!executablePath) return { reason: 'no chromium on the PATH (Debian: apt-get install chromium)' };
  let playwright;
  try {
    playwright = await import('playwright-core');
  } catch {
    return { reason: 'playwright-core is not installed (npm install)' };
  }
  const browser = await playwright.chromium.launch({
    executablePath,
    // No connections of its own: this machine may have no network.
    args: ['--disable-gpu', '--no-first-run', '--disable-background-networking',
      '--disable-component-update', '--disable-sync', '--disable-quic'],
  });
  return { browser };
}
