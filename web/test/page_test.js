#!/usr/bin/env node
// The browser test of vek.html, as a person uses the page: headless
// Chromium opens the page from disk, reports are dropped on it (and one
// picked), every file it saves, all into one folder under names of their
// own, is compared byte for byte with what the command-line programs write
// for the same report, the findings it shows
// are counted against vekcheck's count line, n and p are pressed, the
// findings-only switch is tried, and an empty, a binary, a designless, a
// too large file and one that expands beyond what the page holds must each
// give their message; a file name in UTF-8 is shown as it is, and the
// page's policy runs its own script alone. A copy of the page whose worker
// fails on purpose must say so in plain words, show vekcheck's standard
// error, and tell two tabs of one name apart. At 1400 by 900, 800 by 900
// and 200% zoom, no text of a design may be cut off where it cannot be
// scrolled to, each line of vek's is one line high and an empty one is
// marked. No request may leave the page's own
// file, blob: and data: URLs. Then the page, copied alone into a fresh
// folder and opened with the network off, converts the example.
//
//   node web/test/page_test.js --page build-web/vek.html --vek build/vek
//        --vekcheck build/vekcheck [--out DIR] REPORT...
// DIR (default: a scratch folder) receives page.png, the README's
// screenshot of the example in the page, and layout-SIZE.png, one of the
// fixture of every rule at each size that the test lays the page out at.
"use strict";

const assert = require("assert");
const { execFileSync, spawnSync } = require("child_process");
const fs = require("fs");
const os = require("os");
const path = require("path");
const puppeteer = require("puppeteer-core");

const chromium = process.env.CHROMIUM || "/usr/bin/chromium";

function parseArgs(argv) {
  const a = { reports: [] };
  for (let i = 0; i < argv.length; i++) {
    const k = argv[i];
    if (["--page", "--vek", "--vekcheck", "--out"].includes(k)) a[k.slice(2)] = argv[++i];
    else a.reports.push(k);
  }
  if (!a.page || !a.vek || !a.vekcheck || a.reports.length === 0) {
    console.error("usage: page_test.js --page vek.html --vek VEK --vekcheck VEKCHECK [--out DIR] REPORT...");
    process.exit(2);
  }
  return a;
}

// What the programs write for the report, run as a designer runs them in
// the report's folder: {file key: bytes}, as the page keys its files.
function commandLine(args, report, scratch) {
  const name = path.basename(report).replace(/\.[^.]*$/, "");
  const dir = fs.mkdtempSync(path.join(scratch, "cli-"));
  fs.copyFileSync(report, path.join(dir, name + ".rpt"));
  const check = spawnSync(path.resolve(args.vekcheck), ["--", name], { cwd: dir });
  const vek = spawnSync(path.resolve(args.vek), [name], { cwd: dir, encoding: "buffer" });
  const out = { "vekcheck.out": check.stdout, "vek.console": Buffer.concat([vek.stdout, vek.stderr]) };
  for (const ext of [".vek", ".pld"]) {
    const f = path.join(dir, name + ext);
    if (fs.existsSync(f)) out[name + ext] = fs.readFileSync(f);
  }
  const fixDir = path.join(dir, "fix");
  fs.mkdirSync(fixDir);
  fs.copyFileSync(report, path.join(fixDir, name + ".rpt"));
  const fix = spawnSync(path.resolve(args.vekcheck), ["--fix", "--", name], { cwd: fixDir });
  const fixed = path.join(fixDir, name + ".pld");
  const hasFix = fix.status !== 2 || !/unknown option/.test(fix.stderr);
  if (hasFix && fs.existsSync(fixed)) out["fix/" + name + ".pld"] = fs.readFileSync(fixed);
  const count = /: (\d+) warnings?, (\d+) notes?\n$/.exec(check.stdout.toString("latin1"));
  return { name, files: out, hasFix, warnings: count ? +count[1] : null, notes: count ? +count[2] : null };
}

class Page {
  static async open(url, scratch, offline) {
    const p = new Page();
    p.scratch = scratch;
    p.browser = await puppeteer.launch({
      executablePath: chromium, headless: true,
      args: ["--no-sandbox", "--allow-file-access-from-files=false"],
    });
    p.page = await p.browser.newPage();
    await p.page.setViewport({ width: 1400, height: 900 });
    p.requests = [];
    p.errors = [];
    p.page.on("request", (r) => p.requests.push(r.url()));
    p.page.on("pageerror", (e) => p.errors.push(e.message));
    p.page.on("console", (m) => { if (m.type() === "error") p.errors.push(m.text()); });
    p.cdp = await p.page.createCDPSession();
    if (offline) await p.page.setOfflineMode(true);
    await p.page.goto(url);
    return p;
  }

