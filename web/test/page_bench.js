#!/usr/bin/env node
// The page's benchmark, not a test: for synthetic reports of 2,000 and
// 200,000 lines, the time from picking the report to the first findings
// on the screen and to the whole table, in headless Chromium, against vek
// plus vekcheck on the command line (the best of three runs each); then
// what a report of 1,000,000 lines costs in memory: the resident memory of
// Chromium's processes once the memory has settled, against the same for
// the example, each in a browser of its own (the goal: at most 150 MB
// more).
//   node web/test/page_bench.js --page vek.html --vek VEK --vekcheck VEKCHECK
//        --report-write REPORT_WRITE
// With VEK_BENCH_MEMORY_ONLY=1 in the environment, it measures the memory
// alone.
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

// The resident memory of the browser's processes, in bytes: the browser
// and every process below it, each page that several of them share
// counted once (the sum of their proportional set sizes).
function residentBytes(browser) {
  const children = new Map();
  for (const pid of fs.readdirSync("/proc").filter((e) => /^\d+$/.test(e))) {
    try {
      const stat = fs.readFileSync(`/proc/${pid}/stat`, "utf8");
      const parent = +stat.slice(stat.lastIndexOf(")") + 2).split(" ")[1];
      if (!children.has(parent)) children.set(parent, []);
      children.get(parent).push(+pid);
    } catch (e) {
      // a process that ended meanwhile
    }
  }
  let total = 0;
  const walk = (pid) => {
    try {
      const m = /^Pss:\s+(\d+) kB/m.exec(fs.readFileSync(`/proc/${pid}/smaps_rollup`, "utf8"));
      if (m) total += +m[1] * 1024;
    } catch (e) {
      return;
    }
    for (const c of children.get(pid) || []) walk(c);
  };
  walk(browser.process().pid);
  return total;
}

function launch() {
  return puppeteer.launch({ executablePath: process.env.CHROMIUM || "/usr/bin/chromium",
                            headless: true, args: ["--no-sandbox"], timeout: 120000 });
}

// Picks the report in a new page of browser and waits until what the page
// says of it (vekPage.designs()[0]) passes until; returns the page and that.
async function picked(browser, report, until, timeout, polling) {
  const page = await browser.newPage();
  await page.setViewport({ width: 1400, height: 900 });
  await page.goto("file://" + path.resolve(args.page));
  const input = await page.$("#pick");
  await input.uploadFile(report);
  await page.waitForFunction(`(() => { const d = vekPage.designs()[0]; return d && (${until})(d); })()`,
                             { timeout, polling });
  const d = (await page.evaluate(() => vekPage.designs()))[0];
  return { page, d };
}

// The resident memory of a fresh browser that shows the report, once
// the conversion has ended and the memory has settled.
async function settledMemory(report) {
  const browser = await launch();
  const { d } = await picked(browser, report, "(d) => d.ended", 600000, 100);
  // The memory has settled when it held for 10 s, and at the earliest
  // after 30 s: a tab left alone gives back its garbage some 15 s after
  // its last work.
  const seen = [];
  for (let i = 0; i < 120; i++) {
    seen.push(residentBytes(browser));
    const last = seen.slice(-10);
    if (i >= 30 && Math.max(...last) - Math.min(...last) < 2 << 20) break;
    await new Promise((r) => setTimeout(r, 1000));
  }
  const bytes = seen[seen.length - 1];
  await browser.close();
  return { bytes, d };
}

// The times from picking the report to its first findings and to its
// whole table on the screen.
async function inPage(browser, report) {
  const { page, d } = await picked(browser, report, "(d) => d.times.tableShown", 300000, 20);
  await page.close();
  return { first: (d.times.firstShown - d.started) / 1000, whole: (d.times.tableShown - d.started) / 1000, d };
}

(async () => {
  const scratch = fs.mkdtempSync(path.join(os.tmpdir(), "vek-page-bench-"));
  const browser = await launch();
  console.log("lines      command line s  page: first findings s  whole table s  whole / command line");
  let ok = true;
  for (const lines of (process.env.VEK_BENCH_MEMORY_ONLY ? [] : [2000, 200000])) {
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
  const example = await settledMemory(path.resolve(__dirname, "../../examples/count4.rpt"));
  const million = path.join(scratch, "million.rpt");
  execFileSync(path.resolve(args["report-write"]), ["1000000", million]);
  const big = await settledMemory(million);
  const more = (big.bytes - example.bytes) / (1 << 20);
  const held = more <= 150 && big.d.lines === 1000000;
  ok = ok && held;
  console.log(`memory: the example ${(example.bytes / (1 << 20)).toFixed(0)} MB, 1,000,000 lines ` +
              `(${(fs.statSync(million).size / (1 << 20)).toFixed(0)} MB) ${(big.bytes / (1 << 20)).toFixed(0)} MB` +
              (big.d.message ? ` (${big.d.message})` : ""));
  console.log(`${held ? "ok  " : "MISS"} 1,000,000 lines shown in at most 150 MB more than the example: ${more.toFixed(0)} MB more`);
  fs.rmSync(scratch, { recursive: true, force: true });
  process.exit(ok ? 0 : 1);
})();
