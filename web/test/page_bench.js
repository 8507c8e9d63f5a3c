#!/usr/bin/env node
// The page's benchmark, not a test: for synthetic reports of 2,000 and
// 200,000 lines, the time from picking the report to the first findings
// on the screen and to the whole table, in headless Chromium, against vek
// plus vekcheck on the command line (the best of three runs each).
//   node web/test/page_bench.js --page vek.html --vek VEK --vekcheck VEKCHECK
//        --report-write REPORT_WRITE
"use strict";

const { execFileSync, spawnSync } = require("child_process");
const fs = require("fs");
const os = require("os");
const path = require("path");
const puppeteer = require("puppeteer-core");

const args = {};
for (let i = 2; i < process.argv.length; i += 2) args[process.argv[i].slice(2)] = process.argv[i + 1];
for (const k of ["page", "vek", "vekcheck", "report-write"]) {
  if (!args[k]) {
    console.error("usage: page_bench.js --page vek.html --vek VEK --vekcheck VEKCHECK --report-write REPORT_WRITE");
    process.exit(2);
  }
}

function seconds(f) {
  const t = process.hrtime.bigint();
  f();
  return Number(process.hrtime.bigint() - t) / 1e9;
}

function commandLine(dir, name) {
  let best = Infinity;
  for (let i = 0; i < 3; i++) {
    const s = seconds(() => {
      spawnSync(path.resolve(args.vekcheck), [name], { cwd: dir, stdio: "ignore" });
    }) + seconds(() => {
      spawnSync(path.resolve(args.vek), [name], { cwd: dir, stdio: "ignore" });
    });
    best = Math.min(best, s);
  }
  return best;
}

async function inPage(browser, report) {
  const page = await browser.newPage();
  await page.setViewport({ width: 1400, height: 900 });
  await page.goto("file://" + path.resolve(args.page));
  const input = await page.$("#pick");
  await input.uploadFile(report);
  await page.waitForFunction(() => {
    const d = vekPage.designs()[0];
    return d && d.times.tableShown;
  }, { timeout: 300000, polling: 20 });
  const d = (await page.evaluate(() => vekPage.designs()))[0];
  await page.close();
  return { first: (d.times.firstShown - d.started) / 1000, whole: (d.times.tableShown - d.started) / 1000, d };
}

(async () => {
  const scratch = fs.mkdtempSync(path.join(os.tmpdir(), "vek-page-bench-"));
  const browser = await puppeteer.launch({ executablePath: process.env.CHROMIUM || "/usr/bin/chromium",
                                           headless: true, args: ["--no-sandbox"] });
  console.log("lines      command line s  page: first findings s  whole table s  whole / command line");
  let ok = true;
  for (const lines of [2000, 200000]) {
    const name = "bench" + lines;
    const report = path.join(scratch, name + ".rpt");
    execFileSync(path.resolve(args["report-write"]), [String(lines), report]);
    const cli = commandLine(scratch, name);
    const p = await inPage(browser, report);
    const ratio = p.whole / cli;
    console.log(`${String(lines).padStart(7)}  ${cli.toFixed(3).padStart(16)}  ${p.first.toFixed(3).padStart(22)}  ${p.whole.toFixed(3).padStart(13)}  ${ratio.toFixed(2).padStart(21)}`);
    if (lines === 200000) {
      const first = p.first <= 2, whole = ratio <= 10;
      ok = ok && first && whole;
      console.log(`${first ? "ok  " : "MISS"} first findings of 200,000 lines within 2 s: ${p.first.toFixed(3)} s`);
      console.log(`${whole ? "ok  " : "MISS"} whole table of 200,000 lines within 10 times the command line: ${ratio.toFixed(2)}`);
    }
  }
  await browser.close();
  fs.rmSync(scratch, { recursive: true, force: true });
  process.exit(ok ? 0 : 1);
})();