  // Drops the file on the drop zone, as a file dragged from a folder.
  async drop(file, as) {
    const bytes = fs.readFileSync(file).toString("base64");
    await this.page.evaluate((b64, name) => {
      const raw = atob(b64);
      const a = new Uint8Array(raw.length);
      for (let i = 0; i < raw.length; i++) a[i] = raw.charCodeAt(i);
      const dt = new DataTransfer();
      dt.items.add(new File([a], name));
      const zone = document.getElementById("drop");
      zone.dispatchEvent(new DragEvent("dragover", { dataTransfer: dt, bubbles: true, cancelable: true }));
      zone.dispatchEvent(new DragEvent("drop", { dataTransfer: dt, bubbles: true, cancelable: true }));
    }, bytes, as || path.basename(file));
    return this.waitEnded();
  }

  async pick(file) {
    const input = await this.page.$("#pick");
    await input.uploadFile(file);
    return this.waitEnded();
  }

  async waitEnded() {
    await this.page.waitForFunction(() => vekPage.designs().every((d) => d.ended), { timeout: 120000 });
    // The last design is on the screen with its links to save.
    await this.page.waitForFunction(() => {
      const s = document.getElementById("saves");
      return s.dataset.ended === "true" && +s.dataset.design === vekPage.designs().length - 1;
    }, { timeout: 10000 });
    const all = await this.page.evaluate(() => vekPage.designs());
    return all[all.length - 1];
  }

  // Saves every file that the page offers for the design shown into one
  // fresh folder, as a designer saves them into a download folder: {key:
  // {name, bytes}} of the files, each under the name that its link gives,
  // none of them renamed to make room for another.
  async saveAll() {
    const dir = fs.mkdtempSync(path.join(this.scratch, "saves-"));
    await this.cdp.send("Browser.setDownloadBehavior", { behavior: "allow", downloadPath: dir });
    const links = await this.page.$$eval("#saves a", (all) => all.map((a) => [a.dataset.file, a.download]));
    const saved = {};
    for (const [key, name] of links) {
      await this.page.click(`#saves a[data-file="${key}"]`);
      saved[key] = { name: name, bytes: await settled(path.join(dir, name), dir) };
    }
    const names = links.map(([, name]) => name);
    assert.strictEqual(new Set(names).size, names.length, `saved under names alike: ${names}`);
    assert.deepStrictEqual(fs.readdirSync(dir).sort(), [...names].sort(), "the files of the download folder");
    return saved;
  }

  async close() {
    await this.browser.close();
  }
}

// The bytes of a download once it is done: Chromium reserves the file's
// name with an empty file while the bytes go to a .crdownload beside it, so
// the download is done when no .crdownload is left and the file's size
// holds from one look to the next.
async function settled(file, dir) {
  let size = -1;
  for (let t = 0; t < 400; t++) {
    const partial = fs.readdirSync(dir).some((f) => f.endsWith(".crdownload"));
    if (!partial && fs.existsSync(file)) {
      const bytes = fs.readFileSync(file);
      if (bytes.length === size) return bytes;
      size = bytes.length;
    } else {
      size = -1;
    }
    await new Promise((r) => setTimeout(r, 50));
  }
  throw new Error("no download of " + file);
}

// The files of the page for the last report against the command line's,
// all saved into one folder: the fixed NAME.pld, the file for the
// translator, as NAME.pld, and vek's own beside it under a name of its own.
async function compareFiles(page, cli) {
  const keys = [cli.name + ".vek", cli.name + ".pld", "vekcheck.out"];
  if (cli.hasFix) keys.push("fix/" + cli.name + ".pld");
  const saved = await page.saveAll();
  const names = { [cli.name + ".vek"]: cli.name + ".vek", [cli.name + ".pld"]: cli.name + ".unfixed.pld",
                  ["fix/" + cli.name + ".pld"]: cli.name + ".pld", "vekcheck.out": cli.name + ".findings.txt" };
  for (const key of keys) {
    const want = cli.files[key];
    const got = saved[key];
    if (!want) {
      assert.ok(!got, `${cli.name}: the page saves ${key}, which the programs do not write`);
      continue;
    }
    assert.ok(got, `${cli.name}: the page does not save ${key}`);
    assert.strictEqual(got.name, names[key], `${cli.name}: ${key} saved as`);
    assert.ok(Buffer.compare(got.bytes, want) === 0,
              `${cli.name}: ${key} saved as ${got.name} differs from the programs' (${got.bytes.length} against ${want.length} bytes)`);
  }
  const shown = await page.page.evaluate(() => {
    const el = document.getElementById("console");
    return el ? el.textContent : "";
  });
  assert.strictEqual(shown, cli.files["vek.console"].toString("latin1"), `${cli.name}: vek's console as shown`);
}

