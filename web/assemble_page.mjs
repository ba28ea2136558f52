// Puts the page together as one self-contained file: the markup with the style and one script
// inline, the script holding the core's JavaScript, its WebAssembly as base64, the bridge and
// the page's own script. The Content-Security-Policy allows exactly that style and that script
// by their hashes, WebAssembly compiled from those bytes, and nothing else: no connection, no
// other script, style, image, frame or form target.
//
// The page's own script comes in pieces, one for each part of the page, joined in the order
// given inside one closure: they share its names, and none reaches the window's.
//
//   node assemble_page.mjs CORE_JS CORE_WASM BRIDGE_JS PAGE_HTML PAGE_CSS OUTPUT PAGE_SCRIPT...
import crypto from 'node:crypto';
import fs from 'node:fs';
import vm from 'node:vm';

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
const pageScript = ["'use strict';", '', '(() => {', ...pagePieces.map(read), '})();', ''];

const style = read(pageCss);
const script = [
  read(coreJs),
  `var GRIMSPIRE_CORE_WASM = '${fs.readFileSync(coreWasm).toString('base64')}';`,
  read(bridgeJs),
  pageScript.join('\n'),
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
