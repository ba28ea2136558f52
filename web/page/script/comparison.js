// The comparison with another save, drawn from the JSON that --diff --json writes.

// A comparison of a save that is no longer open, or that is still being read, is not shown.
function clearComparison() {
  ++comparing;
  compareInput.value = '';
  comparisonSection.hidden = true;
  comparisonStatus.replaceChildren();
  comparisonResult.replaceChildren();
}

// Reads the file as openFiles does and compares the open save with it. The open save stays as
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
  // The comparison in view, under the chooser just used, which stays in view with it.
  bringUp(compareInput.closest('.compare'), comparisonSection);
}

// The comparison is in the program's words: each file and change by the label that the core
// gives it in the JSON, old and new apart as the program's text has them.
const ARROW = ' -> ';
const hexBytes = (hex) => hex.match(/../g).join(' ');
// An offset as the program's text writes it: in hexadecimal, lower-case, in two digits at least.
const hexOffset = (offset) => `0x${offset.toString(16).padStart(2, '0')}`;

// A changed field's value as the JSON holds it: a name, a number, a play time or something
// worn.
function valueText(value) {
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

// A change: its label, then old and new, or what was gained (+), lost (-) or changed in a list.
function changeEntry(change) {
  const made = element('li');
  made.append(element('span', change.label, 'field'), ':');
  if ('old' in change) {
    made.append(' ', element('span', valuesText(change), 'values'));
  }
  const listed = [...(change.gained ?? []).map((name) => `+ ${name}`),
    ...(change.lost ?? []).map((name) => `- ${name}`)];
  for (const item of change.changed ?? []) {
    listed.push(`${item.name} ${item.old}${ARROW}${item.new}`);
  }
  if (listed.length > 0) {
    const list = element('ul');
    list.append(...listed.map((text) => element('li', text)));
    made.append(list);
  }
  return made;
}

// Bytes in a table of their own box, which scrolls sideways rather than the page: a row for
// each run, its first cell its first offset (the row's heading), then its others, each side's
// bytes in hexadecimal.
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
    const first = element('th', hexOffset(offsets[0]), 'number');
    first.scope = 'row';
    row.append(first, ...offsets.slice(1).map((offset) => element('td', hexOffset(offset),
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
    const section = element('section', undefined, 'compared-file');
    section.append(element('h3', shownName(pair.label)));
    // A change labelled null is said by the file's label: a file in use on one side only.
    const shown = pair.changes.filter((change) => change.label !== null);
    if (shown.length > 0) {
      const list = element('ul', undefined, 'changes');
      list.append(...shown.map(changeEntry));
      section.append(part('Fields', list));
    } else if (pair.changes.length === 0) {
      section.append(element('p', 'No field changed.'));
    }
    if (pair.bytes.length > 0) {
      // Each run in the file, and in the save; in each save when two files of other numbers are
      // compared.
      const one = pair.old_file === pair.new_file;
      const saves = one ? ['In the save'] : ['In the old save', 'In the new save'];
      section.append(part(null, byteTable('Other bytes', [['Offset', 1 + saves.length],
        ...BYTES], ['In the file', ...saves, 'Old', 'New'], pair.bytes.map((run) => ({
        offsets: [run.slot_offset, run.old_offset, ...(one ? [] : [run.new_offset])],
        old: run.old, new: run.new})))));
    }
    comparisonResult.append(section);
  }
  if (header) {
    const section = element('section', undefined, 'compared-file');
    section.append(element('h3', 'Header'), part(null, byteTable('Header bytes',
      [['Offset', 1], ...BYTES], ['In the save', 'Old', 'New'], comparison.header.map((run) => ({
        offsets: [run.offset], old: run.old, new: run.new})))));
    comparisonResult.append(section);
  }
}