async function checkReport(page, args, report, scratch, how) {
  const cli = commandLine(args, report, scratch);
  const d = how === "pick" ? await page.pick(report) : await page.drop(report);
  assert.ok(!d.message || d.messageKind === "warn", `${cli.name}: refused: ${d.message}`);
  assert.strictEqual(d.design, cli.name);
  assert.strictEqual(d.counted.warnings, cli.warnings, `${cli.name}: warnings counted`);
  assert.strictEqual(d.counted.notes, cli.notes, `${cli.name}: notes counted`);
  const plural = (n, one) => n + " " + one + (n === 1 ? "" : "s");
  assert.strictEqual(await page.page.$eval("#counts", (e) => e.textContent),
                     `${plural(cli.warnings, "warning")}, ${plural(cli.notes, "note")} in ${plural(d.lines, "line")}`,
                     `${cli.name}: the counts on the page`);
  const region = await page.page.evaluate(() => {
    const r = document.querySelector('#spacer .row[data-line="1"] .reg');
    return r ? [r.textContent, r.title] : null;
  });
  assert.deepStrictEqual(region, ["H", "header"], `${cli.name}: the first line's region`);
  assert.strictEqual(d.findings, cli.warnings + cli.notes, `${cli.name}: findings shown in the table`);
  const shown = await shownFindings(page);
  assert.deepStrictEqual(shown.map((f) => f.sentence), findingTexts(cli), `${cli.name}: the findings on the screen`);
  assert.strictEqual(shown.filter((f) => f.warned).length, cli.warnings, `${cli.name}: warnings shown in the table`);
  for (const f of shown) checkCause(cli, f);
  await compareFiles(page, cli);
  // The table's columns, put together, are the two design files.
  const columns = await page.page.evaluate((i) => vekPage.columns(i), d.index);
  const pld = cli.files[cli.name + ".pld"], fixed = cli.files["fix/" + cli.name + ".pld"];
  if (pld) assert.strictEqual(columns.vek, pld.toString("latin1"), `${cli.name}: the column of vek's lines is NAME.pld`);
  if (fixed) assert.strictEqual(columns.meant, fixed.toString("latin1"), `${cli.name}: the column as meant is the fixed NAME.pld`);
  // A design that vek refuses gets a message that says so.
  if (/on-chip RAM/.test(cli.files["vek.console"].toString("latin1")))
    assert.ok(d.message && d.message.startsWith("vek refuses"), `${cli.name}: the refusal as a message: ${d.message}`);
  return { cli, d };
}

// vekcheck's findings as the page shows them: its lines without the
// report's name in front.
function findingTexts(cli) {
  return cli.files["vekcheck.out"].toString("latin1").split("\n")
    .filter((l) => /^.*?\.rpt:\d+:\d+: /.test(l)).map((l) => l.replace(/^.*?\.rpt:/, ""));
}

// A finding's line in the table: vekcheck's line with the cause alone in
// the place of the whole text, which reads on past it, or, for a
// difference that no one text explains, the words that say so.
function checkCause(cli, f) {
  const kind = f.at.slice(f.at.lastIndexOf(" ["));
  assert.ok(f.sentence.endsWith(kind), `${cli.name}: the kind at the line: ${f.at}`);
  const cause = f.at.slice(0, -kind.length);
  assert.ok(f.sentence.startsWith(cause) || /: no one text or column of the line explains the difference$/.test(cause),
            `${cli.name}: the cause at the line '${f.at}' begins the finding '${f.sentence}'`);
  assert.ok(f.at.length < f.sentence.length || f.at === f.sentence, `${cli.name}: ${f.at}`);
}

// Every finding that the table puts on the screen, in order, read by
// scrolling it from top to bottom: what the line shows (at), the whole
// finding that opening it shows, and whether it is a warning.
async function shownFindings(page) {
  return page.page.evaluate(async () => {
    const table = document.getElementById("table");
    const frame = () => new Promise((r) => requestAnimationFrame(() => requestAnimationFrame(r)));
    const seen = new Map();
    for (table.scrollTop = 0; ; table.scrollTop += table.clientHeight / 2) {
      await frame();
      // Rows that the page does not hold come from its worker.
      while (!vekPage.drawn()) await frame();
      for (const row of document.querySelectorAll(".row")) {
        row.querySelectorAll(".finding").forEach((f, k) => seen.set(+row.dataset.line * 1000 + k, {
          at: f.querySelector("summary").textContent, sentence: f.querySelector(".sentence").textContent,
          warned: f.classList.contains("w"),
        }));
      }
      if (table.scrollTop + table.clientHeight >= table.scrollHeight - 1) break;
    }
    table.scrollTop = 0;
    return [...seen.keys()].sort((a, b) => a - b).map((k) => seen.get(k));
  });
}

