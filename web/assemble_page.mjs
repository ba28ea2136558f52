// Puts the page together as one self-contained file: the markup with the style and one script
// inline, the script holding the core's JavaScript, its WebAssembly gzipped as base64 (the page
// unpacks it with the browser's own DecompressionStream), the bridge and the page's own script.
// The bridge, the page's script and the style go in without their comments and indentation,
// which the page has no use for; the sources keep them. The Content-Security-Policy allows exactly that style and that script
// by their hashes, WebAssembly compiled from those bytes, and nothing else: no connection, no
// other script, style, image, frame or form target.
//
// The page's own script comes in pieces, one for each part of the page, joined in the order
// given inside one closure: they share its names, and none reaches the window's.
//
//   node assemble_page.mjs CORE_JS CORE_WASM BRIDGE_JS PAGE_HTML PAGE_CSS OUTPUT PAGE_SCRIPT...
import crypto from 'node:crypto';
import fs from 'node:fs';
import {createRequire} from 'node:module';
import vm from 'node:vm';
import zlib from 'node:zlib';

// The same acorn as emscripten's own JavaScript optimiser uses (NODE_PATH leads to it).
const acorn = createRequire(import.meta.url)('acorn');

const [coreJs, coreWasm, bridgeJs, pageHtml, pageCss, output, ...pagePieces] =
  process.argv.slice(2);
if (pagePieces.length === 0) {
  console.error('usage: node assemble_page.mjs CORE_JS CORE_WASM BRIDGE_JS PAGE_HTML PAGE_CSS ' +
    'OUTPUT PAGE_SCRIPT...');
  process.exit(2);
}
const read = (path) => fs.readFileSync(path, 'utf8');

// Each piece must be whole by itself, so that no piece closes what another opened: it is
// compiled alone, not run.
for (const piece of pagePieces) {
  try {
    new vm.Script(read(piece), {filename: piece});
  } catch (failure) {
    console.error(`assemble_page: ${piece} is not a whole script: ${failure.message}`);
    process.exit(1);
  }
}
const pageScript = ["'use strict';", '(() => {', ...pagePieces.map(read), '})();', ''];

// A script as the same tokens, each kept as its source wrote it, with what lay between two
// tokens (spaces and comments) cut to a line break where it held one, so that no statement
// ends or goes on otherwise than it did, to a space where the two would run together, and to
// nothing elsewhere.
const WORD = /[\w$\u0080-\uffff]/;
const OPERATOR = /[-+*/%<>=!&|^~?:.]/;
function compactScript(source) {
  let out = '';
  let end = 0;
  for (const token of acorn.tokenizer(source, {ecmaVersion: 'latest'})) {
    const between = source.slice(end, token.start);
    const text = source.slice(token.start, token.end);
    const last = out.at(-1) ?? '\n';
    if (/[\n\r\u2028\u2029]/.test(between)) {
      if (last !== '\n') out += '\n';
    } else if (between !== '' && ((WORD.test(last) && WORD.test(text[0])) ||
      (OPERATOR.test(last) && OPERATOR.test(text[0])) || (/\d/.test(last) && text[0] === '.'))) {
      out += ' ';
    }
    out += text;
    end = token.end;
  }
  return `${out}\n`;
}

// The style without its comments, each run of spaces cut to one, and none beside a brace or a
// semicolon.
const compactStyle = (source) => source.replace(/\/\*[^]*?\*\//g, '').replace(/\s+/g, ' ')
  .replace(/ ?([{};]) ?/g, '$1').replace(/;}/g, '}').trim();

const style = compactStyle(read(pageCss));
const packedCore = zlib.gzipSync(fs.readFileSync(coreWasm), {level: 9}).toString('base64');
const script = [
  read(coreJs),
  `var GRIMSPIRE_CORE_WASM = '${packedCore}';`,
  compactScript(read(bridgeJs)),
  compactScript(pageScript.join('\n')),
].join('\n');
// Either would end its element early.
if (/<\/script/i.test(script) || /<\/style/i.test(style)) {
  console.error('assemble_page: the script or the style holds its own end tag');
  process.exit(1);
}

const hash = (text) => `'sha256-${crypto.createHash('sha256').update(text).digest('base64')}'`;
const policy = [
  "default-src 'none'",
  `script-src ${hash(script)} 'wasm-unsafe-eval'`,
  `style-src ${hash(style)}`,
  "connect-src 'none'",
  "img-src 'none'",
  "base-uri 'none'",
  "form-action 'none'",
].join('; ');

const pieces = {CONTENT_SECURITY_POLICY: policy, STYLE: style, SCRIPT: script};
const html = read(pageHtml).replace(/@([A-Z_]+)@/g, (whole, name) => {
  if (!(name in pieces)) throw new Error(`assemble_page: no piece called ${name}`);
  return pieces[name];
});
fs.writeFileSync(output, html);
