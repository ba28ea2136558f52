// The page: reads the chosen save file, hands its bytes and the sent lines to the core, and shows
// what the core writes. The screens are the core's own; this script only moves bytes, echoes
// what was sent, offers the keys of the newest screen, draws the overview from the JSON dump and
// the core's details, and what changed from the save to another from the core's comparison.
// Nothing from a save file is ever parsed as markup: every text goes in through textContent.
//
// assemble_page.mjs joins this file and the others of this folder, in the order that
// web/CMakeLists.txt lists them, inside one closure, so that they share its names: this one holds
// the page's elements, its limits, the state of the open save and the helpers the others use.

const byId = (id) => document.getElementById(id);
const fileInput = byId('save-file');
const demoButton = byId('demo');
const fileStatus = byId('file-status');
const goToScreensLine = byId('go-to-screens');
const screensSection = byId('screens');
const screensHeading = byId('screens-heading');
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
const savesSection = byId('saves-section');
const savesStatus = byId('saves-status');
const saveList = byId('saves');
const chartMeasure = byId('chart-measure');
const chartBox = byId('chart');
const downloads = byId('downloads');
const downloadsHint = byId('downloads-hint');
const downloadJsonLines = byId('download-jsonl');
const downloadCsv = byId('download-csv');
const encoder = new TextEncoder();
// The program writes UTF-8 (a name's characters 0xA0 and up as two bytes each); the panel
// shows it as a terminal that reads UTF-8 does.
const decoder = new TextDecoder();

// Each line runs the session again from the start on every line sent so far, so the lines are
// held to what answers need by far: a longer line, or one that would take the session's lines
// past their whole, is not sent.
const LINE_LIMIT = 64 * 1024;  // bytes of UTF-8, the newline not counted
const SESSION_LIMIT = 1024 * 1024;  // bytes of all the lines, their newlines included

// The core compiles while the page loads; a file chosen before it is ready waits for it. Its
// WebAssembly comes gzipped, which keeps the page small, and the browser's own
// DecompressionStream unpacks it: nothing is fetched. A plain loop decodes the base64 several
// times faster than Uint8Array.from with a function.
const packedText = atob(GRIMSPIRE_CORE_WASM);
const packedCore = new Uint8Array(packedText.length);
for (let at = 0; at < packedText.length; ++at) packedCore[at] = packedText.charCodeAt(at);
const coreReady = new Response(new Blob([packedCore]).stream()
  .pipeThrough(new DecompressionStream('gzip'))).arrayBuffer()
  .then((wasm) => createGrimspireCore({wasmBinary: new Uint8Array(wasm)}))
  .then(grimspireBridge);

let core = null;
let saveName = '';  // as chosen, for the downloaded file's name
let shownSaveName = '';  // as the page shows it
let saveSize = 0;  // the whole file's, of which the core got at most a save's
let typed = new Uint8Array(0);  // every line sent since the session started, newlines included
let shownSize = 0;  // how much of the session's output the panel holds
let newest = null;  // the newest screen, whose keys are buttons
let exitChosen = false;  // whether the session ended by Exit, not by a file it could not read
let saveOpen = false;  // whether the open file is a save the inspector reads, whose menu it shows
let dump = null;  // the JSON dump's bytes, for saving
let opening = 0;  // the latest file chosen; an older one still being read is dropped
// The latest comparison chosen; one still being read when another is chosen is dropped.
let comparing = 0;
// Every save chosen at once, in the order chosen, each as {name, shown, size, bytes}: its name
// as chosen and as the page shows it, the whole file's size and the bytes the core reads of it.
// One of them is open, in the screens and the overview.
let saves = [];
let openIndex = 0;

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

// Names shown as the screens show them, a control character as '?': the dump's names are of
// characters up to U+00FF, on which the core's rule for text from outside is the screens'.
const shownName = (name) => core.safeText(name);

// A part of a file's details, or of a comparison, under its heading; a table's caption is its
// heading.
function part(heading, content) {
  const section = element('section', undefined, 'part');
  if (heading) section.append(element('h4', heading));
  section.append(content);
  return section;
}

// Saved from memory: what the page made never leaves the browser but as the file the user keeps.
function offerDownload(bytes, name, type) {
  const link = element('a');
  link.href = URL.createObjectURL(new Blob([bytes], {type}));
  link.download = name;
  document.body.append(link);
  link.click();
  link.remove();
  setTimeout(() => URL.revokeObjectURL(link.href), 10000);
}
