// The page's script: takes dropped or picked reports, hands each to the
// worker, and lays out what the C++ sends back: the records of the report's
// lines, the counts, the messages, vek's console and the files to save. It
// decides nothing of the conversion. The table shows only the rows in view,
// so that a report of any length scrolls as one of a few lines.
"use strict";

const $ = (id) => document.getElementById(id);
const kLine = 18;  // px, as --line in the style

// Record fields, as the C++ forms them; a line of vek's or as meant is
// [text, note, empty], a finding an object of its parts: severity, kind,
// columns, cause, at (what the table shows under the line), breaks (where
// the lines of at after the first begin), sentence (the whole finding) and
// advice.
const NUM = 0, REGION = 1, TEXT = 2, VEK = 3, MEANT = 4, FINDINGS = 5,
      MARKS = 6, VEK_NONE = 7, MEANT_NONE = 8, WARNED = 9;

// Whether the window is too narrow for the columns side by side, which
// then stand one below the other in each row, as the style's query says.
const kStacked = window.matchMedia("(max-width: 1349px)");

const designs = [];
let shown = null;  // the design on screen
let worker = null;
// The texts that the page shows by itself, as the C++ gives them when the
// module starts (append_page_texts_json), each with its places in braces.
let texts = null;

// The text t with each place in braces filled from values.
function fill(t, values) {
  return t.replace(/\{(\w+)\}/g, (place, k) => (k in values ? String(values[k]) : place));
}

function startWorker() {
  const source = $("worker-source").textContent;
  const url = URL.createObjectURL(new Blob([source],
                                           { type: "text/javascript" }));
  worker = new Worker(url);
  worker.onmessage = (e) => take(e.data);
  worker.onerror = (e) => {
    e.preventDefault();
    for (const d of designs) {
      if (!d.ended) failed(d, stoppedMessage(d, e.message || String(e)));
    }
    startWorker();
  };
}

// The message for a report whose conversion stopped inside the page (the
// module aborted, or the worker failed), in the C++'s words, with the
// browser's own words last, without the advice of the module's build; the
// browser's words alone where the module never started.
function stoppedMessage(d, detail) {
  let said = String(detail);
  if (!texts) return said;
  const cut = said.indexOf(texts.cut);
  if (cut >= 0) said = said.slice(0, cut).trimEnd();
  return fill(texts.stopped, { name: d.name, said: said });
}

function newDesign(file) {
  const d = {
    id: designs.length, file: file, name: file.name, counted: null,
    message: null, messageKind: "", files: null, ended: false, done: 0,
    console: "", current: -1, started: performance.now(), times: {},
    errors: [],  // what vekcheck wrote to its standard error, each run's
  };
  clearRows(d);
  designs.push(d);
  return d;
}

// A growing list of numbers, held in a typed array; view() is the part
// in use.
class Numbers {
  constructor(Type) {
    this.Type = Type;
    this.a = new Type(1024);
    this.length = 0;
  }
  push(v) {
    if (this.length === this.a.length) {
      const b = new this.Type(this.a.length * 2);
      b.set(this.a);
      this.a = b;
    }
    this.a[this.length++] = v;
  }
  last() {
    return this.a[this.length - 1];
  }
  view() {
    return this.a.subarray(0, this.length);
  }
}

// What the page holds of a design's rows: for each row the lines that it
// takes with its columns side by side and stacked and the number of its
// findings, as the C++ gives them, and the positions that follow from
// them, in typed arrays; the longest lines of its columns; the rows
// themselves only near the view (cache), which the worker gives as they
// scroll into it.
function clearRows(d) {
  Object.assign(d, {
    count: 0, columns: new Numbers(Int32Array), stackedLines: new Numbers(Int32Array),
    found: new Numbers(Int32Array), stacked: kStacked.matches,
    widths: [0, 0, 0],  // the longest line of each text column, as the C++ gives it
    saves: [],
    severities: new Map(),  // row index: severities, until the row is laid out
    cache: new Map(), asked: null, waiters: [], current: -1,
    opened: new Set(),  // "line:k" of each finding opened
  });
  layOutAll(d);
}

