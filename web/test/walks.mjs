// Lines that walk the demo save's screens, for the tests and the benchmark.

// The inventory menu's classes as the program lists them: key and number of items.
const INVENTORY_CLASS_SIZES = [['1', 11], ['2', 5], ['3', 6], ['4', 9], ['5', 2], ['6', 5],
  ['7', 2], ['8', 14]];
const ITEM_LABELS = '123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ';
const DSS_CARD_KEYS = '123456789ABCDEFGHIJK';

// Every page of each file named: stats, equipment, each card, each item of each class, the
// relics and the checksum; then Exit.
export function tourLines(files) {
  const lines = [];
  for (const file of files) {
    lines.push('1', String(file), '2', '', '3', '', '4');
    for (const key of DSS_CARD_KEYS) lines.push(key, '');
    lines.push('', '5');
    for (const [key, size] of INVENTORY_CLASS_SIZES) {
      lines.push(key);
      for (const label of ITEM_LABELS.slice(0, size)) lines.push(label, '');
      lines.push('');
    }
    lines.push('9', '', '', '6', '');
  }
  return [...lines, '7'];
}

// `count` lines that go round the main menu's pages and back, the session still open after them.
export function walkLines(count) {
  const cycle = ['2', '', '3', '', '4', '', '5', '', '6', ''];
  return Array.from({length: count}, (_, i) => cycle[i % cycle.length]);
}

// One of each screen of the demo save, each inventory class's list and an item of it among
// them, as the lines that lead there: [line, the view's name when it is one to look at].
export function everyScreenSteps() {
  const steps = [['1', 'file-list'], ['1'], ['2', 'stats'], [''], ['3', 'equipment'], [''],
    ['4', 'dss-cards'], ['1', 'action-card'], [''], ['b', 'attribute-card'], [''], [''],
    ['5', 'inventory']];
  for (const [key] of INVENTORY_CLASS_SIZES) {
    const longest = key === '8';
    steps.push([key, longest ? 'item-list' : undefined], ['1', longest ? 'item' : undefined],
      [''], ['']);
  }
  steps.push(['9', 'relics'], [''], [''], ['6', 'checksum'], [''], ['1'], ['5'],
    ['6', 'checksum-mismatch'], [''], ['x', 'bad-choice'], ['7', 'session-ended']);
  return steps;
}
