// Moves bytes between the page and the core: the save file and the typed lines go in, the output
// comes back as bytes. The same file serves the page and the tests under node.
'use strict';

function grimspireBridge(core) {
  let saveAt = 0;
  let saveSize = 0;
  let nameAt = 0;
  let nameSize = 0;

  const copyIn = (bytes) => {
    const at = core._malloc(Math.max(bytes.length, 1));
    core.HEAPU8.set(bytes, at);  // read HEAPU8 after the allocation, which may grow the memory
    return at;
  };
  // The core's sizes are unsigned; a wasm32 call hands them back as signed numbers.
  const unsigned = (value) => value >>> 0;
  const region = (data, size) => ({data: unsigned(data), size: unsigned(size)});

  return {
    // The save file's bytes and its name (for what standard error says), kept in the core's
    // memory for every run until the next file.
    setSave(bytes, name) {
      if (saveAt) core._free(saveAt);
      if (nameAt) core._free(nameAt);
      const nameBytes = new TextEncoder().encode(name);
      saveAt = copyIn(bytes);
      saveSize = bytes.length;
      nameAt = copyIn(nameBytes);
      nameSize = nameBytes.length;
    },

    // Runs the session from the start on the typed bytes: the exit status, whether it waited for
    // a line beyond them, and how many bytes of output it had shown by then.
    runSession(typed) {
      const typedAt = copyIn(typed);
      let status;
      try {
        status = core._grimspire_run_session(saveAt, saveSize, nameAt, nameSize, typedAt,
          typed.length);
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