function layOutAll(d) {
  Object.assign(d, {
    tops: new Numbers(Float64Array),
    // Each finding as its row's index and its place in the row, in report
    // order.
    findRow: new Numbers(Int32Array), findK: new Numbers(Int32Array),
    only: new Numbers(Int32Array), onlyTops: new Numbers(Float64Array),
  });
  d.tops.push(0);
  d.onlyTops.push(0);
}

// The lines of the page that row i takes, as the C++ counts them: with
// the columns side by side or stacked, and its findings wrapped.
function rowLines(d, i) {
  return d.stacked ? d.stackedLines.a[i] : d.columns.a[i];
}

function addRows(d, j) {
  for (const [i, sev] of j.f) d.severities.set(i, sev);
  j.w.forEach((w, k) => { d.widths[k] = Math.max(d.widths[k], w); });
  j.n.forEach((n, k) => {
    const i = d.count++;
    const sev = d.severities.get(i) || "";
    d.severities.delete(i);
    d.columns.push(n);
    d.stackedLines.push(j.s[k]);
    d.found.push(sev.length);
    layOut(d, i);
  });
}

// Row i below the rows before it, with its findings (d.found).
function layOut(d, i) {
  const h = rowLines(d, i) * kLine;
  d.tops.push(d.tops.last() + h);
  const found = d.found.a[i];
  if (!found) return;
  for (let k = 0; k < found; k++) {
    d.findRow.push(i);
    d.findK.push(k);
  }
  d.only.push(i);
  d.onlyTops.push(d.onlyTops.last() + h);
}

// The finding n of the design, in report order: [row index, its place in
// the row].
function finding(d, n) {
  return [d.findRow.a[n], d.findK.a[n]];
}

// Findings that the check told after their line's row had come: each
// row that gets one grows, and the rows are laid out again.
function addLate(d, late) {
  for (const [i, sev, lines] of late) {
    d.found.a[i] += sev.length;
    d.columns.a[i] += lines;
    d.stackedLines.a[i] += lines;
    d.cache.delete(i);
  }
  layOutAll(d);
  d.current = -1;
  for (let i = 0; i < d.count; i++) layOut(d, i);
}

// The rows laid out again, with the columns side by side or stacked as
// the window now has them.
function restack(d) {
  d.stacked = kStacked.matches;
  const current = d.current;
  layOutAll(d);
  for (let i = 0; i < d.count; i++) layOut(d, i);
  d.current = current;
}

// Rows that came from the worker, kept while they are near the view.
function keepRows(d, from, rows) {
  rows.forEach((r, k) => d.cache.set(from + k, r));
  d.asked = null;
  if (d.cache.size > 6000) {
    const keep = visibleRange(d);
    for (const i of d.cache.keys()) {
      if (i < keep.from - 2000 || i > keep.to + 2000) d.cache.delete(i);
    }
  }
  const waiting = d.waiters;
  d.waiters = [];
  for (const w of waiting) {
    if (w.from >= from && w.to <= from + rows.length) w.resolve(rows.slice(w.from - from, w.to - from));
    else d.waiters.push(w);
  }
}

// Asks the worker for the rows [from, to), unless they are on their way.
function askRows(d, from, to) {
  if (d.asked && d.asked[0] <= from && d.asked[1] >= to) return;
  d.asked = [from, to];
  worker.postMessage({ type: "rows", id: d.id, from: from, to: to });
}

// The rows [from, to) of a design, whether kept or not.
function fetchRows(d, from, to) {
  return new Promise((resolve) => {
    d.waiters.push({ from, to, resolve });
    d.asked = null;
    askRows(d, from, to);
  });
}

