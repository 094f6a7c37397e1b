// The package's WebAssembly modules, made without waiting: each is compiled
// once from its base64 (NAME_binary.js), and emscripten's factory is handed
// an instantiateWasm that instantiates it at once, so that the factory's
// module is ready when it returns. Neither the import nor a call awaits
// anything, and the package can be required as well as imported.

/** The compiled module of a WebAssembly binary given in base64. */
export function compile(base64) {
  return new WebAssembly.Module(Uint8Array.from(atob(base64), (c) => c.charCodeAt(0)));
}

/**
 * A new instance of `compiled` through emscripten's `factory`: its module
 * object, with `settings` (the factory's incoming settings) in it.
 */
export function instantiate(factory, compiled, settings = {}) {
  let instance = null;
  const module = {
    ...settings,
    instantiateWasm(imports, receive) {
      instance = new WebAssembly.Instance(compiled, imports);
      receive(instance, compiled);
      return instance.exports;
    },
  };
  // The factory also returns a promise of the module, which is not needed; a
  // failure shows as the missing instance.
  factory(module).catch(() => {});
  if (instance === null) throw new Error('vetsi: a WebAssembly module did not instantiate');
  return module;
}