// The lines of vekcheck's findings, in order.
function findingLines(cli) {
  return cli.files["vekcheck.out"].toString("latin1").split("\n")
    .map((l) => /^.*?\.rpt:(\d+):\d+: /.exec(l)).filter(Boolean).map((m) => +m[1]);
}

async function currentLine(page) {
  return page.page.evaluate(() => {
    const row = document.querySelector(".row.cur");
    return row ? +row.dataset.line : null;
  });
}

async function checkKeys(page, cli) {
  const lines = findingLines(cli);
  assert.ok(lines.length >= 2, "the example has findings to go through");
  const current = () => page.page.evaluate(() => document.getElementById("current").textContent);
  assert.strictEqual(await current(), "n and p go to the next and the previous finding.");
  // The page's own texts, which the C++ words.
  const own = await page.page.evaluate(() => ({
    saves: document.getElementById("saves").textContent,
    titles: [...new Set([...document.querySelectorAll("#spacer .finding > summary")].map((e) => e.title))],
    empty: [...new Set([...document.querySelectorAll("#spacer .empty")].map((e) => e.title))],
  }));
  assert.ok(own.saves.startsWith("Save: "), own.saves);
  assert.deepStrictEqual(own.titles, ["the whole finding"]);
  assert.deepStrictEqual(own.empty, ["an empty line"]);
  await page.page.click("#table");
  await page.page.keyboard.press("n");
  assert.strictEqual(await waitLine(page, lines[0]), lines[0], "n goes to the first finding");
  // The whole finding that n went to, with its place among them all.
  const first = await current();
  assert.ok(first.startsWith(`1 of ${lines.length}: line ${lines[0]}:`), first);
  await page.page.keyboard.press("n");
  assert.strictEqual(await waitLine(page, lines[1]), lines[1], "n goes to the second finding");
  await page.page.keyboard.press("p");
  assert.strictEqual(await waitLine(page, lines[0]), lines[0], "p goes back to the first");
  await page.page.keyboard.press("p");
  assert.strictEqual(await waitLine(page, lines[lines.length - 1]), lines[lines.length - 1], "p from the first goes to the last");
  await page.page.click("#next");
  assert.strictEqual(await waitLine(page, lines[0]), lines[0], "the next button goes on to the first");
}

async function waitLine(page, want) {
  for (let t = 0; t < 40; t++) {
    const got = await currentLine(page);
    if (got === want) return got;
    await new Promise((r) => setTimeout(r, 25));
  }
  return currentLine(page);
}

// The whole finding on demand: the first finding's line reached with the
// Tab key and opened with Enter shows the finding and its advice over the
// rows below, which stay where they are; Enter again closes it.
async function checkOnDemand(page) {
  const state = () => page.page.evaluate(() => {
    const f = document.querySelector("#spacer .finding");
    const whole = f.querySelector(".whole").getBoundingClientRect();
    return {
      focused: document.activeElement === f.querySelector("summary"),
      open: f.open, shown: whole.height > 0 && whole.width > 0,
      tops: [...document.querySelectorAll("#spacer .row")].map((r) => r.getBoundingClientRect().top),
      advice: f.querySelector(".advice").textContent,
    };
  });
  await page.page.evaluate(() => { document.getElementById("table").scrollTop = 0; });
  await page.page.focus("#table");
  await new Promise((r) => setTimeout(r, 100));
  const before = await state();
  assert.ok(!before.open && !before.shown, "a finding is closed at first: " + JSON.stringify(before));
  let reached = false;
  for (let t = 0; t < 40 && !reached; t++) {
    await page.page.keyboard.press("Tab");
    reached = (await state()).focused;
  }
  assert.ok(reached, "the Tab key reaches a finding's line");
  await page.page.keyboard.press("Enter");
  await new Promise((r) => setTimeout(r, 100));
  const opened = await state();
  assert.ok(opened.open && opened.shown, "Enter shows the whole finding");
  assert.ok(opened.advice.length > 0, "with its advice");
  assert.deepStrictEqual(opened.tops, before.tops, "no row moves");
  await page.page.keyboard.press("Enter");
  await new Promise((r) => setTimeout(r, 100));
  assert.ok(!(await state()).shown, "Enter again closes it");
}

async function checkOnlyFindings(page, cli) {
  await page.page.click("#only");
  await new Promise((r) => setTimeout(r, 100));
  const rows = await page.page.evaluate(() =>
    [...document.querySelectorAll(".row")].map((r) => [+r.dataset.line, r.querySelectorAll(".finding").length]));
  const lines = [...new Set(findingLines(cli))];
  assert.deepStrictEqual(rows.map((r) => r[0]), lines.slice(0, rows.length), "only the lines with findings, in order");
  assert.ok(rows.every((r) => r[1] > 0));
  await page.page.click("#only");
}

