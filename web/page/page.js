// The page: reads the chosen save file, hands its bytes and the sent lines to the core, and shows
// what the core writes. The screens are the core's own; this script only moves bytes, echoes
// what was sent, offers the keys of the newest screen, draws the overview from the JSON dump and
// the core's details, and what changed from the save to another from the core's comparison.
// Nothing from a save file is ever parsed as markup: every text goes in through textContent.
'use strict';

(() => {
  const byId = (id) => document.getElementById(id);
  const fileInput = byId('save-file');
  const demoButton = byId('demo');
  const fileStatus = byId('file-status');
  const panel = byId('panel');
  const controls = byId('controls');
  const keys = byId('keys');
  const line = byId('line');
  const send = byId('send');
  const lineStatus = byId('line-status');
  const sessionEnd = byId('session-end');
  const sessionEndText = byId('session-end-text');
  const programSaid = byId('program-said');
  const restart = byId('restart');
  const openAnother = byId('open-another');
  const overviewHeading = byId('overview-heading');
  const overviewStatus = byId('overview-status');
  const overview = byId('overview');
  const fileList = byId('files');
  const fileDetails = byId('file-details');
  const download = byId('download');
  const compareInput = byId('compare-file');
  const compareHint = byId('compare-hint');
  const comparisonSection = byId('comparison');
  const comparisonStatus = byId('comparison-status');
  const comparisonResult = byId('comparison-result');
  const encoder = new TextEncoder();
  // The program writes UTF-8 (a name's characters 0xA0 and up as two bytes each); the panel
  // shows it as a terminal that reads UTF-8 does.
  const decoder = new TextDecoder();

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
  let saveName = '';  // as chosen, for the downloaded file's name
  let shownSaveName = '';  // as the page shows it
  let saveSize = 0;  // the whole file's, of which the core got at most a save's
  let typed = new Uint8Array(0);  // every line sent since the session started, newlines included
  let shownSize = 0;  // how much of the session's output the panel holds
  let newest = null;  // the newest screen, whose keys are buttons
  let exitChosen = false;  // whether the session ended by Exit, not by a file it could not read
  let dump = null;  // the JSON dump's bytes, for saving
  let opening = 0;  // the latest file chosen; an older one still being read is dropped
  // The latest comparison chosen; one still being read when another is chosen is dropped.
  let comparing = 0;

  // A finger has no keyboard to spare: on a touch screen the line box is not focused for it,
  // which would cover half the screen with a keyboard nobody asked for.
  const coarsePointer = window.matchMedia('(pointer: coarse)');
  const focusLine = () => {
    if (!line.disabled && !coarsePointer.matches) line.focus({preventScroll: true});
  };

  const element = (tag, text, className) => {
    const made = document.createElement(tag);
    if (text !== undefined) made.textContent = text;
    if (className) made.className = className;
    return made;
  };
  // A number with its thousands apart, as 7,824; by hand, since the first number formatted
  // through Intl takes the browser longer than the whole first screen.
  const count = (value) => String(value).replace(/\B(?=(\d{3})+$)/g, ',');

  // --- The screens.

  // A menu line's key: a digit or capital at the start of a line, then a dot, a space and the
  // entry. A second column's keys follow two spaces or more, at the same place on every keyed
  // line, so that a name which looks like a key is not taken for one.
  const FIRST_KEY = /^([0-9A-Z])\. (?=\S)/;
  const LATER_KEY = / {2}([0-9A-Z])\. (?=\S)/g;

  // Where the entries of each line start, as offsets in it.
  function keyStarts(rows) {
    const keyed = rows.map((row) => FIRST_KEY.test(row));
    const keyedCount = keyed.filter(Boolean).length;
    const later = rows.map((row, i) => (keyed[i]
      ? [...row.matchAll(LATER_KEY)].map((match) => match.index + 2) : []));
    const rowsAt = new Map();
    for (const columns of later) {
      for (const column of columns) rowsAt.set(column, (rowsAt.get(column) ?? 0) + 1);
    }
    return rows.map((row, i) => (keyed[i] ? [0, ...later[i].filter((column) =>
      keyedCount > 1 && rowsAt.get(column) === keyedCount)] : []));
  }

  // The newest screen's words: its entries (key and text, in order), and what an empty line
  // does there: returns from a page that any line leaves, or goes back from a menu that says so.
  function readScreen(text) {
    const rows = text.split('\n');
    const prompt = rows.filter((row) => row.trim() !== '').at(-1) ?? '';
    if (prompt === 'Press enter to return.') {
      return {rows, starts: rows.map(() => []), empty: 'Return'};
    }
    const starts = keyStarts(rows);
    return {rows, starts, empty: / or press enter to return\.$/.test(prompt) ? 'Back' : null};
  }

  // The entry that starts at `start` of `row`: up to the next entry or the end, less the spaces.
  const entryAt = (row, starts, i) => row.slice(starts[i], starts[i + 1] ?? row.length)
    .replace(/ +$/, '');

  // The newest screen's text, its entries as buttons that send their keys; the text is unchanged.
  function screenNodes(screen) {
    const nodes = [];
    let plain = '';
    screen.rows.forEach((row, r) => {
      const starts = screen.starts[r];
      let at = 0;
      starts.forEach((start, i) => {
        const entry = entryAt(row, starts, i);
        plain += row.slice(at, start);
        if (plain) nodes.push(plain);
        plain = '';
        nodes.push(keyButton(entry));
        at = start + entry.length;
      });
      plain += row.slice(at) + (r + 1 < screen.rows.length ? '\n' : '');
    });
    if (plain) nodes.push(plain);
    return nodes;
  }

  const sendKey = (text) => (event) => {
    sendLine(text);
    // Keyboard users go on typing; a finger or a pointer leaves the focus alone.
    if (event.detail === 0) focusLine();
  };

  function keyButton(entry) {
    const button = element('button', entry, 'key');
    button.type = 'button';
    button.addEventListener('click', sendKey(entry[0]));
    return button;
  }

  // The key pad: a button for each key the newest screen takes, and one for the empty line.
  function padKey(text, label, sent, className = 'pad-key') {
    const button = element('button', text, className);
    button.type = 'button';
    button.title = label;
    if (label.startsWith(text)) button.setAttribute('aria-label', label);
    button.addEventListener('click', sendKey(sent));
    return button;
  }

  function showKeys(screen) {
    keys.replaceChildren();
    if (!screen) return;
    // Column by column, as the screen is read: the second column's keys follow the first's.
    const entries = [];
    screen.rows.forEach((row, r) => screen.starts[r].forEach((start, i) =>
      entries.push({column: i, row: r, entry: entryAt(row, screen.starts[r], i)})));
    entries.sort((a, b) => a.column - b.column || a.row - b.row);
    const seen = new Set();
    for (const {entry} of entries) {
      if (seen.has(entry[0])) continue;
      seen.add(entry[0]);
      // The entry as the screen shows it, its padding closed up, says what the key does.
      keys.append(padKey(entry[0], entry.replace(/ {2,}/g, ' '), entry[0]));
    }
    if (screen.empty) {
      keys.append(padKey(screen.empty, screen.empty === 'Return' ? 'An empty line: return'
        : 'An empty line: go back', '', 'pad-key wide'));
    }
  }

  function clearPanel() {
    panel.replaceChildren();
    newest = null;
    shownSize = 0;
  }

  // The line just sent, echoed after the prompt as a terminal does: one element, its line break
  // included, so that the panel's text without the echoes is the program's output.
  function echo(text) {
    const sent = element('span', text + '\n', text === '' ? 'empty' : undefined);
    sent.setAttribute('data-sent', '');
    return sent;
  }

  // Runs the session from the start on every line sent so far and adds to the panel what it
  // shows beyond what the panel holds: the same session on more lines shows the same first.
  // `sent` is the line that was just added, echoed before the new screen.
  function runSession(sent) {
    const run = core.runSession(typed);
    const end = run.waited ? run.shownSize : run.outputSize;
    // Each screen is a block of its own, so that a new one is laid out without the ones before.
    if (newest) newest.replaceChildren(newest.textContent);
    if (sent !== undefined) panel.append(echo(sent));
    const screen = readScreen(decoder.decode(core.output(shownSize, end)));
    if (!run.waited) {
      screen.starts = screen.starts.map(() => []);
      screen.empty = null;
    }
    newest = element('span', undefined, 'screen');
    newest.append(...screenNodes(screen));
    panel.append(newest);
    shownSize = end;
    showKeys(run.waited ? screen : null);
    line.disabled = !run.waited;
    send.disabled = !run.waited;
    restart.disabled = false;
    sessionEnd.hidden = run.waited;
    exitChosen = !run.waited && run.status === 0;
    if (!run.waited) {
      sessionEndText.textContent = exitChosen
        ? 'The session has ended: you chose Exit. Start again for the main menu.'
        : 'The session has ended: the inspector could not read this file as a save.';
      // What the program says on standard error, a terminal would show under its output.
      const said = decoder.decode(core.error()).trimEnd();
      programSaid.textContent = said ? `The inspector said: ${said}` : '';
    }
  }

  // Which sides the panel scrolls past, for a shadow there: on a narrow screen it scrolls
  // sideways, which nothing else would show.
  function markOverflow() {
    const more = [];
    if (panel.scrollLeft > 0) more.push('left');
    if (panel.scrollLeft + panel.clientWidth < panel.scrollWidth - 1) more.push('right');
    const sides = more.join(' ');
    if (panel.getAttribute('data-more') !== sides) panel.setAttribute('data-more', sides);
  }

  // The newest screen, its keys and the line box in the window: the whole screen when it fits
  // with them, else its end.
  function bringIntoView() {
    const margin = 8;
    const height = document.documentElement.clientHeight;
    const top = newest.getBoundingClientRect().top;
    const bottom = controls.getBoundingClientRect().bottom;
    let by = 0;
    if (bottom - top + 2 * margin > height || bottom > height - margin) {
      by = bottom - (height - margin);
    } else if (top < margin) {
      by = top - margin;
    }
    if (by !== 0) window.scrollBy({top: by, behavior: 'instant'});
    markOverflow();
  }

  // Sends `text` as the next line, or says why it does not and leaves the session as it was.
  // A string's UTF-8 is never shorter than the string, so a long one is refused unencoded.
  function sendLine(text, {scroll = true} = {}) {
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
      runSession(text);
    } catch (failure) {
      typed = before;
      lineStatus.textContent = `That line was not sent: ${failure.message ?? failure}. The ` +
        'session goes on as it was.';
      return;
    }
    lineStatus.textContent = '';
    if (line.disabled) endFocus().focus({preventScroll: true});
    if (scroll) bringIntoView();
  }

  // Where the keyboard goes when a session has ended: to start again after Exit, to another
  // save after a file that could not be read.
  const endFocus = () => (exitChosen ? restart : openAnother);

  // A new session, on `lines` sent one after another as if typed.
  function startSession(lines = []) {
    typed = new Uint8Array(0);
    lineStatus.textContent = '';
    clearPanel();
    runSession();
    for (const sent of lines) sendLine(sent, {scroll: false});
    if (line.disabled) endFocus().focus({preventScroll: true});
    else focusLine();
  }

  // Hands a save's first bytes to the core and opens it: `size` is the whole file's.
  function openSave(bytes, name, size, described) {
    core.setSave(bytes, name);
    saveName = name;
    shownSaveName = core.safeText(name);
    saveSize = size;
    fileStatus.textContent = described(shownSaveName);
    clearComparison();
    compareInput.disabled = false;
    compareHint.textContent = `What changed from ${shownSaveName} to the save you choose here: ` +
      'each field, then every other byte.';
    overview.hidden = true;
    overviewStatus.textContent = 'Reading the eight files…';
    startSession();
    // The first screen is drawn first; the overview, which takes longer to lay out, after it.
    const ticket = opening;
    const later = () => {
      if (ticket !== opening) return;  // another file has been opened since
      showOverview();
      markOverflow();
      // The files in view, on a window too short to show them under the chooser.
      const files = overview.hidden ? overviewStatus : fileList;
      bringUp(overviewHeading, files);
    };
    if (document.hidden) setTimeout(later);
    else requestAnimationFrame(() => setTimeout(later));
  }

  // The part of a chosen file that a save holds: all that the core reads of it.
  const saveBytesOf = async (file) =>
    new Uint8Array(await file.slice(0, core.saveFileSize).arrayBuffer());

  // Scrolls `heading` to the top when `shown`, what it heads, starts low in a short window.
  function bringUp(heading, shown) {
    if (shown.getBoundingClientRect().top > window.innerHeight * 0.75) {
      heading.scrollIntoView({block: 'start', behavior: 'instant'});
    }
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
    try {
      const bytes = await saveBytesOf(file);
      if (ticket !== opening) return;
      openSave(bytes, file.name, file.size, (shown) => (bytes.length === file.size
        ? `${shown}: ${count(file.size)} bytes, read in this browser.`
        : `${shown}: ${count(file.size)} bytes, of which the first ${count(bytes.length)}, ` +
          'all that a save holds, were read in this browser.'));
    } catch (failure) {
      if (ticket === opening) fileStatus.textContent = `Could not read ${name}: ${failure}`;
    }
  }

  async function openDemo() {
    const ticket = ++opening;
    try {
      core = await coreReady;
    } catch {
      return;
    }
    if (ticket !== opening) return;
    try {
      const bytes = core.demoSave();
      openSave(bytes, 'demo.sav', bytes.length, () => 'The demo save: three files in use, ' +
        'made up and written by the inspector itself. Open your own save file above to see it.');
    } catch (failure) {
      fileStatus.textContent = `Could not make the demo save: ${failure}`;
    }
  }

  // --- The comparison with another save, drawn from the JSON that --diff --json writes.

  // A comparison of a save that is no longer open, or that is still being read, is not shown.
  function clearComparison() {
    ++comparing;
    compareInput.value = '';
    comparisonSection.hidden = true;
    comparisonStatus.replaceChildren();
    comparisonResult.replaceChildren();
  }

  // Reads the file as openFile does and compares the open save with it. The open save stays as
  // it was whatever happens to this one.
  async function compareWith(file) {
    if (!core) return;
    const ticket = ++comparing;
    const name = core.safeText(file.name);
    comparisonResult.replaceChildren();
    comparisonStatus.textContent = `Reading ${name}…`;
    comparisonSection.hidden = false;
    let run;
    try {
      const bytes = await saveBytesOf(file);
      if (ticket !== comparing) return;
      run = core.runComparison(bytes, file.name);
    } catch (failure) {
      if (ticket === comparing) {
        comparisonStatus.textContent = `Could not read ${name}: ${failure.message ?? failure}`;
      }
      return;
    }
    showComparison(run.status, name);
    bringUp(comparisonSection, comparisonSection);
  }

  const ARROW = ' → ';
  const hexBytes = (hex) => hex.match(/../g).join(' ');

  // A changed field's value as the JSON holds it: a name, a number, a play time or something
  // worn; a side not in use has no name.
  function valueText(value) {
    if (value === null) return 'no file';
    if (typeof value === 'boolean') return value ? 'in use' : 'not in use';
    if (typeof value === 'string') return shownName(value);
    if (typeof value === 'number') return String(value);
    return 'text' in value ? value.text : value.name;
  }

  // Old and new; a checksum's stored and calculated bytes each from old to new, then whether they
  // match, on each side when that changed.
  function valuesText(change) {
    if (change.field !== 'checksum') return valueText(change.old) + ARROW + valueText(change.new);
    const {old: before, new: after} = change;
    const matches = (checksum) => (checksum.matches ? 'matches' : 'does not match');
    return `stored ${before.stored}${ARROW}${after.stored}, calculated ${before.calculated}` +
      `${ARROW}${after.calculated}, ${matches(before)}` +
      (before.matches === after.matches ? '' : ARROW + matches(after));
  }

  // A change: the field by its key in the JSON, then old and new, or what was gained, lost or
  // changed in a list.
  function changeEntry(change) {
    const made = element('li');
    made.append(element('code', change.field, 'field'), ':');
    if ('old' in change) {
      made.append(' ', element('span', valuesText(change), 'values'));
    }
    const listed = [];
    if (change.gained?.length) listed.push(`gained: ${change.gained.join(', ')}`);
    if (change.lost?.length) listed.push(`lost: ${change.lost.join(', ')}`);
    for (const item of change.changed ?? []) {
      listed.push(`${item.name}: ${item.old}${ARROW}${item.new}`);
    }
    if (listed.length > 0) {
      const list = element('ul');
      list.append(...listed.map((text) => element('li', text)));
      made.append(list);
    }
    return made;
  }

  // Bytes in a table of their own box, which scrolls sideways rather than the page: a row for
  // each run, its first cell its offset (the row's heading), each side's bytes in hexadecimal.
  // `groups` heads the columns in groups of [label, columns], above `columns`.
  function byteTable(caption, groups, columns, rows) {
    const table = element('table', undefined, 'bytes');
    table.append(element('caption', caption));
    const head = table.createTHead();
    const top = head.insertRow();
    for (const [label, span] of groups) {
      const cell = element('th', label);
      cell.scope = 'colgroup';
      cell.colSpan = span;
      top.append(cell);
    }
    const labels = head.insertRow();
    for (const label of columns) {
      const cell = element('th', label);
      cell.scope = 'col';
      labels.append(cell);
    }
    const body = table.createTBody();
    for (const {offsets, old, new: now} of rows) {
      const row = body.insertRow();
      const first = element('th', String(offsets[0]), 'number');
      first.scope = 'row';
      row.append(first, ...offsets.slice(1).map((offset) => element('td', String(offset),
        'number')));
      for (const hex of [old, now]) {
        const cell = element('td', undefined, 'hex');
        cell.append(element('span', hexBytes(hex)));
        row.append(cell);
      }
    }
    const box = element('div', undefined, 'bytes-box');
    box.append(table);
    return box;
  }

  const counted = (n, what) => `${n} ${what}${n === 1 ? '' : 's'}`;

  function showComparison(status, newName) {
    comparisonResult.replaceChildren();
    if (status === 2) {
      // What the program's standard error says of each save that cannot be loaded.
      const lines = decoder.decode(core.error()).split('\n').filter((said) => said !== '');
      comparisonStatus.replaceChildren(`${shownSaveName} and ${newName} cannot be compared:`,
        ...lines.map((said) => element('span', core.safeText(said), 'program-line')));
      return;
    }
    const comparison = JSON.parse(decoder.decode(core.output()));
    if (comparison.same) {
      comparisonStatus.textContent = `Nothing differs: ${newName} holds the same save as ` +
        `${shownSaveName}.`;
      return;
    }
    const header = comparison.header.length > 0;
    comparisonStatus.textContent = `From ${shownSaveName} to ${newName}, ` +
      (comparison.files.length > 0 ? counted(comparison.files.length, 'file') +
        (header ? ' and the header' : '') : 'the header') + ' changed.';
    const BYTES = [['Bytes', 2]];
    for (const pair of comparison.files) {
      const title = pair.old_file === pair.new_file ? `File ${pair.old_file}`
        : `File ${pair.old_file}${ARROW}file ${pair.new_file}`;
      const section = element('section', undefined, 'compared-file');
      section.append(element('h3', title));
      if (pair.changes.length > 0) {
        const list = element('ul', undefined, 'changes');
        list.append(...pair.changes.map(changeEntry));
        section.append(part('Fields', list));
      } else {
        section.append(element('p', 'No field changed.'));
      }
      if (pair.bytes.length > 0) {
        section.append(part(null, byteTable('Other bytes', [['Offset', 3], ...BYTES],
          ['Slot', 'Old file', 'New file', 'Old', 'New'], pair.bytes.map((run) => ({
            offsets: [run.slot_offset, run.old_offset, run.new_offset], old: run.old,
            new: run.new})))));
      }
      comparisonResult.append(section);
    }
    if (header) {
      const section = element('section', undefined, 'compared-file');
      section.append(element('h3', 'Header'), part(null, byteTable('Header bytes',
        [['Offset', 1], ...BYTES], ['File', 'Old', 'New'], comparison.header.map((run) => ({
          offsets: [run.offset], old: run.old, new: run.new})))));
      comparisonResult.append(section);
    }
  }

  // --- The overview, drawn from the JSON dump and the core's details of each file.

  // Names shown as the screens show them, a control character as '?': the dump's names are of
  // characters up to U+00FF, on which the core's rule for text from outside is the screens'.
  const shownName = (name) => core.safeText(name);
  const STATS = ['STR', 'DEF', 'INT', 'LCK'];
  const STAT_SOURCES = [['base', 'Base'], ['equip', 'Equip'], ['dss', 'DSS'], ['unknown', '????']];
  const EQUIPMENT = [['action_card', 'Action card'], ['attribute_card', 'Attribute card'],
    ['armor', 'Armor'], ['arm_1', 'Arm 1'], ['arm_2', 'Arm 2']];
  const signed = (value) => (value < 0 ? String(value) : `+${value}`);
  // An item's bonuses, as its page lists them.
  const bonuses = (item) => `${STATS.map((stat) => `${stat} ${signed(item[stat])}`).join(', ')}, ` +
    `rarity ${item.rarity}`;

  // Label and value pairs, as a list that wraps to the window.
  function facts(pairs, className = 'facts') {
    const list = element('dl', undefined, className);
    for (const [label, value] of pairs) {
      const pair = element('div');
      pair.append(element('dt', label), element('dd', String(value)));
      list.append(pair);
    }
    return list;
  }

  // A card's, an item's or a relic's name with what the catalogue says of it.
  function entry(name, description, extra) {
    const made = element('li');
    made.append(element('span', name, 'entry-name'));
    if (extra) made.append(' ', element('span', extra, 'entry-extra'));
    made.append(element('span', description, 'description'));
    return made;
  }

  // A part of a file's details under its heading; a table's caption is its heading.
  function part(heading, content) {
    const section = element('section', undefined, 'part');
    if (heading) section.append(element('h4', heading));
    section.append(content);
    return section;
  }

  function entries(items) {
    if (items.length === 0) return element('p', 'None');
    const list = element('ul', undefined, 'entries');
    list.append(...items);
    return list;
  }

  function showOverview() {
    fileList.replaceChildren();
    fileDetails.replaceChildren();
    const run = core.runJsonDump();
    if (run.status !== 0) {
      dump = null;
      overview.hidden = true;
      overviewStatus.textContent = saveSize < core.saveFileSize
        ? `This file is too short to be a save: it is ${count(saveSize)} bytes long, and a ` +
          `save file is ${count(core.saveFileSize)} bytes. Is it the right file?`
        : `No overview: ${decoder.decode(core.error()).trimEnd()}`;
      return;
    }
    dump = core.output();
    const slots = JSON.parse(decoder.decode(dump)).slots;
    const details = core.runDetails().slots;
    const inUse = slots.filter((slot) => slot.in_use);
    overviewStatus.textContent = inUse.length === 0
      ? 'No file in this save is in use: is it the right file?'
      : `${shownSaveName}: ${inUse.length} of 8 files in use. Choose one for its details.`;
    overview.hidden = false;
    const choosers = [];
    for (const slot of slots) {
      const item = element('li', undefined, slot.in_use ? 'file' : 'file empty');
      fileList.append(item);
      if (!slot.in_use) {
        item.append(element('span', `File ${slot.file}`, 'file-number'), ' ',
          element('span', 'no file', 'file-none'));
        continue;
      }
      const choose = element('button', `File ${slot.file}: ${shownName(slot.name)}`, 'file-choose');
      choose.type = 'button';
      choose.setAttribute('aria-pressed', 'false');
      choose.addEventListener('click', () => {
        for (const other of choosers) other.setAttribute('aria-pressed', String(other === choose));
        showDetails(slot, details[slot.file - 1]);
        fileDetails.scrollIntoView({block: 'nearest', behavior: 'instant'});
      });
      choosers.push(choose);
      const matches = slot.checksum.matches;
      const open = element('button', 'Open in the screens', 'file-open');
      open.type = 'button';
      open.setAttribute('aria-label', `Open file ${slot.file} in the screens`);
      open.addEventListener('click', () => {
        startSession(['1', String(slot.file)]);
        bringIntoView();
      });
      const checksum = facts([['Level', slot.level], ['Play time', slot.play_time.text],
        ['Checksum', matches ? 'matches' : 'does not match']]);
      if (!matches) checksum.lastChild.classList.add('mismatch');
      item.append(choose, checksum, open);
    }
    if (choosers.length > 0) {
      choosers[0].setAttribute('aria-pressed', 'true');
      showDetails(inUse[0], details[inUse[0].file - 1]);
    }
  }

  function showDetails(slot, detail) {
    const {checksum} = slot;
    const stats = element('table', undefined, 'stats');
    stats.append(element('caption', 'Stats'));
    const head = stats.createTHead().insertRow();
    for (const heading of ['Source', ...STATS]) {
      const cell = element('th', heading);
      cell.scope = 'col';
      head.append(cell);
    }
    const body = stats.createTBody();
    for (const [key, label] of STAT_SOURCES) {
      const row = body.insertRow();
      const source = element('th', label);
      source.scope = 'row';
      row.append(source, ...STATS.map((stat) =>
        element('td', String(slot.stats[key][stat]), 'number')));
    }
    const equipment = element('dl', undefined, 'equipment');
    for (const [key, label] of EQUIPMENT) {
      const worn = detail.equipment[key];
      const pair = element('div');
      const value = element('dd');
      value.append(element('span', slot.equipment[key].name, 'entry-name'),
        element('span', worn.description, 'description'));
      if ('rarity' in worn) value.append(element('span', bonuses(worn), 'bonuses'));
      pair.append(element('dt', label), value);
      equipment.append(pair);
    }
    const items = slot.items.map((item, i) => {
      const made = entry(item.name, detail.items[i].description,
        `× ${item.count}, ${item.class}`);
      made.append(element('span', bonuses(detail.items[i]), 'bonuses'));
      return made;
    });
    fileDetails.replaceChildren(
      element('h3', `File ${slot.file}: ${shownName(slot.name)}`),
      part('Status', facts([['Play time', slot.play_time.text], ['Level', slot.level],
        ['Experience', slot.experience], ['HP', slot.hp], ['MP', slot.mp],
        ['Hearts', `${slot.hearts}/${slot.max_hearts}`], ['Subweapon', slot.subweapon]])),
      part(null, stats),
      part('Equipment', equipment),
      part(`DSS cards (${slot.dss_cards.length} of 20)`, entries(slot.dss_cards.map((name, i) =>
        entry(name, detail.dss_cards[i].description, `${detail.dss_cards[i].kind} card`)))),
      part(`Inventory (${slot.items.length} kinds)`, entries(items)),
      part(`Relics (${slot.relics.length} of 8)`, entries(slot.relics.map((name, i) =>
        entry(name, detail.relics[i].description)))),
      part('Checksum', element('p', `Stored ${checksum.stored}, calculated ` +
        `${checksum.calculated}: ${checksum.matches ? 'they match.' : 'they do not match; ' +
        'the game would take this file for a damaged one.'}`)));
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
  demoButton.addEventListener('click', openDemo);
  compareInput.addEventListener('change', () => {
    if (compareInput.files.length > 0) compareWith(compareInput.files[0]);
  });
  panel.addEventListener('scroll', markOverflow, {passive: true});
  window.addEventListener('resize', markOverflow, {passive: true});
  openAnother.addEventListener('click', () => fileInput.click());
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
    focusLine();
  });
  restart.addEventListener('click', () => {
    if (!core) return;
    startSession();
    bringIntoView();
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
