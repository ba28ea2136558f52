// The screens and the key pad: the session run again on every line sent so far, its newest
// screen's entries as keys, and a line sent or refused.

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

// A DSS card's entry, its padding closed up: its key, its name, and an X when it is owned. Every
// card's name is short enough to show in full on its key, under the key, and still leave a
// phone room for four keys or more to a row.
const CARD_ENTRY = /^[0-9A-Z]\. (.+?): ?X?$/;

// The key pad: a button for each key the newest screen takes, and one for the empty line. A
// card's key names its card under its key.
function padKey(text, label, sent, {className = 'pad-key', name = null} = {}) {
  const button = element('button', text, className);
  button.type = 'button';
  button.title = label;
  if (label.startsWith(text)) button.setAttribute('aria-label', label);
  if (name !== null) {
    button.classList.add('named');
    button.append(element('span', name, 'pad-name'));
  }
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
  // The entry as the screen shows it, its padding closed up, says what the key does. Only the
  // cards' page, where every entry is a card's, names its keys: on the file list, a player's
  // name that ends in a colon would otherwise name its key alone.
  const labels = entries.map(({entry}) => entry.replace(/ {2,}/g, ' '));
  const cards = labels.length > 0 && labels.every((label) => CARD_ENTRY.test(label));
  const seen = new Set();
  entries.forEach(({entry}, i) => {
    if (seen.has(entry[0])) return;
    seen.add(entry[0]);
    keys.append(padKey(entry[0], labels[i], entry[0],
      {name: cards ? labels[i].match(CARD_ENTRY)[1] : null}));
  });
  if (screen.empty) {
    keys.append(padKey(screen.empty, screen.empty === 'Return' ? 'An empty line: return'
      : 'An empty line: go back', '', {className: 'pad-key wide'}));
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
  const run = core.runSession(typed, columns);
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

// The panel is laid out for the columns that fit its inner width in its monospace font: the
// font shrinks, down to the smallest that is still read with ease, until the narrowest screens
// the core lays out fit; a panel wide enough for the widest terminal's screens takes them as
// they are, with no limit, which leaves a desktop's page as it always was.
const NARROWEST_COLUMNS = 40;
const UNLIMITED_COLUMNS = 80;
const SMALLEST_FONT = 12;  // px
const FONT_STEP = 0.25;  // px
// A run of characters of the panel's font, in a box of no size that shows nothing and widens
// nothing: the run's width over its length is a column's.
const PROBE_LENGTH = 100;
const probeBox = element('span', undefined, 'column-probe');
const probe = element('span', '0'.repeat(PROBE_LENGTH));
probeBox.setAttribute('aria-hidden', 'true');
probeBox.append(probe);
panel.after(probeBox);

// The columns the screens are laid out for, 0 for no limit, and the panel's width they were
// measured at.
let columns = 0;
let measuredWidth = 0;

function columnWidth(size) {
  probe.style.fontSize = `${size}px`;
  return probe.getBoundingClientRect().width / PROBE_LENGTH;
}

// Sets the panel's font and its columns for its width now; returns whether they changed.
function measureColumns() {
  const before = [columns, panel.style.fontSize];
  panel.style.fontSize = '';
  const style = getComputedStyle(panel);
  probeBox.style.fontFamily = style.fontFamily;
  measuredWidth = panel.clientWidth;
  const room = measuredWidth - parseFloat(style.paddingLeft) - parseFloat(style.paddingRight);
  let size = parseFloat(style.fontSize);
  let column = columnWidth(size);
  if (NARROWEST_COLUMNS * column > room) {
    // A column's width grows with the font's size, near enough to aim at the size that fits
    // first, then step down to one that does.
    size = Math.max(SMALLEST_FONT,
      Math.floor((size * room) / (NARROWEST_COLUMNS * column) / FONT_STEP) * FONT_STEP);
    column = columnWidth(size);
    while (NARROWEST_COLUMNS * column > room && size > SMALLEST_FONT) {
      size = Math.max(SMALLEST_FONT, size - FONT_STEP);
      column = columnWidth(size);
    }
    panel.style.fontSize = `${size}px`;
  }
  const fit = Math.floor(room / column);
  columns = fit >= UNLIMITED_COLUMNS ? 0 : Math.max(NARROWEST_COLUMNS, fit);
  // A screen takes its columns even where they do not fit, so that the panel scrolls sideways
  // there rather than break its lines again.
  panel.style.setProperty('--columns', String(columns || 61));
  panel.dataset.columns = String(columns);
  return columns !== before[0] || panel.style.fontSize !== before[1];
}

// The session laid out again for the panel's columns: run from the start on each of its lines
// in turn, as they were sent, so that the panel shows what it would have shown at this width.
function layOutAgain() {
  if (!measureColumns() || !core || !panel.hasChildNodes()) return;
  const lines = [];
  for (let from = 0; from < typed.length;) {
    const end = typed.indexOf(0x0a, from);
    lines.push(typed.subarray(from, end + 1));
    from = end + 1;
  }
  const focused = panel.contains(document.activeElement);
  typed = new Uint8Array(0);
  clearPanel();
  runSession();
  for (const sent of lines) {
    const longer = new Uint8Array(typed.length + sent.length);
    longer.set(typed);
    longer.set(sent, typed.length);
    typed = longer;
    runSession(decoder.decode(sent.subarray(0, -1)));
  }
  if (focused) panel.focus({preventScroll: true});
  markOverflow();
}

// A resize or a turn of the window comes in bursts: the panel is laid out once it settles.
const RELAYOUT_DELAY = 150;  // ms
let relayoutTimer = 0;
function scheduleLayOut() {
  clearTimeout(relayoutTimer);
  relayoutTimer = setTimeout(layOutAgain, RELAYOUT_DELAY);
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

// The keyboard in the session: in the line box, or where an ended session offers to go on.
function focusSession() {
  if (line.disabled) endFocus().focus({preventScroll: true});
  else focusLine();
}

// The screens' heading at the top of the window, and the newest screen's end, its keys and the
// line box in it below.
function goToScreens() {
  screensHeading.scrollIntoView({block: 'start', behavior: 'instant'});
  bringIntoView();
}

// A new session, on `lines` sent one after another as if typed, the keyboard in it unless
// `focus` is false. Whether the file is a save shows on the first screen: only a save's waits
// for a line, and only a save's session can be started again.
function startSession(lines = [], {focus = true} = {}) {
  typed = new Uint8Array(0);
  lineStatus.textContent = '';
  clearPanel();
  runSession();
  saveOpen = !line.disabled;
  restart.disabled = !saveOpen;
  for (const sent of lines) sendLine(sent, {scroll: false});
  if (focus) focusSession();
}