function take(m) {
  if (m.type === "texts") {
    texts = JSON.parse(m.text);
    return;
  }
  const d = designs[m.id];
  if (!d) return;
  if (m.type === "json") {
    const j = JSON.parse(m.text);
    if (j.t === "rows") {
      if (j.n) addRows(d, j);
      if (j.rows) keepRows(d, j.from, j.rows);
    } else if (j.t === "late") addLate(d, j.f);
    else if (j.t === "count") d.counted = j;
    else if (j.t === "regions") d.regions = j.regions;
    else if (j.t === "table") d.tableDone = true;
    else if (j.t === "saves") d.saves = j.files;
    else if (j.t === "stderr") d.errors.push(j.text);
    else if (j.t === "refuse" || j.t === "warn") {
      d.message = j.text;
      d.messageKind = j.t;
      // A refused report's rows so far are not kept.
      if (j.t === "refuse") clearRows(d);
    } else if (j.t === "done") {
      d.status = j;
    }
  } else if (m.type === "progress") {
    d.done = m.done;
  } else if (m.type === "end") {
    d.ended = true;
    d.done = 1;
    d.design = m.name;
    d.files = m.files;
    d.console = m.console ? latin1(m.console) : "";
  } else if (m.type === "file") {
    saveFile(d, m.key, m.blob);
  } else if (m.type === "lost") {
    d.message = fill(texts.lost, { name: d.name });
    d.messageKind = "refuse";
    d.files = null;
    clearRows(d);
  } else if (m.type === "failed") {
    failed(d, stoppedMessage(d, m.text));
  }
  if (d === shown) schedule();
  drawTabs();
}

function failed(d, text) {
  clearRows(d);
  d.ended = true;
  d.done = 1;
  d.message = text;
  d.messageKind = "refuse";
  if (d === shown) schedule();
  drawTabs();
}

function latin1(bytes) {
  let s = "";
  for (let i = 0; i < bytes.length; i += 8192) {
    s += String.fromCharCode.apply(null, bytes.subarray(i, i + 8192));
  }
  return s;
}

function addFiles(files) {
  let first = null;
  for (const f of files) {
    const d = newDesign(f);
    worker.postMessage({ id: d.id, file: f });
    if (!first) first = d;
  }
  if (first) show(first);
}

// Tabs, one for each dropped report.
function drawTabs() {
  const nav = $("tabs");
  while (nav.children.length < designs.length) {
    const d = designs[nav.children.length];
    const b = document.createElement("button");
    b.onclick = () => show(d);
    nav.appendChild(b);
  }
  designs.forEach((d, i) => {
    const b = nav.children[i];
    b.className = d === shown ? "active" : "";
    // Reports of one name are told apart by the order they came in, and
    // by their size and time in the tab's title.
    const same = designs.filter((o) => o.name === d.name);
    let label = d.name;
    b.title = d.name + ": " + d.file.size + " bytes, changed " +
              new Date(d.file.lastModified).toLocaleString();
    if (same.length > 1) {
      const nth = same.indexOf(d) + 1;
      label += " [" + nth + "]";
      b.title = "the report " + nth + " of " + same.length + " named " + b.title;
    }
    if (d.counted) label += " " + d.counted.texts.tab;
    else if (d.message && d.messageKind === "refuse") label += " (refused)";
    else if (!d.ended) label += " \u2026";
    b.textContent = label;
  });
}

function show(d) {
  shown = d;
  $("design").hidden = false;
  $("only").checked = !!d.onlyFindings;
  $("table").scrollTop = d.scroll || 0;
  drawTabs();
  schedule();
}

let pending = false;

function schedule() {
  if (pending) return;
  pending = true;
  requestAnimationFrame(() => {
    pending = false;
    draw();
  });
}

