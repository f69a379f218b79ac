// The timing the benchmark scripts share: median times of calls.

// Median time per call of each function of `fns` in milliseconds, over
// `rounds` rounds that call each once in turn, after `warmups` such rounds
// that let the engine compile and settle. Taking turns keeps drift of the
// machine (other load, heap growth) from favouring whichever runs first.
export function medians(fns, rounds, warmups = 20) {
  for (let i = 0; i < warmups; i++) for (const fn of fns) fn();
  const times = fns.map(() => []);
  for (let i = 0; i < rounds; i++) {
    fns.forEach((fn, k) => {
      const start = process.hrtime.bigint();
      fn();
      times[k].push(Number(process.hrtime.bigint() - start) / 1e6);
    });
  }
  return times.map((t) => t.sort((a, b) => a - b)[t.length >> 1]);
}

// Median time per call of `fn` in milliseconds.
export function median(fn, rounds, warmups = 20) {
  return medians([fn], rounds, warmups)[0];
}
