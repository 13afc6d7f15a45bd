// Lighthouse (npm `lighthouse`) on the staged page, served with gzip from 127.0.0.1, in
// Debian's headless chromium: the mobile preset (a slow 4G network and a 4× slower CPU,
// simulated) and the desktop one, each in a fresh browser. Prints every category's score and
// the paint and blocking figures.
//
//   node lighthouse.mjs SITE_DIR [REPORT_DIR]
//
// The performance figures depend on the machine and its load and are reported, not held to;
// accessibility, best practices and SEO are the page's own doing and must be 100. The exit
// code is 1 when one is not, or when a run fails.
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import lighthouse, { desktopConfig } from 'lighthouse';
import puppeteer from 'puppeteer-core';
import { browserFlags, chromium } from './chromium.mjs';
import { serve } from './serve.mjs';

const [siteDir, reportDir] = process.argv.slice(2);
if (!siteDir) {
  console.error('usage: node lighthouse.mjs SITE_DIR [REPORT_DIR]');
  process.exit(2);
}
// A generous bound on each run, for a busy machine: Lighthouse waits at most this for the load.
const loadWaitMs = 60000;
const heldTo100 = ['accessibility', 'best-practices', 'seo'];

const presets = [['mobile', undefined], ['desktop', desktopConfig]];
const server = await serve({ '/': siteDir }, { gzip: true });
const url = `http://127.0.0.1:${server.address().port}/`;
let failures = 0;
try {
  for (const [preset, config] of presets) {
    const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'orvanta-lighthouse-'));
    const browser = await puppeteer.launch({ executablePath: chromium, headless: true, userDataDir: profile, args: browserFlags });
    try {
      const port = Number(new URL(browser.wsEndpoint()).port);
      const result = await lighthouse(url, {
        port, output: 'json', logLevel: 'error', maxWaitForLoad: loadWaitMs, maxWaitForFcp: loadWaitMs,
      }, config);
      const { categories, audits, runtimeError, runWarnings } = result.lhr;
      if (runtimeError) throw new Error(`${runtimeError.code}: ${runtimeError.message}`);
      const score = (id) => Math.round((categories[id].score ?? 0) * 100);
      const ms = (id) => audits[id].numericValue;
      console.log(`figure: lighthouse ${preset}: performance ${score('performance')}, accessibility ${score('accessibility')}, ` +
        `best practices ${score('best-practices')}, SEO ${score('seo')}`);
      console.log(`figure: lighthouse ${preset}: first contentful paint ${(ms('first-contentful-paint') / 1000).toFixed(2)} s, ` +
        `largest contentful paint ${(ms('largest-contentful-paint') / 1000).toFixed(2)} s, total blocking time ${ms('total-blocking-time').toFixed(0)} ms, ` +
        `speed index ${(ms('speed-index') / 1000).toFixed(2)} s, cumulative layout shift ${audits['cumulative-layout-shift'].numericValue.toFixed(3)}, ` +
        `transferred ${(audits['total-byte-weight'].numericValue / 1000).toFixed(0)} kB`);
      for (const warning of runWarnings) console.log(`lighthouse ${preset}: warning: ${warning}`);
      for (const id of heldTo100) {
        const ok = score(id) === 100;
        if (!ok) {
          failures += 1;
          const lost = categories[id].auditRefs.filter((ref) => ref.weight > 0 && audits[ref.id].score !== null && audits[ref.id].score < 1);
          console.log(`FAIL: lighthouse ${preset}: ${categories[id].title} ${score(id)}, lost on: ${lost.map((ref) => audits[ref.id].title).join('; ')}`);
        } else {
          console.log(`ok: lighthouse ${preset}: ${categories[id].title} 100`);
        }
      }
      if (reportDir) {
        fs.mkdirSync(reportDir, { recursive: true });
        fs.writeFileSync(path.join(reportDir, `lighthouse-${preset}.json`), result.report);
      }
    } catch (error) {
      failures += 1;
      console.log(`FAIL: lighthouse ${preset} did not finish: ${error.stack || error}`);
    } finally {
      await browser.close();
      fs.rmSync(profile, { recursive: true, force: true });
    }
  }
} finally {
  server.close();
}
console.log(failures === 0 ? 'lighthouse: all held' : `lighthouse: ${failures} failed`);
process.exit(failures === 0 ? 0 : 1);