function draw() {
  const d = shown;
  if (!d) return;
  $("bar-fill").style.width = Math.round(d.done * 100) + "%";
  $("bar").style.visibility = d.ended ? "hidden" : "visible";
  const msg = $("message");
  msg.hidden = !d.message;
  msg.textContent = d.message || "";
  msg.className = "message " + d.messageKind;
  const errors = $("check-errors");
  errors.hidden = d.errors.length === 0;
  errors.textContent = d.errors.join("\n");
  drawCounts(d);
  drawSaves(d);
  drawConsole(d);
  drawCurrent(d);
  fitTable(d);
  drawRows(d);
}

// vek's console, scrolled to its end: the completion notice or the
// refusal that ends it.
function drawConsole(d) {
  const c = $("console");
  $("console-box").hidden = !d.console;
  if (c.textContent !== d.console) {
    c.textContent = d.console;
    c.scrollTop = c.scrollHeight;
  }
}

// The columns as wide as the longest line of each, at least 79
// characters, so that every byte of every line can be scrolled to, side
// by side or stacked as the window's width has them.
function fitTable(d) {
  const table = $("table");
  table.style.setProperty("--wt", d.widths[0] + 1);
  table.style.setProperty("--wv", d.widths[1] + 1);
  table.style.setProperty("--wm", d.widths[2] + 1);
  table.style.setProperty("--wx", Math.max(...d.widths) + 1);
  if (d.stacked !== kStacked.matches) restack(d);
}

// The whole text of the finding that n and p went to.
function drawCurrent(d) {
  const c = $("current");
  if (d.current < 0) {
    c.textContent = d.findRow.length ? texts.hint : "";
    c.className = "current";
    return;
  }
  const [i, k] = finding(d, d.current);
  const r = d.cache.get(i);
  if (!r) {
    // The row is on its way; drawRows asked for it.
    c.textContent = fill(texts.waiting, { n: d.current + 1, m: d.findRow.length });
    return;
  }
  const f = r[FINDINGS][k];
  c.className = "current " + f.severity;
  c.textContent = fill(texts.current, { n: d.current + 1, m: d.findRow.length, finding: f.sentence });
}

function drawCounts(d) {
  const c = $("counts");
  c.textContent = "";
  if (!d.counted) return;
  const w = document.createElement("span");
  w.className = "w";
  w.textContent = d.counted.texts.warnings;
  const n = document.createElement("span");
  n.className = "n";
  n.textContent = d.counted.texts.notes;
  c.append(w, ", ", n, " " + d.counted.texts.lines);
}

// The files to save, under the names that the C++ gives them.
function drawSaves(d) {
  const s = $("saves");
  if (s.dataset.design === String(d.id) && s.dataset.ended === String(d.ended)) return;
  s.dataset.design = d.id;
  s.dataset.ended = d.ended;
  for (const a of s.querySelectorAll("a")) forgetFile(a);
  s.textContent = "";
  if (!d.files) return;
  s.append(texts.save);
  for (const [key, fileName, link, title] of d.saves) {
    if (!(key in d.files)) continue;
    const a = document.createElement("a");
    a.href = "#";
    a.onclick = (e) => askFile(e, d, a);
    a.download = fileName;
    a.title = title;
    a.dataset.file = key;
    a.textContent = link;
    s.append(a);
  }
}

// A file to save is made again by the worker when its link is clicked, so
// that the page holds none of them; it goes out as soon as it comes, and
// is let go a minute later.
function askFile(e, d, a) {
  if (a.dataset.ready === "1") return;
  e.preventDefault();
  if (a.dataset.asked === "1") return;
  a.dataset.asked = "1";
  worker.postMessage({ type: "save", id: d.id, key: a.dataset.file });
}

function saveFile(d, key, blob) {
  const a = [...$("saves").querySelectorAll("a")].find((l) => l.dataset.file === key);
  if (a) a.dataset.asked = "";
  if (!blob) {
    // The programs could not read the report again.
    const save = d.saves.find((s) => s[0] === key);
    d.message = fill(texts.unsaved, { file: save ? save[1] : key, name: d.name });
    d.messageKind = "warn";
    return;
  }
  if (!a || $("saves").dataset.design !== String(d.id)) return;
  a.href = URL.createObjectURL(new Blob([blob], { type: "application/octet-stream" }));
  a.dataset.ready = "1";
  a.dataset.asked = "";
  a.click();
  setTimeout(() => forgetFile(a), 60000);
}

