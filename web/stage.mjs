// Stages the page as it is served: every file the page fetches under a name carrying its
// content's hash (so that a server may let browsers keep it for good), the page and its
// manifest pointing at those names, and the service worker told which files to keep.
//
//   node web/stage.mjs BUILD_WEB_DIR STILL_DIR SITE_DIR
//
// BUILD_WEB_DIR holds the program (every .js and .wasm at its top); STILL_DIR the first frame
// as still.png and still@2x.png (web_still). SITE_DIR is made afresh. Prints the staged files.
import crypto from 'node:crypto';
import fs from 'node:fs';
import path from 'node:path';

const [buildDir, stillDir, siteDir] = process.argv.slice(2);
if (!buildDir || !stillDir || !siteDir) {
  console.error('usage: node web/stage.mjs BUILD_WEB_DIR STILL_DIR SITE_DIR');
  process.exit(2);
}
const source = path.dirname(new URL(import.meta.url).pathname);
const icons = path.join(source, '..', 'assets', 'icon', 'hicolor');

// Plain name → where its bytes are.
const inputs = new Map();
for (const name of fs.readdirSync(buildDir).sort())
  if (/\.(js|wasm)$/.test(name) && fs.statSync(path.join(buildDir, name)).isFile()) inputs.set(name, path.join(buildDir, name));
if (!inputs.has('orvanta.js') || !inputs.has('orvanta.wasm')) {
  console.error(`stage: ${buildDir} holds no orvanta.js and orvanta.wasm`);
  process.exit(1);
}
inputs.set('still.png', path.join(stillDir, 'still.png'));
inputs.set('still@2x.png', path.join(stillDir, 'still@2x.png'));
inputs.set('favicon.png', path.join(icons, '32x32', 'apps', 'orvanta.png'));
for (const size of [64, 128, 256]) inputs.set(`icon-${size}.png`, path.join(icons, `${size}x${size}`, 'apps', 'orvanta.png'));

const hash = (bytes) => crypto.createHash('sha256').update(bytes).digest('hex');
fs.rmSync(siteDir, { recursive: true, force: true });
fs.mkdirSync(siteDir, { recursive: true });
const staged = {};
for (const [name, file] of inputs) {
  const bytes = fs.readFileSync(file);
  const extension = path.extname(name);
  staged[name] = `${path.basename(name, extension)}.${hash(bytes).slice(0, 10)}${extension}`;
  fs.writeFileSync(path.join(siteDir, staged[name]), bytes);
}

// Each plain name where it stands as a whole: in quotes, or in a list (srcset).
function pointAtStaged(text) {
  for (const [name, hashed] of Object.entries(staged)) {
    const escaped = name.replace(/[.*+?^${}()|[\]\\]/g, '\\$&');
    text = text.replace(new RegExp(`(?<=["'\\s,])${escaped}(?=["'\\s,])`, 'g'), hashed);
  }
  return text;
}

const page = pointAtStaged(fs.readFileSync(path.join(source, 'index.html'), 'utf8'))
  .replace('<script>', `<script>var pageFiles = ${JSON.stringify(staged)};</script>\n<script>`);
fs.writeFileSync(path.join(siteDir, 'index.html'), page);
const manifest = pointAtStaged(fs.readFileSync(path.join(source, 'manifest.webmanifest'), 'utf8'));
JSON.parse(manifest);
fs.writeFileSync(path.join(siteDir, 'manifest.webmanifest'), manifest);

const kept = [...Object.values(staged), 'manifest.webmanifest'];
const version = hash(page + manifest + kept.join('\n')).slice(0, 12);
const worker = `const pageFiles = ${JSON.stringify(kept)};\nconst pageVersion = '${version}';\n\n` +
  fs.readFileSync(path.join(source, 'sw.js'), 'utf8');
fs.writeFileSync(path.join(siteDir, 'sw.js'), worker);
for (const name of fs.readdirSync(siteDir).sort()) console.log(name);
