// The page's worker: runs vek and vekcheck, compiled into the module above,
// on one dropped report at a time, so that the page stays responsive. Each
// report goes into a folder of its own on the module's file system as
// NAME.rpt; the entry point says whether it takes the file, posts the
// records of the report's lines and runs the two programs; the files they
// wrote go back to the page as bytes, and the folder is removed.
"use strict";

let job = null;  // the id of the report being converted
let progress = { read: 0, total: 1, posted: 0 };

function start() {
  return VekModule({
    onPost: (text) => postMessage({ type: "json", id: job, text: text }),
  });
}

let ready = start();

// The report is read by the check (twice), vek, vekcheck (twice) and
// vekcheck --fix (twice): the bar counts every byte read against all of
// them.
const kReportReads = 7;

function watchReads(M, path, size) {
  const node = M.FS.lookupPath(path).node;
  const ops = Object.assign({}, node.stream_ops);
  const read = ops.read;
  progress = { read: 0, total: kReportReads * Math.max(size, 1), posted: 0 };
  ops.read = function (stream, buffer, offset, length, position) {
    const n = read.call(this, stream, buffer, offset, length, position);
    progress.read += n;
    const done = Math.min(progress.read / progress.total, 1);
    if (done - progress.posted >= 0.01) {
      progress.posted = done;
      postMessage({ type: "progress", id: job, done: done });
    }
    return n;
  };
  node.stream_ops = ops;
}

function readIfThere(M, path) {
  try {
    return M.FS.readFile(path);
  } catch (e) {
    return null;
  }
}

function removeTree(M, dir) {
  for (const entry of M.FS.readdir(dir)) {
    if (entry === "." || entry === "..") continue;
    const path = dir + "/" + entry;
    if (M.FS.isDir(M.FS.lstat(path).mode)) removeTree(M, path);
    else M.FS.unlink(path);
  }
  M.FS.rmdir(dir);
}

// The design name of a dropped file: its name without its extension, as
// one types it after vek.
function designName(fileName) {
  const dot = fileName.lastIndexOf(".");
  return dot > 0 ? fileName.slice(0, dot) : fileName;
}

let jobs = 0;

function convert(M, id, file) {
  job = id;
  const name = designName(file.name);
  const dir = "/work" + ++jobs;
  M.FS.mkdir(dir);
  M.FS.chdir(dir);
  const rpt = name + ".rpt";
  // The size and the first bytes decide whether the file is taken; they
  // are read from the File itself, so that a file too large is never
  // read whole.
  const head = new Uint8Array(
    new FileReaderSync().readAsArrayBuffer(file.slice(0, 65536)));
  const taken = M.ccall("vek_web_intake", "number",
                        ["string", "array", "number", "number"],
                        [rpt, head, head.length, file.size]);
  if (taken) {
    const bytes = new Uint8Array(new FileReaderSync().readAsArrayBuffer(file));
    M.FS.writeFile(rpt, bytes, { canOwn: true });
    watchReads(M, dir + "/" + rpt, file.size);
    M.ccall("vek_web_convert", "number", ["string"], [name]);
  }
  const files = {};
  const transfer = [];
  for (const f of [name + ".vek", name + ".pld", "fix/" + name + ".pld",
                   "vek.console", "vekcheck.out", "vekcheck.err"]) {
    const data = taken ? readIfThere(M, f) : null;
    if (data) {
      files[f] = data;
      transfer.push(data.buffer);
    }
  }
  M.FS.chdir("/");
  removeTree(M, dir);
  postMessage({ type: "end", id: id, name: name, files: files }, transfer);
}

let queue = Promise.resolve();

onmessage = (e) => {
  const { id, file } = e.data;
  queue = queue.then(() => ready).then((M) => {
    try {
      convert(M, id, file);
    } catch (err) {
      // A module that aborted (out of memory, say) is not used again; the
      // page says what happened.
      ready = start();
      postMessage({ type: "failed", id: id, text: String(err) });
    }
  });
};
