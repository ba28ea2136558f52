// The page: reads the chosen save file, hands its bytes and the typed lines to the core, and
// shows what the core writes. The screens are the core's own; this script only moves bytes,
// marks the keys of the newest screen as buttons and draws the overview from the JSON dump.
// Nothing from a save file is ever parsed as markup: every text goes in through textContent.
'use strict';

(() => {
  const byId = (id) => document.getElementById(id);
  const fileInput = byId('save-file');
  const fileStatus = byId('file-status');
  const panel = byId('panel');
  const line = byId('line');
  const send = byId('send');
  const lineStatus = byId('line-status');
  const sessionEnd = byId('session-end');
  const sessionEndText = byId('session-end-text');
  const restart = byId('restart');
  const overviewStatus = byId('overview-status');
  const overview = byId('overview');
  const fileRows = byId('files').tBodies[0];
  const fileDetails = byId('file-details');
  const download = byId('download');
  const encoder = new TextEncoder();

  // Each line runs the session again from the start on every line sent so far, so the lines are
  // held to what answers need by far: a longer line, or one that would take the session's lines
  // past their whole, is not sent.
  const LINE_LIMIT = 64 * 1024;  // bytes of UTF-8, the newline not counted
  const SESSION_LIMIT = 1024 * 1024;  // bytes of all the lines, their newlines included

  // The core compiles while the page loads; a file chosen before it is ready waits for it. A
  // plain loop decodes the base64 several times faster than Uint8Array.from with a function.
  const wasmText = atob(GRIMSPIRE_CORE_WASM);
  const wasmBinary = new Uint8Array(wasmText.length);
  for (let at = 0; at < wasmText.length; ++at) wasmBinary[at] = wasmText.charCodeAt(at);
  const coreReady = createGrimspireCore({wasmBinary}).then(grimspireBridge);

  let core = null;
  let saveName = '';
  let shownSaveName = '';  // as the page shows it
  let typed = new Uint8Array(0);  // every line sent since the session started, newlines included
  let shownSize = 0;  // how much of the session's output the panel holds
  let newest = null;  // the newest screen, whose keys are buttons
  let dump = null;  // the JSON dump's bytes, for saving
  let opening = 0;  // the latest file chosen; an older one still being read is dropped

  // The program writes bytes; each is shown as the character of the same value, as the JSON
  // dump does with names, so that the panel's text is the output byte for byte.
  const bytesAsText = (bytes) => {
    let text = '';
    for (let at = 0; at < bytes.length; at += 8192) {
      text += String.fromCharCode.apply(null, bytes.subarray(at, at + 8192));
    }
    return text;
  };

  // A menu line's key: a digit or capital at the start of a line, or after two spaces in a
  // second column, then a dot, a space and the entry.
  const KEY = /(^|  )([0-9A-Z])\. (?=\S)/g;

  // The newest screen's text, its keys as buttons that send them; the text is unchanged.
  function screenNodes(text, clickable) {
    if (!clickable) return [text];
    const nodes = [];
    let plain = '';
    for (const row of text.split(/(?<=\n)/)) {
      const body = row.endsWith('\n') ? row.slice(0, -1) : row;
      const starts = [];
      for (const match of body.matchAll(KEY)) starts.push(match.index + match[1].length);
      if (starts.length === 0) {
        plain += row;
        continue;
      }
      plain += body.slice(0, starts[0]);
      starts.forEach((start, i) => {
        const next = i + 1 < starts.length ? starts[i + 1] : body.length;
        const entry = body.slice(start, next).replace(/ +$/, '');
        if (plain) nodes.push(plain);
        nodes.push(keyButton(entry));
        plain = body.slice(start + entry.length, next);
      });
      plain += row.slice(body.length);
    }
    if (plain) nodes.push(plain);
    return nodes;
  }

  function keyButton(entry) {
    const button = document.createElement('button');
    button.type = 'button';
    button.className = 'key';
    button.textContent = entry;
    button.addEventListener('click', (event) => {
      sendLine(entry[0]);
      // Keyboard users go on typing; a pointer leaves the focus where it was.
      if (event.detail === 0 && !line.disabled) line.focus();
    });
    return button;
  }

  function clearPanel() {
    panel.replaceChildren();
    newest = null;
    shownSize = 0;
  }

  // Runs the session from the start on every line sent so far and adds to the panel what it
  // shows beyond what the panel holds: the same session on more lines shows the same first.
  function runSession() {
    const run = core.runSession(typed);
    const end = run.waited ? run.shownSize : run.outputSize;
    // Each screen is a block of its own, so that a new one is laid out without the ones before.
    if (newest) newest.replaceChildren(newest.textContent);
    newest = document.createElement('span');
    newest.className = 'screen';
    newest.append(...screenNodes(bytesAsText(core.output(shownSize, end)), run.waited));
    panel.append(newest);
    shownSize = end;
    panel.scrollTop = panel.scrollHeight;
    setLineEnabled(run.waited);
    sessionEnd.hidden = run.waited;
    if (!run.waited) {
      // What the program says on standard error, a terminal would show under its output.
      const error = new TextDecoder().decode(core.error()).trimEnd();
      sessionEndText.textContent = `The session has ended (exit status ${run.status}).` +
        (error ? ` ${error}` : '');
      restart.focus();
    }
  }

  function setLineEnabled(enabled) {
    line.disabled = !enabled;
    send.disabled = !enabled;
  }

  // Sends `text` as the next line, or says why it does not and leaves the session as it was.
  // A string's UTF-8 is never shorter than the string, so a long one is refused unencoded.
  function sendLine(text) {
    if (!core || line.disabled) return;
    const bytes = text.length > LINE_LIMIT ? null : encoder.encode(text + '\n');
    if (!bytes || bytes.length - 1 > LINE_LIMIT) {
      lineStatus.textContent = 'That line was not sent: a line holds at most ' +
        `${LINE_LIMIT / 1024} KiB. The session goes on as it was.`;
      return;
    }
    if (typed.length + bytes.length > SESSION_LIMIT) {
      lineStatus.textContent = 'That line was not sent: the lines of one session hold at most ' +
        `${SESSION_LIMIT / 1024 / 1024} MiB in all. The session goes on as it was.`;
      return;
    }
    const before = typed;
    const longer = new Uint8Array(typed.length + bytes.length);
    longer.set(typed);
    longer.set(bytes, typed.length);
    typed = longer;
    try {
      runSession();
    } catch (failure) {
      typed = before;
      lineStatus.textContent = `That line was not sent: ${failure.message ?? failure}. The ` +
        'session goes on as it was.';
      return;
    }
    lineStatus.textContent = '';
  }

  function startSession() {
    typed = new Uint8Array(0);
    lineStatus.textContent = '';
    clearPanel();
    runSession();
    if (!line.disabled) line.focus();
  }

  // Reads no more of the file than the core reads of a save, so that a file of any size opens
  // in the same time and memory and the session is the one the program has on the whole file.
  // Its name is shown as the program's standard error quotes it.
  async function openFile(file) {
    const ticket = ++opening;
    try {
      core = await coreReady;
    } catch {
      return;  // the page already says that the inspector could not start
    }
    const name = core.safeText(file.name);
    fileStatus.textContent = `Reading ${name}…`;
    let bytes;
    try {
      bytes = new Uint8Array(await file.slice(0, core.saveFileSize).arrayBuffer());
      if (ticket !== opening) return;
      core.setSave(bytes, file.name);
    } catch (failure) {
      if (ticket === opening) fileStatus.textContent = `Could not read ${name}: ${failure}`;
      return;
    }
    saveName = file.name;
    shownSaveName = name;
    fileStatus.textContent = bytes.length === file.size
      ? `${name}: ${file.size} bytes, read in this browser.`
      : `${name}: ${file.size} bytes, of which the first ${bytes.length}, all that a save ` +
        'holds, were read in this browser.';
    startSession();
    showOverview();
  }

  // --- The overview, drawn from the JSON dump.

  const element = (tag, text, className) => {
    const made = document.createElement(tag);
    if (text !== undefined) made.textContent = text;
    if (className) made.className = className;
    return made;
  };
  // Names shown as the screens show them, a control character as '?': the dump's names are of
  // characters up to U+00FF, on which the core's rule for text from outside is the screens'.
  const shownName = (name) => core.safeText(name);
  const STATS = ['STR', 'DEF', 'INT', 'LCK'];
  const STAT_SOURCES = [['base', 'Base'], ['equip', 'Equip'], ['dss', 'DSS'], ['unknown', '????']];
  const EQUIPMENT = [['action_card', 'Action card'], ['attribute_card', 'Attribute card'],
    ['armor', 'Armor'], ['arm_1', 'Arm 1'], ['arm_2', 'Arm 2']];

  function table(caption, headings, rows) {
    const made = element('table');
    made.append(element('caption', caption));
    const head = made.createTHead().insertRow();
    for (const heading of headings) {
      const cell = element('th', heading);
      cell.scope = 'col';
      head.append(cell);
    }
    const body = made.createTBody();
    for (const cells of rows) {
      const row = body.insertRow();
      for (const cell of cells) {
        row.append(typeof cell === 'number' ? element('td', String(cell), 'number')
          : element('td', cell));
      }
    }
    const wrapper = element('div', undefined, 'scroll');
    wrapper.append(made);
    return wrapper;
  }

  function list(heading, names) {
    const section = element('section');
    section.append(element('h4', heading));
    if (names.length === 0) {
      section.append(element('p', 'None'));
    } else {
      const items = element('ul');
      for (const name of names) items.append(element('li', name));
      section.append(items);
    }
    return section;
  }

  function showOverview() {
    const run = core.runJsonDump();
    fileRows.replaceChildren();
    fileDetails.replaceChildren();
    if (run.status !== 0) {
      dump = null;
      overview.hidden = true;
      overviewStatus.textContent = `No overview: ${new TextDecoder().decode(core.error())
        .trimEnd()}`;
      return;
    }
    dump = core.output();
    const slots = JSON.parse(new TextDecoder().decode(dump)).slots;
    overviewStatus.textContent =
      `${shownSaveName}: ${slots.filter((s) => s.in_use).length} of 8 files in use.`;
    overview.hidden = false;
    const buttons = [];
    for (const slot of slots) {
      const row = fileRows.insertRow();
      if (!slot.in_use) {
        row.append(element('td', String(slot.file)), element('td', 'no file'), element('td'),
          element('td'), element('td'));
        continue;
      }
      const choose = element('button', `File ${slot.file}`);
      choose.type = 'button';
      choose.setAttribute('aria-pressed', 'false');
      choose.addEventListener('click', () => {
        for (const other of buttons) other.setAttribute('aria-pressed', String(other === choose));
        showDetails(slot);
      });
      buttons.push(choose);
      const fileCell = element('td');
      fileCell.append(choose);
      const matches = slot.checksum.matches;
      row.append(fileCell, element('td', shownName(slot.name)),
        element('td', String(slot.level), 'number'), element('td', slot.play_time.text),
        element('td', matches ? 'matches' : 'does not match', matches ? '' : 'mismatch'));
    }
    if (buttons.length > 0) {
      buttons[0].setAttribute('aria-pressed', 'true');
      showDetails(slots.find((slot) => slot.in_use));
    }
  }

  function showDetails(slot) {
    const {checksum} = slot;
    fileDetails.replaceChildren(
      element('h3', `File ${slot.file}: ${shownName(slot.name)}`),
      table('Status', ['Play time', 'Level', 'Experience', 'HP', 'MP', 'Hearts', 'Subweapon'],
        [[slot.play_time.text, slot.level, slot.experience, slot.hp, slot.mp,
          `${slot.hearts}/${slot.max_hearts}`, slot.subweapon]]),
      table('Stats', ['', ...STATS],
        STAT_SOURCES.map(([key, label]) => [label, ...STATS.map((s) => slot.stats[key][s])])),
      table('Equipment', ['', 'Name'],
        EQUIPMENT.map(([key, label]) => [label, slot.equipment[key].name])),
      list('DSS cards owned', slot.dss_cards),
      slot.items.length === 0 ? list('Inventory', [])
        : table('Inventory', ['Item', 'Class', 'Count'],
          slot.items.map((item) => [item.name, item.class, item.count])),
      list('Relics', slot.relics),
      element('p', `Checksum: stored ${checksum.stored}, calculated ${checksum.calculated}: ` +
        (checksum.matches ? 'matches.' : 'does not match.')));
  }

  // Saved from memory: the dump never leaves the browser but as the file the user keeps.
  download.addEventListener('click', () => {
    if (!dump) return;
    const link = element('a');
    link.href = URL.createObjectURL(new Blob([dump], {type: 'application/json'}));
    link.download = (saveName.replace(/\.[^.]*$/, '') || 'save') + '.json';
    document.body.append(link);
    link.click();
    link.remove();
    setTimeout(() => URL.revokeObjectURL(link.href), 10000);
  });

  // --- Input.

  fileInput.addEventListener('change', () => {
    if (fileInput.files.length > 0) openFile(fileInput.files[0]);
  });
  // Text that would make the line longer than any line that may be sent is not put in (a paste
  // above all): a box holding megabytes takes the browser seconds to lay out. A string's UTF-8
  // is never shorter than the string; sendLine holds the line to its exact UTF-8 length.
  line.addEventListener('beforeinput', (event) => {
    if (!event.inputType.startsWith('insert')) return;  // a deletion only ever shortens it
    const added = event.data ?? event.dataTransfer?.getData('text/plain') ?? '';
    const kept = line.value.length - (line.selectionEnd - line.selectionStart);
    if (kept + added.length > LINE_LIMIT) {
      event.preventDefault();
      lineStatus.textContent = 'That text was not put in the line: a line holds at most ' +
        `${LINE_LIMIT / 1024} KiB.`;
    }
  });
  line.addEventListener('keydown', (event) => {
    if (event.key !== 'Enter' || event.isComposing) return;
    event.preventDefault();
    const text = line.value;
    line.value = '';
    sendLine(text);
  });
  send.addEventListener('click', () => {
    const text = line.value;
    line.value = '';
    sendLine(text);
    if (!line.disabled) line.focus();
  });
  restart.addEventListener('click', () => {
    if (core) startSession();
  });

  // A file dropped anywhere on the page opens as the chooser's would.
  let dragDepth = 0;
  document.addEventListener('dragenter', (event) => {
    event.preventDefault();
    dragDepth += 1;
    document.body.classList.add('dragging');
  });
  document.addEventListener('dragleave', () => {
    dragDepth = Math.max(0, dragDepth - 1);
    if (dragDepth === 0) document.body.classList.remove('dragging');
  });
  document.addEventListener('dragover', (event) => {
    event.preventDefault();
    event.dataTransfer.dropEffect = 'copy';
  });
  document.addEventListener('drop', (event) => {
    event.preventDefault();
    dragDepth = 0;
    document.body.classList.remove('dragging');
    const files = event.dataTransfer.files;
    if (files.length > 0) openFile(files[0]);
  });

  coreReady.catch((failure) => {
    fileStatus.textContent = `The inspector could not start in this browser: ${failure}`;
  });
})();