// What the design on the screen hides: reads the whole table, scrolled
// from top to bottom and at each end sideways, and returns every text that
// is cut off where it cannot be scrolled to (clipped by a box, a line of a
// column reaching into the next, a cell or a finding's line past the end
// of the table's sideways scroll), every
// line of vek's or as meant that is not one line high or is empty without
// its mark, and whether the current finding is covered or clipped, and
// counts the empty lines and the cells without lines seen. The table is
// left scrolled as it was.
async function layoutFaults(page) {
  return page.page.evaluate(async () => {
    const faults = [];
    const table = document.getElementById("table");
    const frame = () => new Promise((r) => requestAnimationFrame(() => requestAnimationFrame(r)));
    // Two frames, then until the rows in view have come from the worker.
    const drawn = async () => {
      await frame();
      for (let t = 0; t < 100 && !vekPage.drawn(); t++) await frame();
    };
    const textRight = (el) => {
      const range = document.createRange();
      range.selectNodeContents(el);
      return range.getBoundingClientRect().right;
    };
    const name = (el) => (el.closest(".row") ? "line " + el.closest(".row").dataset.line + " " : "") +
                         el.className + " '" + el.textContent.slice(0, 40) + "'";
    for (const el of document.querySelectorAll("body *")) {
      const style = getComputedStyle(el);
      if (style.display === "none" || el.closest("[hidden]")) continue;
      const clips = (o) => o === "hidden" || o === "clip";
      if ((clips(style.overflowX) && el.scrollWidth > el.clientWidth + 1) ||
          (clips(style.overflowY) && el.scrollHeight > el.clientHeight + 1))
        faults.push("clipped: " + name(el));
    }
    const line = parseFloat(getComputedStyle(table).lineHeight);
    const [top, left, pageTop] = [table.scrollTop, table.scrollLeft, window.scrollY];
    let empty = 0, none = 0;
    const seen = new Set();
    for (table.scrollTop = 0; ; table.scrollTop += table.clientHeight / 2) {
      for (const left of [0, table.scrollWidth]) {
        table.scrollLeft = left;
        await drawn();
        const box = table.getBoundingClientRect();
        const end = box.left - table.scrollLeft + table.scrollWidth + 1;
        for (const row of document.querySelectorAll(".row")) {
          for (const cell of row.querySelectorAll(".text, .vek, .meant")) {
            const c = cell.getBoundingClientRect();
            if (c.right > end) faults.push("past the table's end: " + name(cell));
            const lines = cell.classList.contains("text") ? [cell] : [...cell.children];
            if (lines.length === 0) faults.push("a cell without a line: " + name(cell));
            for (const l of lines) {
              if (l.textContent && textRight(l) > c.right + 0.5) faults.push("reaches into the next column: " + name(l));
              if (l === cell) continue;
              if (Math.abs(l.getBoundingClientRect().height - line) > 0.5)
                faults.push("not one line high: " + name(l));
              const key = row.dataset.line + cell.className + [...cell.children].indexOf(l);
              if (l.classList.contains("none")) {
                if (!seen.has(key)) none++;
              } else if (l.textContent === "") {
                if (!l.classList.contains("empty")) faults.push("an empty line without its mark: " + name(l));
                else if (!seen.has(key)) empty++;
              }
              seen.add(key);
            }
          }
          for (const l of row.querySelectorAll(".finding > summary > div")) {
            if (textRight(l) > end) faults.push("past the table's end: " + name(l));
            if (Math.abs(l.getBoundingClientRect().height - line) > 0.5)
              faults.push("not one line high: " + name(l));
          }
        }
      }
      if (table.scrollTop + table.clientHeight >= table.scrollHeight - 1) break;
    }
    table.scrollTop = top;
    table.scrollLeft = left;
    window.scrollTo(0, pageTop);
    await frame();
    const current = document.getElementById("current");
    const c = current.getBoundingClientRect(), t = table.getBoundingClientRect();
    if (c.bottom > t.top + 0.5 && c.top < t.bottom) faults.push("the current finding is under the table");
    if (current.scrollHeight > current.clientHeight + 1) faults.push("the current finding is cut");
    const con = document.getElementById("console");
    if (con.offsetParent && con.scrollTop + con.clientHeight < con.scrollHeight - 1)
      faults.push("vek's console does not show its end");
    return { faults: [...new Set(faults)], empty, none };
  });
}

// The layout at one window size: the design on the screen shows every byte
// and every empty line of vek's; returns what it counted.
async function checkLayout(page, what) {
  const got = await layoutFaults(page);
  assert.deepStrictEqual(got.faults, [], `${what}: text cut off or lines without height`);
  return got;
}