function forgetFile(a) {
  if (a.dataset.ready !== "1") return;
  URL.revokeObjectURL(a.href);
  a.href = "#";
  a.dataset.ready = "";
}

// The rows in view, with some beyond each end, as row indices.
function visibleRange(d) {
  const table = $("table");
  const { idx, tops } = visibleList(d);
  const count = tops.length - 1;
  if (count === 0) return { from: 0, to: 0 };
  const a = firstBelow(tops, table.scrollTop - 200);
  let b = a;
  while (b < count && tops[b] < table.scrollTop + table.clientHeight + 200) b++;
  return idx ? { from: idx[a], to: b > a ? idx[b - 1] + 1 : idx[a] }
             : { from: a, to: b };
}

function visibleList(d) {
  return d.onlyFindings ? { idx: d.only.view(), tops: d.onlyTops.view() }
                        : { idx: null, tops: d.tops.view() };
}

// The first entry whose row ends below y.
function firstBelow(tops, y) {
  let lo = 0, hi = tops.length - 2;
  while (lo < hi) {
    const mid = (lo + hi) >> 1;
    if (tops[mid + 1] <= y) lo = mid + 1;
    else hi = mid;
  }
  return lo;
}

function drawRows(d) {
  const table = $("table");
  const spacer = $("spacer");
  const { idx, tops } = visibleList(d);
  const count = tops.length - 1;
  spacer.style.height = tops[count] + "px";
  const had = document.activeElement && document.activeElement.closest &&
              document.activeElement.closest("#spacer .finding");
  const focused = had ? had.dataset.key : null;
  for (const old of spacer.querySelectorAll(".row")) old.remove();
  if (count === 0) return;
  const top = table.scrollTop, bottom = top + table.clientHeight + 200;
  const cur = d.current >= 0 ? finding(d, d.current) : null;
  const frag = document.createDocumentFragment();
  let findings = 0, missing = -1, last = -1;
  for (let e = firstBelow(tops, top - 200); e < count && tops[e] < bottom; e++) {
    const i = idx ? idx[e] : e;
    const r = d.cache.get(i);
    if (!r) {
      if (missing < 0) missing = i;
      last = i;
      frag.appendChild(waitingRow(i, tops[e], rowLines(d, i)));
      continue;
    }
    findings += r[FINDINGS].length;
    frag.appendChild(rowElement(d, r, tops[e], cur && cur[0] === i ? cur[1] : -1));
  }
  spacer.appendChild(frag);
  // The finding that had the keyboard's focus keeps it in the rows drawn
  // anew.
  const again = focused && spacer.querySelector('.finding[data-key="' + focused + '"] > summary');
  if (again) again.focus({ preventScroll: true });
  if (cur && !d.cache.has(cur[0])) {
    missing = missing < 0 ? cur[0] : Math.min(missing, cur[0]);
    last = Math.max(last, cur[0]);
  }
  // The rows not kept are asked for, a screen or more beyond each end, so
  // that a little scrolling needs no new ones.
  if (missing >= 0 && d.ended && d.messageKind !== "refuse") {
    askRows(d, Math.max(0, missing - 300), last + 301);
  }
  // When the first findings and the whole table were on the screen, for
  // the benchmark.
  const now = performance.now();
  if (findings && !d.times.firstShown) d.times.firstShown = now;
  if ((d.tableDone || d.ended) && !d.times.tableShown) d.times.tableShown = now;
}

