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

// The order in which round `round` runs `count` contenders: a shuffle,
// the same on every run.
export function roundOrder(count, round) {
  const order = Array.from({ length: count }, (_, i) => i);
  let seed = (round + 17) * 2654435761 >>> 0;
  for (let i = count - 1; i > 0; i--) {
    seed = (Math.imul(seed, 1103515245) + 12345) >>> 0;
    const j = seed % (i + 1);
    [order[i], order[j]] = [order[j], order[i]];
  }
  return order;
}

// The median of the numbers `xs`.
export const medianOf = (xs) => {
  const s = [...xs].sort((a, b) => a - b);
  return s.length % 2 ? s[s.length >> 1] : (s[s.length / 2 - 1] + s[s.length / 2]) / 2;
};

// The CPU time of all the process's threads (user and system) since
// `since`, a process.cpuUsage() value, in milliseconds: what a server pays,
// beside the wall time a caller waits. Work handed to other threads (the
// engine's collector, a thread pool) counts here and not in the wall time.
export const cpuMsSince = (since) => {
  const { user, system } = process.cpuUsage(since);
  return (user + system) / 1e3;
};

// How many calls of each contender make one batch (about 2 ms, from the
// time of one call, `once[i]` ms) and how many rounds fit `budgetMs` per
// contender, at least `minRounds` and at most 301.
export function batchPlan(once, budgetMs, minRounds) {
  const batch = once.map((ms) => Math.max(1, Math.ceil(2 / Math.max(ms, 1e-3))));
  const perRound = once.reduce((sum, ms, i) => sum + ms * batch[i], 0);
  const rounds = Math.max(minRounds, Math.min(301, Math.round((budgetMs * once.length) / perRound)));
  return { batch, rounds };
}

// Wall and CPU milliseconds of one call of each contender: rounds of one
// batch each, in turn, for about `budgetMs` per contender; a batch repeats
// the call often enough to be well above the timers' resolution. Both
// figures are medians over the batches.
export function timeCalls(calls, budgetMs) {
  // A first call of each, so that the one timed first is not the only one
  // timed cold (its batch would be made too short).
  for (const call of calls) call();
  const once = calls.map((call) => {
    const start = process.hrtime.bigint();
    call();
    return Number(process.hrtime.bigint() - start) / 1e6;
  });
  const { batch, rounds } = batchPlan(once, budgetMs, 11);
  const samples = calls.map(() => []);
  const cpuSamples = calls.map(() => []);
  for (let r = -3; r < rounds; r++) {
    // Each round in its own order: the contender that follows one leaving
    // much garbage pays for its collection, and that must not always be
    // the same one (turning the order round would keep every neighbour).
    for (const i of roundOrder(calls.length, r)) {
      const call = calls[i];
      const cpu = process.cpuUsage();
      const start = process.hrtime.bigint();
      for (let k = 0; k < batch[i]; k++) call();
      const ms = Number(process.hrtime.bigint() - start) / 1e6 / batch[i];
      const cpuMs = cpuMsSince(cpu) / batch[i];
      if (r >= 0) {
        samples[i].push(ms);
        cpuSamples[i].push(cpuMs);
      }
    }
  }
  return { medians: samples.map(medianOf), cpuMedians: cpuSamples.map(medianOf), rounds };
}