// The window sizes of the screenshots: a 1400 by 900 window, one 800 wide,
// and the first at 200% zoom, which has half as many CSS pixels each way,
// each two pixels of the screen.
const kSizes = [
  { name: "1400x900", view: { width: 1400, height: 900 } },
  { name: "800x900", view: { width: 800, height: 900 } },
  { name: "zoom200", view: { width: 700, height: 450, deviceScaleFactor: 2 } },
];

// The empty lines of a design file, but the one that ends it.
function emptyLines(file) {
  return file ? file.toString("latin1").split("\r\n").filter((l) => l === "").length - 2 : 0;
}

// At each size, every design dropped shows every byte and every empty line
// of vek's; a screenshot of the fixture of every rule, with a finding
// current, goes into out for each.
async function checkSizes(page, args, out) {
  const all = await page.page.evaluate(() => vekPage.designs());
  const tabs = await page.page.$$("#tabs button");
  const clis = all.map((d) => commandLine(args, args.reports[d.index], page.scratch));
  for (const size of kSizes) {
    await page.page.setViewport(size.view);
    for (const d of all) {
      await tabs[d.index].click();
      const got = await checkLayout(page, `${d.name} at ${size.name}`);
      const cli = clis[d.index];
      const want = emptyLines(cli.files[cli.name + ".pld"]) + emptyLines(cli.files["fix/" + cli.name + ".pld"]);
      assert.strictEqual(got.empty, want, `${d.name} at ${size.name}: the empty lines marked`);
      assert.ok(got.none > 0, `${d.name}: the lines that vek does not convert say so`);
    }
    const full = all.find((d) => d.name === "full.rpt") || all[0];
    await tabs[full.index].click();
    await page.page.click("#table");
    await page.page.keyboard.press("n");
    await page.page.keyboard.press("n");
    await new Promise((r) => setTimeout(r, 100));
    assert.deepStrictEqual((await layoutFaults(page)).faults, [], `${full.name} at ${size.name}, a finding current`);
    await page.page.screenshot({ path: path.join(out, `layout-${size.name}.png`) });
    console.log(`ok at ${size.name}: every byte can be read, every empty line of vek's has a height`);
  }
  await page.page.setViewport(kSizes[0].view);
}

async function checkRefused(page, file, as, text) {
  const d = await page.drop(file, as);
  assert.strictEqual(d.messageKind, "refuse", `${as}: refused`);
  assert.ok(d.message.includes(text), `${as}: the message '${d.message}' says '${text}'`);
  const shown = await page.page.evaluate(() => document.getElementById("message").textContent);
  assert.strictEqual(shown, d.message, `${as}: the message is on the page`);
}

function checkRequests(page, pageUrl) {
  const away = page.requests.filter((u) => u !== pageUrl && !/^(blob|data):/.test(u));
  assert.deepStrictEqual(away, [], "requests that left the page");
  assert.deepStrictEqual(page.errors, [], "errors in the page");
}

