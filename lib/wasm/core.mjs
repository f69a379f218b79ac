// The WebAssembly build of the parser: instantiates feedloom.wasm over
// emnapi (Node-API for WebAssembly) and returns its exports, the same
// { FeedType, parse, parseAsync, discoverFeeds, FeedStream } as the native
// addon. Used by the Node fallback (lib/wasm/index.js, through a generated
// CommonJS copy of this file) and by the browser, worker and Deno entry
// (lib/wasm/index.mjs).

// WASI error numbers (wasi_snapshot_preview1).
const ERRNO_SUCCESS = 0;
const ERRNO_BADF = 8;
const ERRNO_INVAL = 28;
const ERRNO_NOSYS = 52;

// The few WASI calls the C and C++ runtime makes: random bytes for
// identifiers, clocks, and writes to standard error should the runtime ever
// report a failure before it traps. No files, no environment.
function wasiImports(memoryOf) {
  const view = () => new DataView(memoryOf().buffer);
  return {
    random_get(pointer, length) {
      // getRandomValues fills at most 65,536 bytes a call.
      const bytes = new Uint8Array(memoryOf().buffer, pointer >>> 0, length >>> 0);
      for (let i = 0; i < bytes.length; i += 65536) {
        globalThis.crypto.getRandomValues(bytes.subarray(i, i + 65536));
      }
      return ERRNO_SUCCESS;
    },
    clock_time_get(clockId, _precision, resultPointer) {
      let nanoseconds;
      if (clockId === 0) {
        nanoseconds = BigInt(Date.now()) * 1000000n;
      } else if (clockId === 1) {
        nanoseconds = BigInt(Math.round(globalThis.performance.now() * 1e6));
      } else {
        return ERRNO_INVAL;
      }
      view().setBigUint64(resultPointer >>> 0, nanoseconds, true);
      return ERRNO_SUCCESS;
    },
    fd_write(fd, iovs, iovsLength, writtenPointer) {
      if (fd !== 1 && fd !== 2) return ERRNO_BADF;
      const v = view();
      let written = 0;
      for (let i = 0; i < iovsLength; i++) {
        written += v.getUint32((iovs >>> 0) + i * 8 + 4, true);
      }
      v.setUint32(writtenPointer >>> 0, written, true);
      return ERRNO_SUCCESS;
    },
    fd_close: () => ERRNO_BADF,
    fd_seek: () => ERRNO_BADF,
    proc_exit(code) {
      throw new WebAssembly.RuntimeError(`feedloom.wasm exited with ${code}`);
    },
    // Anything else the runtime might link is not supported.
    environ_get: () => ERRNO_NOSYS,
    environ_sizes_get: () => ERRNO_NOSYS,
  };
}

// emnapi tells ArrayBuffers and views apart with `instanceof`, which runs a
// Proxy's getPrototypeOf trap, takes Object.create(ArrayBuffer.prototype)
// for a buffer, and misses buffers of another realm. The engine's own
// checks, which the native addon gets, look at the value's internal slots:
// so do these, through built-ins that run no code of the value's.
// ArrayBuffer.isView and the typed arrays' toStringTag getter (undefined
// for anything but a typed array) never throw; ArrayBuffer's byteLength
// getter throws for anything but an ArrayBuffer, and is asked last.
// Applied once to this package's private copy of emnapi's runtime.
const byteLengthOfBuffer = Object.getOwnPropertyDescriptor(ArrayBuffer.prototype, 'byteLength').get;
const typedArrayName = Object.getOwnPropertyDescriptor(
  Object.getPrototypeOf(Uint8Array.prototype), Symbol.toStringTag).get;
const { apply } = Reflect;
const { isView } = ArrayBuffer;
const isTypedArray = (value) => apply(typedArrayName, value, []) !== undefined;
function isArrayBuffer(value) {
  if (typeof value !== 'object' || value === null || isView(value)) return false;
  try {
    apply(byteLengthOfBuffer, value, []);
    return true;
  } catch {
    return false;
  }
}
const hardened = new WeakSet();
function hardenHandles(Handle) {
  if (hardened.has(Handle)) return;
  hardened.add(Handle);
  const { prototype } = Handle;
  prototype.isArrayBuffer = function isArrayBufferHandle() {
    return isArrayBuffer(this.value);
  };
  prototype.isDataView = function isDataViewHandle() {
    return isView(this.value) && !isTypedArray(this.value);
  };
  prototype.isTypedArray = function isTypedArrayHandle() {
    return isTypedArray(this.value);
  };
}

