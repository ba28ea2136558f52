// Several saves chosen at once: each listed with its files, one of them open in the screens and
// the overview; one number of each file drawn across them; and every file of every save chosen
// downloaded as JSON Lines or CSV, written by the core as the program's --jsonl and --csv write
// them.

// Each save's files, from its JSON dump, or null with the line the core says for a save that
// it cannot read.
function readSaves() {
  for (const save of saves) {
    const run = core.dumpOf(save.bytes, save.name);
    save.slots = run.status === 0 ? JSON.parse(decoder.decode(run.output)).slots : null;
    save.reason = run.status === 0 ? '' : decoder.decode(run.error).trimEnd();
  }
}

// A file of a save, in one line: its name, level and play time, and a checksum that fails.
function fileLine(slot) {
  const item = element('li', undefined, slot.in_use ? undefined : 'empty');
  if (!slot.in_use) {
    item.textContent = `File ${slot.file}: no file`;
    return item;
  }
  item.append(element('span', `File ${slot.file}: ${shownName(slot.name)}`, 'entry-name'),
    ` level ${slot.level}, ${slot.play_time.text}`);
  if (!slot.checksum.matches) {
    item.append(', ', element('span', 'checksum does not match', 'mismatch'));
  }
  return item;
}

let saveOpeners = [];

// The list of saves with their files, the chart and the downloads, for the saves chosen; with
// one save, only the downloads, so that the page shows one save as it always has.
function showSaves() {
  downloads.hidden = false;
  downloadJsonLines.disabled = false;
  downloadCsv.disabled = false;
  downloadsHint.textContent = (saves.length === 1 ? `Every file of ${saves[0].shown}`
    : `Every file of the ${count(saves.length)} saves`) + ', as grimspire-inspect --jsonl and ' +
    '--csv write them: a line for each save, or a row for each of its eight files.';
  saveOpeners = [];
  saveList.replaceChildren();
  savesSection.hidden = saves.length < 2;
  if (saves.length < 2) return;
  readSaves();
  savesStatus.textContent = `${count(saves.length)} saves, in the order chosen. Open one to ` +
    'see its files in detail and in the screens.';
  saves.forEach((save, index) => {
    const item = element('li', undefined, 'save');
    item.append(element('h3', save.shown));
    if (save.slots) {
      const files = element('ul', undefined, 'save-files');
      files.append(...save.slots.map(fileLine));
      item.append(files);
    } else {
      item.append(element('p', `Not read as a save. The inspector said: ${save.reason}`,
        'save-refused'));
    }
    const open = element('button', 'Open this save', 'save-open');
    open.type = 'button';
    open.setAttribute('aria-label', `Open this save: ${save.shown}`);
    open.addEventListener('click', () => openChosen(index, keyboardToScreens(), true));
    saveOpeners.push(open);
    item.append(open);
    saveList.append(item);
  });
  showChart();
}

// The open save's control pressed, the others not.
function markOpenSave() {
  saveOpeners.forEach((open, index) => open.setAttribute('aria-pressed',
    String(index === openIndex)));
}

// The numbers a player may follow across the saves: each one's name, and its value and text in
// a file of the dump.
const MEASURES = [
  ['Level', (slot) => slot.level],
  ['Play time', (slot) => slot.play_time.frames, (slot) => slot.play_time.text],
  ['Experience', (slot) => slot.experience],
  ['HP', (slot) => slot.hp],
  ['MP', (slot) => slot.mp],
  ['Max hearts', (slot) => slot.max_hearts],
  ...['STR', 'DEF', 'INT', 'LCK'].map((stat) => [`${stat}, base`,
    (slot) => slot.stats.base[stat]]),
].map(([name, value, text = (slot) => String(value(slot))]) => ({name, value, text}));
chartMeasure.append(...MEASURES.map((measure, index) => {
  const option = element('option', measure.name);
  option.value = String(index);
  return option;
}));
chartMeasure.addEventListener('change', () => showChart());

const SVG = 'http://www.w3.org/2000/svg';
function svgElement(tag, attributes, text) {
  const made = document.createElementNS(SVG, tag);
  for (const [name, value] of Object.entries(attributes)) made.setAttribute(name, String(value));
  if (text !== undefined) made.textContent = text;
  return made;
}

// The chart's size and room, in CSS pixels: it is drawn for the width of its box, so that its
// text keeps its size on a phone as on a desktop.
const CHART_HEIGHT = 200;
const CHART_FONT = 14;  // px
const CHART_DIGIT = 0.62 * CHART_FONT;  // a digit's width, near enough, for the labels' room
let chartWidth = 0;

// Each file's values across the saves, as the chart draws them and the table lists them: for
// each file in use in any save, one point for each save where it is.
function chartSeries(measure) {
  const series = [];
  for (let file = 1; file <= 8; ++file) {
    const points = [];
    saves.forEach((save, index) => {
      const slot = save.slots?.[file - 1];
      if (slot?.in_use) {
        points.push({index, value: measure.value(slot), text: measure.text(slot)});
      }
    });
    if (points.length > 0) series.push({file, points});
  }
  return series;
}