async function main() {
  const args = parseArgs(process.argv.slice(2));
  const scratch = fs.mkdtempSync(path.join(os.tmpdir(), "vek-page-"));
  const out = args.out || scratch;
  fs.mkdirSync(out, { recursive: true });
  const pageUrl = "file://" + path.resolve(args.page);
  const page = await Page.open(pageUrl, scratch, false);
  let failed = false;
  try {
    const offline = await page.page.$eval("#offline", (e) => e.textContent);
    assert.ok(/offline/i.test(offline), "the page says that it works offline");
    const [first, ...rest] = args.reports;
    const example = await checkReport(page, args, first, scratch, "pick");
    console.log(`ok ${example.cli.name}: picked; files as the programs write them`);
    for (const report of rest) {
      const r = await checkReport(page, args, report, scratch, "drop");
      console.log(`ok ${r.cli.name}: dropped; ${r.d.lines} lines, ${r.d.findings} findings; files as the programs write them`);
    }
    if (!example.cli.hasFix) console.log("note: vekcheck has no --fix here: the fixed NAME.pld is not compared");
    // The example again, for the keys, the switch and the screenshot.
    await page.page.click("#tabs button");
    await checkKeys(page, example.cli);
    console.log("ok n, p and the buttons go from finding to finding");
    await checkOnDemand(page);
    console.log("ok a finding shows its cause at the line, and the whole finding opened from the keyboard");
    await checkOnlyFindings(page, example.cli);
    console.log("ok the switch shows only the lines with findings");
    // The README's screenshot, of this build.
    await page.page.screenshot({ path: path.join(out, "page.png") });
    await checkSizes(page, args, out);
    const empty = path.join(scratch, "empty.rpt");
    fs.writeFileSync(empty, "");
    await checkRefused(page, empty, "empty.rpt", "is empty");
    const prose = path.join(scratch, "notes.rpt");
    fs.writeFileSync(prose, "Notes on the board\r\n\r\n".repeat(6) + "Ask about the clock.\r\n");
    const nd = await page.drop(prose);
    assert.strictEqual(nd.messageKind, "warn", "a file without a design gets a warning");
    assert.ok(nd.message.includes("holds no design"), nd.message);
    const binary = path.join(scratch, "binary.rpt");
    fs.writeFileSync(binary, Buffer.from(Array.from({ length: 4096 }, (_, i) => (i * 7919) & 255)));
    await checkRefused(page, binary, "binary.rpt", "binary data");
    // A report of 500 MB, sparse on disk: picked, so that only the page's
    // own reads touch it.
    const huge = path.join(scratch, "huge.rpt");
    fs.writeFileSync(huge, "");
    fs.truncateSync(huge, 500 * 1024 * 1024);
    const input = await page.page.$("#pick");
    await input.uploadFile(huge);
    const d = await page.waitEnded();
    assert.ok(d.message && d.message.includes("too large"), `huge.rpt: ${d.message}`);
    console.log("ok empty, binary, designless and too large files each get their message");
    await checkUtf8Name(page, scratch);
    console.log("ok a file name in UTF-8 is shown as it is");
    await checkTooMuch(page, args, scratch);
    console.log("ok a report that expands to more than the page holds is refused early, and the page goes on");
    await checkPolicy(page, args);
    console.log("ok the page runs its own script, by its hash, and no other");
    checkRequests(page, pageUrl);
    console.log("ok no request left the page's file, blob: and data: URLs");
  } catch (e) {
    console.error("FAIL " + e.message);
    failed = true;
  } finally {
    await page.close();
  }
  if (!failed) failed = !(await offlineCopy(args, scratch));
  if (!failed) failed = !(await faultyPage(args, scratch));
  fs.rmSync(scratch, { recursive: true, force: true });
  process.exit(failed ? 1 : 0);
}

async function checkUtf8Name(page, scratch) {
  const empty = path.join(scratch, "empty.rpt");
  await checkRefused(page, empty, "\u00fcn\u00ef.rpt", "\u00fcn\u00ef.rpt is empty");
}

// 4,000 declarations whose ranges expand to 10,000 names each in the line
// as meant, 75 KB a line: refused with a message that says why, long
// before the end, holding no rows; the page then converts a report again.
async function checkTooMuch(page, args, scratch) {
  const lines = ["CHIP  big  iFX780"];
  for (let i = 0; i < 4000; i++) lines.push(`PIN 5  A${i}[9999:0] COMB`);
  const file = path.join(scratch, "expand.rpt");
  fs.writeFileSync(file, "h\r\n".repeat(7) + lines.join("\r\n") + "\r\n");
  const started = Date.now();
  const d = await page.drop(file);
  assert.strictEqual(d.messageKind, "refuse", `expand.rpt: ${d.message}`);
  assert.ok(/^expand\.rpt is too much for the page: by line \d+, .* pass 128 MB, .*command line/.test(d.message),
            d.message);
  assert.strictEqual(d.lines, 0, "a refused report's rows are not kept");
  assert.ok(Date.now() - started < 60000, "refused within a minute");
  const again = await page.drop(args.reports[0], "again.rpt");
  assert.ok(!again.message && again.counted, "the page converts the next report");
}

// The Content-Security-Policy names the hash of the page's one script and
// allows no inline script besides; a script put into the page does not run.
async function checkPolicy(page, args) {
  const html = fs.readFileSync(args.page, "utf8");
  const policy = /http-equiv="Content-Security-Policy" content="([^"]*)"/.exec(html)[1];
  const scripts = /script-src ([^;]*)/.exec(policy)[1].split(" ");
  const text = /<script>([\s\S]*?)<\/script>/.exec(html)[1];
  const hash = "'sha256-" + require("crypto").createHash("sha256").update(text, "utf8").digest("base64") + "'";
  assert.deepStrictEqual(scripts, [hash, "'wasm-unsafe-eval'"], "the scripts that the policy allows");
  const before = page.errors.length;
  const ran = await page.page.evaluate(async () => {
    const s = document.createElement("script");
    s.textContent = "window.injectedRan = true;";
    document.body.appendChild(s);
    const b = document.createElement("button");
    b.setAttribute("onclick", "window.injectedRan = true;");
    document.body.appendChild(b);
    b.click();
    await new Promise((r) => setTimeout(r, 50));
    b.remove();
    s.remove();
    return window.injectedRan === true;
  });
  assert.strictEqual(ran, false, "an inline script put into the page ran");
  // What the browser said of the refused scripts is no error of the page.
  page.errors.splice(before).forEach((e) => assert.ok(/Content Security Policy/.test(e), e));
}