const OUT_OF_MEMORY = 'document too large to read: out of memory';

// The exports of one instance of `module` (a WebAssembly.Module of
// feedloom.wasm). A WebAssembly trap (an allocation that failed) leaves an
// instance unusable: the call fails as the native addon's does when memory
// runs out, and the next call gets a new instance.
export function instantiateFeedloom(module, emnapiCore, emnapiRuntime) {
  hardenHandles(emnapiRuntime.Handle);
  let current = null;
  const start = () => {
    let memory = null;
    const { instance, napiModule } = emnapiCore.instantiateNapiModuleSync(module, {
      context: emnapiRuntime.createContext(),
      overwriteImports(imports) {
        imports.wasi_snapshot_preview1 = wasiImports(() => memory);
        return imports;
      },
      beforeInit({ instance: made }) {
        memory = made.exports.memory;
      },
    });
    memory = instance.exports.memory;
    const { exports } = napiModule;
    exports.instance = instance.exports;
    return exports;
  };
  current = start();
  const outOfMemory = () => {
    const error = new Error(OUT_OF_MEMORY);
    error.code = 'GenericFailure';
    return error;
  };
  // A string document goes in as its UTF-8 bytes, which the module reads as
  // the text it is (parseUtf8): emnapi would read the string a character at
  // a time. They are written straight into the module's memory, which the
  // module then reads in place (a view of its own memory is not copied);
  // TextEncoder writes an unpaired surrogate as U+FFFD, as the native addon
  // reads it.
  const encoder = new TextEncoder();
  const withUtf8 = (text, use) => {
    // At most three UTF-8 bytes for each UTF-16 unit.
    const room = text.length * 3 + 1;
    const { malloc, free, memory } = current.instance;
    const at = malloc(room);
    if (at === 0) throw new WebAssembly.RuntimeError('out of memory');
    try {
      const { written } = encoder.encodeInto(text, new Uint8Array(memory.buffer, at, room));
      return use(new Uint8Array(memory.buffer, at, written));
    } finally {
      free(at);
    }
  };
  const call = (name, args) => {
    if (typeof args[0] !== 'string') return current[name](...args);
    return withUtf8(args[0], (bytes) => current[`${name}Utf8`](bytes, ...args.slice(1)));
  };
  // Rest parameters keep `length` 0, as the native functions have it.
  function parse(...args) {
    try {
      return call('parse', args);
    } catch (error) {
      if (!(error instanceof WebAssembly.RuntimeError)) throw error;
      current = start();
      throw outOfMemory();
    }
  }
  function parseAsync(...args) {
    try {
      return call('parseAsync', args);
    } catch (error) {
      if (!(error instanceof WebAssembly.RuntimeError)) throw error;
      current = start();
      return Promise.reject(outOfMemory());
    }
  }
  function discoverFeeds(...args) {
    try {
      return current.discoverFeeds(...args);
    } catch (error) {
      if (!(error instanceof WebAssembly.RuntimeError)) throw error;
      current = start();
      throw outOfMemory();
    }
  }
  // A stream lives in the instance it was made in. A trap there ends it:
  // that call and every later one fails as out of memory, and the next
  // call that needs an instance gets a new one.
  class FeedStream {
    #instance;
    #native;
    #dead = false;

    constructor(source, options) {
      this.#instance = current;
      this.#native = this.#guard(() => new current.FeedStream(source, options));
    }

    write(chunk) {
      return this.#guard(() => (typeof chunk === 'string'
        ? withUtf8(chunk, (bytes) => this.#native.writeUtf8(bytes))
        : this.#native.write(chunk)));
    }

    end() { return this.#guard(() => this.#native.end()); }

    feed() { return this.#guard(() => this.#native.feed()); }

    failure() { return this.#dead ? outOfMemory() : this.#native.failure(); }

    close() {
      if (!this.#dead) this.#native.close();
    }

    #guard(step) {
      if (this.#dead) throw outOfMemory();
      try {
        return step();
      } catch (error) {
        if (!(error instanceof WebAssembly.RuntimeError)) throw error;
        this.#dead = true;
        if (current === this.#instance) current = start();
        throw outOfMemory();
      }
    }
  }
  return { FeedType: current.FeedType, parse, parseAsync, discoverFeeds, FeedStream };
}
