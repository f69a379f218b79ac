// Peak resident memory of this process, for the memory benchmarks: Linux's
// VmHWM, which resetPeak sets back to the current resident size (clear_refs
// 5), so that what the process did to get ready does not hide the peak of
// what it measures. Where that is unavailable, the process's maxRSS is used
// and a growth figure is a lower bound.
import { readFileSync, writeFileSync } from 'node:fs';

// Whether the peak could be reset.
export function resetPeak() {
  try {
    writeFileSync('/proc/self/clear_refs', '5');
    return true;
  } catch {
    return false;
  }
}

// Peak resident memory in bytes.
export function peak() {
  try {
    const m = /VmHWM:\s+(\d+) kB/.exec(readFileSync('/proc/self/status', 'utf8'));
    if (m) return Number(m[1]) * 1024;
  } catch {
    // fall through to the portable figure
  }
  return process.resourceUsage().maxRSS * 1024;
}
