// The page's worker: runs vek and vekcheck, compiled into the module above,
// on one dropped report at a time, so that the page stays responsive. Each
// report gets a folder of its own on the module's file system, where
// NAME.rpt reads the dropped file in parts, a window of it at a time,
// never copying it whole. The entry point says whether it takes the file,
// walks the report (keeping its rows, and posting their sizes and the
// first of them), and runs the two programs; the files they wrote are
// removed, and made again when the page asks to save one. The page asks
// for the rows that scroll into view, and the module gives them from what
// it kept.
"use strict";

let job = null;  // the id of the report that the module works on
let progress = null;

// A module, which hands the page the texts that it shows by itself as soon
// as it has started, so that the page holds them even after it stops.
function start() {
  const module = VekModule({
    onPost: (text) => postMessage({ type: "json", id: job, text: text }),
  });
  module.then((M) => postMessage({ type: "texts", text: M.ccall("vek_web_texts", "string", [], []) }));
  return module;
}

let ready = start();

const kWindow = 1 << 20;
const kEIO = 29;  // the module's errno numbers
const kEACCES = 2;

// Makes path a read-only file of the module that reads file in windows of
// kWindow bytes, as the programs ask for its bytes.
function putReport(M, path, file) {
  M.FS.writeFile(path, new Uint8Array(0));
  const node = M.FS.lookupPath(path).node;
  node.usedBytes = file.size;
  const report = { window: null, at: 0 };
  const ops = Object.assign({}, node.stream_ops);
  ops.read = function (stream, buffer, offset, length, position) {
    const n = Math.max(0, Math.min(length, file.size - position));
    if (n === 0) return 0;
    const w = report.window;
    if (!w || position < report.at || position + n > report.at + w.length) {
      try {
        report.window = new Uint8Array(new FileReaderSync().readAsArrayBuffer(
          file.slice(position, position + Math.max(kWindow, n))));
      } catch (e) {
        // The file changed or went away since it was dropped.
        report.window = null;
        throw new M.FS.ErrnoError(kEIO);
      }
      report.at = position;
    }
    const from = position - report.at;
    buffer.set(report.window.subarray(from, from + n), offset);
    if (progress) {
      progress.read += n;
      const done = Math.min(progress.read / progress.total, 1);
      if (done - progress.posted >= 0.01) {
        progress.posted = done;
        postMessage({ type: "progress", id: job, done: done });
      }
    }
    return n;
  };
  ops.write = function () {
    throw new M.FS.ErrnoError(kEACCES);
  };
  node.stream_ops = ops;
  return report;
}

// While the page converts a report, the files that only its saves need
// (files.spared, and the temporary files beside them, whose names begin
// with theirs) are not kept: their bytes are counted and let go, so that
// the module's file system holds none of them. NAME.vek, which vek reads
// back, gets room for the whole report at its first write, so that it
// grows in no steps. Returns the function that ends this.
function spare(M, dir, files, size) {
  const spared = files.spared.map((f) => dir + "/" + f);
  const vek = dir + "/" + files.vek;
  const open = M.FS.open;
  M.FS.open = function () {
    const stream = open.apply(this, arguments);
    if (spared.some((f) => stream.path.startsWith(f))) {
      stream.stream_ops = Object.assign({}, stream.stream_ops, {
        write: (s, buffer, offset, length, position) => {
          s.node.usedBytes = Math.max(s.node.usedBytes, position + length);
          return length;
        },
      });
    } else if (stream.path === vek) {
      const write = stream.stream_ops.write;
      stream.stream_ops = Object.assign({}, stream.stream_ops, {
        write: function (s, buffer, offset, length, position) {
          const node = s.node, end = position + length;
          if (!node.contents || node.contents.length < end) {
            const room = new Uint8Array(Math.max(end, size + 65536, 2 * (node.contents ? node.contents.length : 0)));
            if (node.contents) room.set(node.contents.subarray(0, node.usedBytes));
            node.contents = room;
          }
          node.contents.set(buffer.subarray(offset, end - position + offset), position);
          node.usedBytes = Math.max(node.usedBytes, end);
          node.timestamp = Date.now();
          return length;
        },
      });
    }
    return stream;
  };
  return () => {
    M.FS.open = open;
  };
}