// A text of the report as it is shown: each control byte as a visible
// symbol, the marked part in a mark.
function textCell(cls, text, from, to) {
  const div = document.createElement("div");
  div.className = cls;
  const put = (s) => {
    const parts = s.split(/([\u0000-\u001f\u007f])/);
    for (const p of parts) {
      if (p.length === 1 && /[\u0000-\u001f\u007f]/.test(p)) {
        const c = document.createElement("span");
        c.className = "ctl";
        c.textContent = String.fromCharCode(p === "\u007f" ? 0x2421 : 0x2400 + p.charCodeAt(0));
        div.appendChild(c);
      } else if (p) {
        div.appendChild(document.createTextNode(p));
      }
    }
  };
  if (from === undefined || from >= to) {
    put(text);
  } else {
    put(text.slice(0, from));
    const m = document.createElement("mark");
    m.textContent = text.slice(from, to);
    div.appendChild(m);
    put(text.slice(to));
  }
  return div;
}

// The place of a row that is on its way from the worker.
function waitingRow(i, top, lines) {
  const el = document.createElement("div");
  el.className = "row waiting";
  el.style.top = top + "px";
  el.style.height = lines * kLine + "px";
  el.dataset.line = i + 1;
  const num = document.createElement("div");
  num.className = "num";
  num.textContent = i + 1;
  el.append(num);
  return el;
}

function rowElement(d, r, top, currentFinding) {
  const el = document.createElement("div");
  const findings = r[FINDINGS];
  el.className = "row " + r[REGION] + (r[WARNED] ? " bad" : "") + (currentFinding >= 0 ? " cur" : "");
  el.style.top = top + "px";
  el.dataset.line = r[NUM];
  const num = document.createElement("div");
  num.className = "num";
  num.textContent = r[NUM];
  const reg = document.createElement("div");
  reg.className = "reg";
  [reg.textContent, reg.title] = d.regions[r[REGION]];
  const marks = r[MARKS];
  // Each line a line of the page, an empty one marked; a cell without
  // lines says so in the C++'s words.
  const lines = (cls, list, at, none) => {
    const div = document.createElement("div");
    div.className = cls;
    (list || []).forEach((v, k) => {
      const m = marks && marks[at] === k ? [marks[at + 1], marks[at + 2]] : [];
      const line = textCell((v[1] ? "note-line" : "") + (v[2] ? " empty" : ""), v[0], m[0], m[1]);
      if (v[2]) line.title = texts.empty;
      div.appendChild(line);
    });
    if (none) {
      const n = document.createElement("div");
      n.className = "none";
      n.textContent = none;
      div.appendChild(n);
    }
    return div;
  };
  el.append(num, reg, textCell("text", r[TEXT]), lines("vek", r[VEK], 0, r[VEK_NONE]),
            lines("meant", r[MEANT], 3, r[MEANT_NONE]));
  // Each finding's cause in the lines that the C++ wraps it in; opened
  // (a click, or Enter on it), the whole finding and the advice, over the
  // rows below, so that no row moves.
  findings.forEach((f, k) => {
    const box = document.createElement("details");
    box.className = "finding " + f.severity + (k === currentFinding ? " cur" : "");
    // Which findings are open outlives the rows, which are drawn anew.
    const key = r[NUM] + ":" + k;
    box.dataset.key = key;
    box.open = d.opened.has(key);
    box.ontoggle = () => {
      if (box.open) d.opened.add(key);
      else d.opened.delete(key);
    };
    const summary = document.createElement("summary");
    summary.title = texts.whole;
    const starts = [0, ...f.breaks, f.at.length];
    for (let p = 0; p + 1 < starts.length; p++) {
      const line = document.createElement("div");
      line.textContent = f.at.slice(starts[p], starts[p + 1]);
      summary.appendChild(line);
    }
    const whole = document.createElement("div");
    whole.className = "whole";
    const sentence = document.createElement("p");
    sentence.className = "sentence";
    sentence.textContent = f.sentence;
    const advice = document.createElement("p");
    advice.className = "advice";
    advice.textContent = f.advice;
    whole.append(sentence, advice);
    box.append(summary, whole);
    el.appendChild(box);
  });
  return el;
}