// The chart of the number chosen, one line for each file, the saves along it in the order
// chosen; and the same values in a table, which a screen reader reads in its place.
function showChart() {
  chartBox.replaceChildren();
  if (saves.length < 2) return;
  const measure = MEASURES[Number(chartMeasure.value)];
  const series = chartSeries(measure);
  chartWidth = Math.floor(chartBox.getBoundingClientRect().width);
  if (series.length === 0) {
    chartBox.append(element('p', 'No file is in use in these saves: there is nothing to draw.'));
    return;
  }
  const all = series.flatMap((line) => line.points);
  const lowest = all.reduce((low, point) => (point.value < low.value ? point : low));
  const highest = all.reduce((high, point) => (point.value > high.value ? point : high));
  // The values' labels stand left of the drawing and the saves' numbers under it, as text of
  // the page beside it rather than over it, so that each reads on the page's own background.
  const left = 8 + CHART_DIGIT * Math.max(lowest.text.length, highest.text.length);
  const width = chartWidth - left;
  const pad = 8;
  const top = 10;
  const bottom = CHART_HEIGHT - 10;
  const span = highest.value - lowest.value;
  const x = (index) => pad + (saves.length === 1 ? 0
    : (index * (width - 2 * pad)) / (saves.length - 1));
  const y = (value) => (span === 0 ? (top + bottom) / 2
    : bottom - ((value - lowest.value) * (bottom - top)) / span);

  const frame = element('div', undefined, 'chart-frame');
  frame.style.height = `${CHART_HEIGHT + 1.5 * CHART_FONT + 4}px`;
  const label = (text, className, place) => {
    const made = element('span', text, className);
    Object.assign(made.style, place);
    frame.append(made);
  };
  // The table under the chart says all that it draws, to a screen reader too, which the
  // drawing's labels, each a short number, would only repeat out of order.
  const svg = svgElement('svg', {width, height: CHART_HEIGHT,
    viewBox: `0 0 ${width} ${CHART_HEIGHT}`, class: 'chart',
    'data-label': `${measure.name} of each file across the saves`});
  svg.style.left = `${left}px`;
  frame.setAttribute('aria-hidden', 'true');
  frame.append(svg);
  svg.append(svgElement('line', {x1: 0, y1: bottom, x2: width, y2: bottom, class: 'axis'}));
  for (const point of span === 0 ? [lowest] : [lowest, highest]) {
    label(point.text, 'value-label', {right: `${width + 6}px`, top: `${y(point.value)}px`});
    svg.append(svgElement('line', {x1: 0, y1: y(point.value), x2: width, y2: y(point.value),
      class: 'grid'}));
  }
  // The saves by their numbers along the bottom, as many as there is room for.
  const every = Math.max(1, Math.ceil((saves.length * CHART_DIGIT * 4) / (width - 2 * pad)));
  for (let index = 0; index < saves.length; index += every) {
    label(String(index + 1), 'save-label', {left: `${left + x(index)}px`,
      top: `${CHART_HEIGHT + 2}px`});
  }
  for (const {file, points} of series) {
    const group = svgElement('g', {class: `series series-${file}`, 'data-file': file});
    // A line joins a file's values in saves next to each other; a save without it breaks it.
    let run = [];
    const endRun = () => {
      if (run.length > 1) {
        group.append(svgElement('polyline', {points: run.map((point) =>
          `${x(point.index)},${y(point.value)}`).join(' ')}));
      }
      run = [];
    };
    for (const point of points) {
      if (run.length > 0 && run.at(-1).index !== point.index - 1) endRun();
      run.push(point);
    }
    endRun();
    for (const point of points) {
      const dot = svgElement('circle', {cx: x(point.index), cy: y(point.value), r: 4,
        'data-save': point.index + 1, 'data-value': point.value});
      dot.append(svgElement('title', {}, `File ${file}, save ${point.index + 1}: ${point.text}`));
      group.append(dot);
    }
    svg.append(group);
  }

  const legend = element('ul', undefined, 'legend');
  legend.setAttribute('aria-hidden', 'true');  // the table's headings say the same
  legend.append(...series.map(({file}) => element('li', `File ${file}`, `series-${file}`)));

  chartBox.append(frame, legend, chartTable(measure, series));
}

// The chart's values as a table: a row for each save, a column for each file drawn.
function chartTable(measure, series) {
  const table = element('table', undefined, 'chart-values');
  table.append(element('caption', `${measure.name} of each file, save by save`));
  const head = table.createTHead().insertRow();
  for (const heading of ['Save', ...series.map(({file}) => `File ${file}`)]) {
    const cell = element('th', heading);
    cell.scope = 'col';
    head.append(cell);
  }
  const body = table.createTBody();
  saves.forEach((save, index) => {
    const row = body.insertRow();
    const name = element('th', `${index + 1}. ${save.shown}`);
    name.scope = 'row';
    row.append(name, ...series.map(({points}) => {
      const point = points.find((p) => p.index === index);
      return element('td', point ? point.text : save.slots ? 'no file' : 'not read',
        point ? 'number' : 'none');
    }));
  });
  // A table wider than a phone scrolls by itself, from the keyboard too.
  const box = element('div', undefined, 'table-box');
  box.tabIndex = 0;
  box.setAttribute('role', 'region');
  box.setAttribute('aria-label', `${measure.name}, save by save`);
  box.append(table);
  return box;
}

// The chart drawn again for its box's new width.
new ResizeObserver(() => {
  if (!savesSection.hidden &&
    Math.floor(chartBox.getBoundingClientRect().width) !== chartWidth) showChart();
}).observe(chartBox);

function downloadRecords(csv) {
  if (!core || saves.length === 0) return;
  const base = saves.length === 1 ? saves[0].name.replace(/\.[^.]*$/, '') || 'save' : 'saves';
  offerDownload(core.records(saves, csv), `${base}.${csv ? 'csv' : 'jsonl'}`,
    csv ? 'text/csv' : 'application/jsonl');
}
downloadJsonLines.addEventListener('click', () => downloadRecords(false));
downloadCsv.addEventListener('click', () => downloadRecords(true));
