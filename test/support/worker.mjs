// A worker thread that loads the addon under test and ends while its calls
// are in flight: `source` (CommonJS, run with `eval`) gets `workerData.entry`
// (this folder's feedloom.mjs), `doc` and `how`, starts its calls, then
// either exits at once (`how` 'exit', with code 3) or posts a message, on
// which it is terminated. Resolves to the worker's exit code.
import { Worker } from 'node:worker_threads';

export function runWorker(source, how, doc) {
  return new Promise((resolve, reject) => {
    const entry = new URL('./feedloom.mjs', import.meta.url).href;
    const worker = new Worker(source, { eval: true, workerData: { entry, doc, how } });
    worker.once('message', () => worker.terminate());
    worker.once('error', reject);
    worker.once('exit', resolve);
  });
}