function sizeIfThere(M, path) {
  try {
    return M.FS.stat(path).size;
  } catch (e) {
    return -1;
  }
}

function readIfThere(M, path) {
  try {
    return M.FS.readFile(path);
  } catch (e) {
    return null;
  }
}

function removeIfThere(M, path) {
  try {
    M.FS.unlink(path);
  } catch (e) {
    // not there
  }
}

// The names of the files of a dropped report's runs, as the C++ forms
// them (append_files_json).
function filesOf(M, fileName) {
  return JSON.parse(M.ccall("vek_web_files", "string", ["string"], [fileName]));
}

const shown = new Map();  // id: { dir, files, report } of each design kept
let jobs = 0;

function convert(M, id, file) {
  job = id;
  const names = filesOf(M, file.name);
  const name = names.design;
  const dir = "/work" + ++jobs;
  M.FS.mkdir(dir);
  M.FS.chdir(dir);
  const rpt = names.rpt;
  // The size and the first bytes decide whether the file is taken; they
  // are read from the File itself, so that a file too large is never
  // read whole.
  const head = new Uint8Array(
    new FileReaderSync().readAsArrayBuffer(file.slice(0, 65536)));
  const taken = M.ccall("vek_web_intake", "number",
                        ["string", "array", "number", "number"],
                        [rpt, head, head.length, file.size]);
  const files = {};
  let consoleBytes = null;
  if (taken) {
    const report = putReport(M, dir + "/" + rpt, file);
    // The bar counts every byte that the runs read against all their reads.
    progress = { read: 0, total: names.reads * Math.max(file.size, 1), posted: 0 };
    const spared = spare(M, dir, names, file.size);
    let shownNow;
    try {
      shownNow = M.ccall("vek_web_convert", "number", ["string", "number"], [name, id]) === 0;
    } finally {
      spared();
      progress = null;
      report.window = null;
    }
    // What the page may save, by its size; the files go, to be made again
    // when one is saved.
    for (const f of Object.keys(names.outputs)) {
      const size = sizeIfThere(M, f);
      if (size >= 0) files[f] = size;
      removeIfThere(M, f);
    }
    consoleBytes = readIfThere(M, "vek.console");
    for (const f of names.caught) removeIfThere(M, f);
    if (shownNow) shown.set(id, { dir, files: names, report });
  }
  M.FS.chdir("/");
  postMessage({ type: "end", id: id, name: name, files: files, console: consoleBytes });
}

// The rows [from, to) of a design, which the module posts.
function rows(M, id, from, to) {
  job = id;
  if (!shown.has(id) || M.ccall("vek_web_rows", "number", ["number", "number", "number"],
                                [id, from, to]) !== 0) {
    postMessage({ type: "lost", id: id });
  }
}

// Makes the file of key again, as the program writes it, and hands it to
// the page.
function save(M, id, key) {
  const s = shown.get(id);
  const which = s ? s.files.outputs[key] : undefined;
  if (which === undefined) {
    postMessage({ type: "lost", id: id });
    return;
  }
  job = id;
  M.FS.chdir(s.dir);
  M.ccall("vek_web_write", "number", ["string", "number"], [s.files.design, which]);
  s.report.window = null;
  const data = readIfThere(M, key);
  for (const f of Object.keys(s.files.outputs).concat(s.files.caught)) removeIfThere(M, f);
  M.FS.chdir("/");
  postMessage({ type: "file", id: id, key: key, blob: data ? new Blob([data]) : null });
}

let queue = Promise.resolve();

onmessage = (e) => {
  const m = e.data;
  queue = queue.then(() => ready).then((M) => {
    try {
      if (m.type === "rows") rows(M, m.id, m.from, m.to);
      else if (m.type === "save") save(M, m.id, m.key);
      else convert(M, m.id, m.file);
    } catch (err) {
      // A module that aborted (out of memory, say) is not used again; the
      // page says what happened, and the rows it kept are gone.
      ready = start();
      shown.clear();
      progress = null;
      postMessage({ type: "failed", id: m.id, text: String(err) });
    }
  });
};
