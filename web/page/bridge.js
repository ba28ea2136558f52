// Moves bytes between the page and the core: the save file, the typed lines and a save to compare
// it with go in, the output comes back as bytes. The same file serves the page and the tests
// under node.
'use strict';

function grimspireBridge(core) {
  let saveAt = 0;
  let saveSize = 0;
  let nameAt = 0;
  let nameSize = 0;

  // A copy of `bytes` in the core's memory, or a RangeError when the core has no room for it.
  // A failed allocation returns 0, and a copy there would overwrite the core's own data; the
  // core's sizes are 32 bits, so a length past them never reaches the allocator cut short.
  const copyIn = (bytes) => {
    const at = bytes.length < 2 ** 31 ? core._malloc(Math.max(bytes.length, 1)) : 0;
    if (at === 0) throw new RangeError(`no room for ${bytes.length} bytes in the inspector`);
    core.HEAPU8.set(bytes, at);  // read HEAPU8 after the allocation, which may grow the memory
    return at;
  };
  // The core's sizes are unsigned; a wasm32 call hands them back as signed numbers.
  const unsigned = (value) => value >>> 0;
  // Runs `use` on copies of a save's bytes and its name in the core's memory, freed after.
  const withCopies = (bytes, name, use) => {
    const nameBytes = new TextEncoder().encode(name);
    const at = copyIn(bytes);
    let copiedNameAt = 0;
    try {
      copiedNameAt = copyIn(nameBytes);
      return use(at, copiedNameAt, nameBytes);
    } finally {
      core._free(at);
      core._free(copiedNameAt);  // 0, which frees nothing, when its copy failed
    }
  };
  const region = (data, size) => ({data: unsigned(data), size: unsigned(size)});

  return {
    // How much of a save file the core reads; the rest of a longer file need not be read.
    saveFileSize: unsigned(core._grimspire_save_file_size()),

    // The save file's bytes and its name (for what standard error says), kept in the core's
    // memory for every run until the next file. The old ones stay in until the new ones are in,
    // so that a file the core has no room for leaves the last one as it was.
    setSave(bytes, name) {
      const nameBytes = new TextEncoder().encode(name);
      const newSaveAt = copyIn(bytes);
      let newNameAt;
      try {
        newNameAt = copyIn(nameBytes);
      } catch (failure) {
        core._free(newSaveAt);
        throw failure;
      }
      core._free(saveAt);  // freeing 0, before the first file, does nothing
      core._free(nameAt);
      saveAt = newSaveAt;
      saveSize = bytes.length;
      nameAt = newNameAt;
      nameSize = nameBytes.length;
    },

    // `text` as the program's standard error quotes a name, by the core's own rule, so that the
    // page never shows a name otherwise than the terminal does.
    safeText(text) {
      const bytes = new TextEncoder().encode(text);
      const at = copyIn(bytes);
      try {
        const size = unsigned(core._grimspire_safe_text(at, bytes.length));
        const data = unsigned(core._grimspire_safe_text_data());
        return new TextDecoder().decode(core.HEAPU8.subarray(data, data + size));
      } finally {
        core._free(at);
      }
    },

    // Runs the session from the start on the typed bytes: the exit status, whether it waited for
    // a line beyond them, and how many bytes of output it had shown by then. The screens are
    // laid out for `width` columns (40 or more), or written as they are for a width of 0.
    runSession(typed, width = 0) {
      const typedAt = copyIn(typed);
      let status;
      try {
        status = core._grimspire_run_session(saveAt, saveSize, nameAt, nameSize, typedAt,
          typed.length, width);
      } finally {
        core._free(typedAt);
      }
      return {
        status,
        waited: core._grimspire_waited_for_line() === 1,
        shownSize: unsigned(core._grimspire_shown_size()),
        outputSize: unsigned(core._grimspire_output_size()),
      };
    },

    runJsonDump() {
      return {status: core._grimspire_run_json_dump(saveAt, saveSize, nameAt, nameSize)};
    },

    // The JSON dump of another save than the open one, `bytes` named `name`, which stays in
    // as it was: the status, and the dump or the line for standard error, as copies.
    dumpOf(bytes, name) {
      return withCopies(bytes, name, (at, namedAt, nameBytes) => {
        const status = core._grimspire_run_json_dump(at, bytes.length, namedAt,
          nameBytes.length);
        return {status, output: this.output(), error: this.error()};
      });
    },

    // Every save of `saves` (each as {bytes, name}, its name its path) as the program's --jsonl
    // writes them, or its --csv when `csv` is true: the bytes of the whole.
    records(saves, csv) {
      core._grimspire_records_begin(csv ? 1 : 0);
      for (const {bytes, name} of saves) {
        withCopies(bytes, name, (at, namedAt, nameBytes) => core._grimspire_records_add(at,
          bytes.length, namedAt, nameBytes.length, csv ? 1 : 0));
      }
      return this.output();
    },

    // Compares the open save, as old, with `bytes`, named `name`, as new, as --diff --json does:
    // the JSON comes as output, a line for each save that cannot be loaded as error. The new
    // save's copy is freed after the run; the open save stays in as it was.
    runComparison(bytes, name) {
      const nameBytes = new TextEncoder().encode(name);
      const newSaveAt = copyIn(bytes);
      let newNameAt = 0;
      try {
        newNameAt = copyIn(nameBytes);
        return {status: core._grimspire_run_comparison(saveAt, saveSize, nameAt, nameSize,
          newSaveAt, bytes.length, newNameAt, nameBytes.length)};
      } finally {
        core._free(newSaveAt);
        core._free(newNameAt);  // 0, which frees nothing, when its copy failed
      }
    },

    // What the overview shows beside the dump of each file in use: its equipment, cards, items
    // and relics with the catalogue's descriptions and bonuses, in the dump's order, null for a
    // file not in use (`slots`); and the names it heads the stats and equipment with (`labels`).
    // Only for a save that the dump could load.
    runDetails() {
      if (core._grimspire_run_details(saveAt, saveSize) !== 0) {
        throw new RangeError('the save cannot be loaded');
      }
      return JSON.parse(new TextDecoder().decode(this.output()));
    },

    // The demo save, made by the core's own encoder from the demo's records.
    demoSave() {
      const size = unsigned(core._grimspire_demo_save());
      const data = unsigned(core._grimspire_demo_save_data());
      return core.HEAPU8.slice(data, data + size);
    },

    // Bytes `from` to `to` of the last run's output (its end when `to` is left out), and its
    // standard error, as copies.
    output(from = 0, to = undefined) {
      const {data, size} = region(core._grimspire_output_data(), core._grimspire_output_size());
      return core.HEAPU8.slice(data + from, data + Math.min(to ?? size, size));
    },
    error() {
      const {data, size} = region(core._grimspire_error_data(), core._grimspire_error_size());
      return core.HEAPU8.slice(data, data + size);
    },
  };
}

if (typeof module === 'object' && module.exports) module.exports = grimspireBridge;