// A copy of the page whose worker fails on purpose: for the design
// "abort" the module aborts as it does out of memory, and for the design
// "tmpfail" the temporary file of vekcheck --fix cannot be made. The page
// says what happened in plain words, shows what vekcheck wrote to its
// standard error, and tells two reports of one name apart.
async function faultyPage(args, scratch) {
  const shim = `
const patch = (M) => {
  const ccall = M.ccall;
  M.ccall = function (name, type, types, values) {
    if (name === "vek_web_convert" && values[0] === "abort")
      throw new WebAssembly.RuntimeError("Aborted(). Build with -s ASSERTIONS=1 for more info.");
    return ccall.apply(this, arguments);
  };
  const open = M.FS.open;
  M.FS.open = function (p) {
    if (/tmpfail\.pld\.[^/]*\.tmp$/.test(p)) throw new M.FS.ErrnoError(${"2"});
    return open.apply(this, arguments);
  };
  return M;
};
// The module that follows an aborted one fails in the same ways.
const startPlain = start;
start = () => startPlain().then(patch);
ready = ready.then(patch);
`;
  const html = fs.readFileSync(args.page, "utf8");
  const at = html.indexOf("</script>", html.indexOf('id="worker-source"'));
  const dir = fs.mkdtempSync(path.join(scratch, "faulty-"));
  const file = path.join(dir, "vek.html");
  fs.writeFileSync(file, html.slice(0, at) + shim + html.slice(at));
  const page = await Page.open("file://" + file, scratch, false);
  try {
    const report = args.reports[0];
    const aborted = await page.drop(report, "abort.rpt");
    assert.strictEqual(aborted.messageKind, "refuse");
    assert.strictEqual(aborted.message,
                       "The page could not finish abort.rpt: vek and vekcheck, which run inside this page, " +
                       "stopped, most likely because this browser tab ran out of memory. Convert it with the " +
                       "programs on the command line: vekcheck NAME, then vek NAME. " +
                       "(The browser said: RuntimeError: Aborted().)");
    const shown = await page.page.evaluate(() => document.getElementById("message").textContent);
    assert.strictEqual(shown, aborted.message, "the message is on the page");
    console.log("ok a module that aborts gets a message in plain words, and the page goes on");

    const failed = await page.drop(report, "tmpfail.rpt");
    assert.ok(failed.counted, "the findings are shown");
    assert.strictEqual(failed.errors.length, 1, failed.errors.join("|"));
    assert.ok(/^vekcheck --fix tmpfail, on its standard error:\nvekcheck: can't [^\n]*: Permission denied/
              .test(failed.errors[0]), failed.errors[0]);
    const errors = await page.page.evaluate(() => {
      const e = document.getElementById("check-errors");
      return e.hidden ? null : e.textContent;
    });
    assert.strictEqual(errors, failed.errors[0], "vekcheck's standard error is on the page");
    console.log("ok what vekcheck writes to its standard error is shown");

    await page.drop(report, "same.rpt");
    await page.drop(args.reports[1] || report, "same.rpt");
    const tabs = await page.page.$$eval("#tabs button", (bs) => bs.map((b) => [b.textContent, b.title]));
    const same = tabs.filter(([t]) => t.startsWith("same.rpt"));
    assert.strictEqual(same.length, 2);
    assert.ok(same[0][0].startsWith("same.rpt [1]") && same[1][0].startsWith("same.rpt [2]"), tabs.join("|"));
    assert.ok(/^the report 2 of 2 named same\.rpt: \d+ bytes, changed /.test(same[1][1]), same[1][1]);
    assert.ok(!tabs.find(([t]) => t.startsWith("abort.rpt [")), "a name of its own gets no number");
    console.log("ok two reports of one name have tabs told apart");
    return true;
  } catch (e) {
    console.error("FAIL faulty page: " + e.message);
    return false;
  } finally {
    await page.close();
  }
}

// The page alone in a fresh folder, opened with the network off.
async function offlineCopy(args, scratch) {
  const dir = fs.mkdtempSync(path.join(scratch, "alone-"));
  fs.copyFileSync(args.page, path.join(dir, "vek.html"));
  const url = "file://" + path.join(dir, "vek.html");
  const page = await Page.open(url, scratch, true);
  try {
    await checkReport(page, args, args.reports[0], scratch, "drop");
    checkRequests(page, url);
    console.log("ok the page alone in a folder, with no network, converts the example");
    return true;
  } catch (e) {
    console.error("FAIL offline copy: " + e.message);
    return false;
  } finally {
    await page.close();
  }
}

main();