// n and p: the next or previous finding, scrolled into view.
function step(by) {
  const d = shown;
  if (!d || d.findRow.length === 0) return;
  const n = d.findRow.length;
  d.current = d.current < 0 ? (by > 0 ? 0 : n - 1) : (d.current + by + n) % n;
  const [i] = finding(d, d.current);
  const { idx, tops } = visibleList(d);
  const e = idx ? firstIndex(idx, i) : i;
  const table = $("table");
  const y = tops[e] + $("spacer").offsetTop;
  if (y < table.scrollTop || y + kLine * rowLines(d, i) > table.scrollTop + table.clientHeight)
    table.scrollTop = Math.max(0, y - table.clientHeight / 3);
  // In a window too short for the page, which then scrolls as a whole:
  // the finding's text on top, the table with its line below it.
  if (document.documentElement.scrollHeight > window.innerHeight)
    $("current").scrollIntoView({ block: "start" });
  schedule();
}

function firstIndex(sorted, v) {
  let lo = 0, hi = sorted.length - 1;
  while (lo < hi) {
    const mid = (lo + hi) >> 1;
    if (sorted[mid] < v) lo = mid + 1;
    else hi = mid;
  }
  return lo;
}

function setup() {
  startWorker();
  const drop = $("drop");
  for (const t of [document.body, drop]) {
    t.addEventListener("dragover", (e) => {
      e.preventDefault();
      drop.classList.add("over");
    });
    t.addEventListener("dragleave", () => drop.classList.remove("over"));
    t.addEventListener("drop", (e) => {
      e.preventDefault();
      e.stopPropagation();
      drop.classList.remove("over");
      addFiles(e.dataTransfer.files);
    });
  }
  $("pick").addEventListener("change", (e) => {
    addFiles(e.target.files);
    e.target.value = "";
  });
  $("next").onclick = () => step(1);
  $("prev").onclick = () => step(-1);
  $("only").onchange = (e) => {
    if (!shown) return;
    shown.onlyFindings = e.target.checked;
    $("table").scrollTop = 0;
    schedule();
  };
  $("table").addEventListener("scroll", () => {
    if (shown) shown.scroll = $("table").scrollTop;
    schedule();
  });
  window.addEventListener("resize", schedule);
  document.addEventListener("keydown", (e) => {
    const typing = e.target instanceof HTMLTextAreaElement ||
                   (e.target instanceof HTMLInputElement && /^(text|search)$/.test(e.target.type));
    if (typing || e.ctrlKey || e.metaKey || e.altKey) return;
    if (e.key === "n") step(1);
    else if (e.key === "p") step(-1);
  });
}

// What a test or a curious user may ask of the page.
window.vekPage = {
  // The lines of the table's two columns of the design, each with its CR
  // LF, and the empty line that ends a design file.
  columns: async (i) => {
    const d = designs[i];
    const rows = [];
    for (let from = 0; from < d.count; from += 2000) {
      rows.push(...await fetchRows(d, from, Math.min(d.count, from + 2000)));
    }
    const join = (field) => rows.map((r) => r[field].map((l) => l[0] + "\r\n").join("")).join("") + "\r\n";
    return { vek: join(VEK), meant: join(MEANT) };
  },
  // True when every row in view of the design shown is drawn.
  drawn: () => document.querySelectorAll("#spacer .row.waiting").length === 0,
  designs: () => designs.map((d, index) => ({
    index,
    name: d.name, design: d.design, ended: d.ended, message: d.message,
    messageKind: d.messageKind, errors: d.errors, counted: d.counted, lines: d.count,
    findings: d.findRow.length,
    current: d.current, times: d.times, started: d.started,
    files: d.files ? Object.keys(d.files) : [],
  })),
};

setup();
