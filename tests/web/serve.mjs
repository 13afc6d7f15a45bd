// The page's static server for the browser tests: the staged site (scripts/web.sh) from
// 127.0.0.1, as a listener's host would serve it. Files whose names carry their content's hash
// may be kept by the browser for a year; the others are asked again each time. With `gzip`,
// what a browser accepts compressed is sent compressed (gzip -9, made once a file).
import fs from 'node:fs';
import http from 'node:http';
import path from 'node:path';
import zlib from 'node:zlib';

const types = {
  '.html': 'text/html; charset=utf-8', '.js': 'text/javascript', '.mjs': 'text/javascript', '.wasm': 'application/wasm',
  '.png': 'image/png', '.webmanifest': 'application/manifest+json', '.json': 'application/json',
};
const hashed = /\.[0-9a-f]{10}\.[a-z0-9]+$/;

// `roots` maps a leading path ('/' for the rest) to a folder; files are looked up flat in it.
// `offline` (a function) answers every request with a dropped connection while it returns true;
// `log` (an array) gets the path of every request that reaches the server.
export function serve(roots, { gzip = false, offline = () => false, log = null } = {}) {
  const packed = new Map();
  const server = http.createServer((request, response) => {
    if (log) log.push(request.url);
    if (offline()) {
      request.socket.destroy();
      return;
    }
    const url = new URL(request.url, 'http://127.0.0.1');
    const name = url.pathname.endsWith('/') ? `${url.pathname}index.html` : decodeURIComponent(url.pathname);
    const prefix = Object.keys(roots).filter((p) => name.startsWith(p)).sort((a, b) => b.length - a.length)[0];
    if (prefix === undefined) {
      response.writeHead(404).end();
      return;
    }
    const file = path.join(roots[prefix], path.basename(name));
    fs.readFile(file, (error, data) => {
      if (error) {
        response.writeHead(404).end();
        return;
      }
      const headers = {
        'Content-Type': types[path.extname(file)] || 'application/octet-stream',
        'Cache-Control': hashed.test(file) ? 'public, max-age=31536000, immutable' : 'no-cache',
        Vary: 'Accept-Encoding',
      };
      let body = data;
      if (gzip && /\bgzip\b/.test(request.headers['accept-encoding'] || '')) {
        if (!packed.has(file)) packed.set(file, zlib.gzipSync(data, { level: 9 }));
        body = packed.get(file);
        headers['Content-Encoding'] = 'gzip';
      }
      headers['Content-Length'] = body.length;
      response.writeHead(200, headers);
      response.end(request.method === 'HEAD' ? undefined : body);
    });
  });
  return new Promise((resolve) => server.listen(0, '127.0.0.1', () => resolve(server)));
}
