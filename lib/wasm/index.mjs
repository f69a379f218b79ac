// feedloom/wasm as an ES module, and the package's entry for browsers,
// workers and Deno: the WebAssembly build, fetched beside this file (read
// from disk under Node). No bundler or import map is needed: emnapi's
// runtime is vendored beside it.
import * as emnapiCore from './vendor/emnapi-core.mjs';
import * as emnapiRuntime from './vendor/emnapi-runtime.mjs';
import { instantiateFeedloom } from './core.mjs';

const url = new URL('./feedloom.wasm', import.meta.url);

async function compile() {
  if (url.protocol === 'file:' && globalThis.process?.versions?.node) {
    const { readFile } = await import('node:fs/promises');
    return WebAssembly.compile(await readFile(url));
  }
  const response = await fetch(url);
  if (!response.ok) throw new Error(`feedloom: cannot load ${url}: HTTP ${response.status}`);
  // Streaming compilation needs the server to send application/wasm.
  if (WebAssembly.compileStreaming
      && response.headers.get('content-type')?.startsWith('application/wasm')) {
    return WebAssembly.compileStreaming(response);
  }
  return WebAssembly.compile(await response.arrayBuffer());
}

const feedloom = instantiateFeedloom(await compile(), emnapiCore, emnapiRuntime);

// createFeedStream is a Node.js stream: under Node (and runtimes that
// provide node:stream and `process`), else a function that says so.
async function streamFactory() {
  if (!globalThis.process?.versions?.node) {
    return function createFeedStream() {
      throw new Error('feedloom: createFeedStream needs Node.js streams (node:stream)');
    };
  }
  const { createRequire } = await import('node:module');
  return createRequire(import.meta.url)('../stream.js').createFeedStreamWith(feedloom.FeedStream);
}

export const parse = feedloom.parse;
export const parseAsync = feedloom.parseAsync;
export const FeedType = feedloom.FeedType;
export const discoverFeeds = feedloom.discoverFeeds;
export const createFeedStream = await streamFactory();
export const backend = 'wasm';
export default { parse, parseAsync, FeedType, discoverFeeds, backend, createFeedStream };
