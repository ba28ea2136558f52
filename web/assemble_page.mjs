// Puts the page together as one self-contained file: the markup with the style and one script
// inline, the script holding the core's JavaScript, its WebAssembly as base64, the bridge and
// the page's own script. The Content-Security-Policy allows exactly that style and that script
// by their hashes, WebAssembly compiled from those bytes, and nothing else: no connection, no
// other script, style, image, frame or form target.
//
//   node assemble_page.mjs CORE_JS CORE_WASM BRIDGE_JS PAGE_HTML PAGE_CSS PAGE_JS OUTPUT
import crypto from 'node:crypto';
import fs from 'node:fs';

const [coreJs, coreWasm, bridgeJs, pageHtml, pageCss, pageJs, output] = process.argv.slice(2);
if (!output) {
  console.error('usage: node assemble_page.mjs CORE_JS CORE_WASM BRIDGE_JS PAGE_HTML PAGE_CSS ' +
    'PAGE_JS OUTPUT');
  process.exit(2);
}
const read = (path) => fs.readFileSync(path, 'utf8');

const style = read(pageCss);
const script = [
  read(coreJs),
  `var GRIMSPIRE_CORE_WASM = '${fs.readFileSync(coreWasm).toString('base64')}';`,
  read(bridgeJs),
  read(pageJs),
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
