// Serves a folder (build-web/) over HTTP with the types a browser wants for WebAssembly,
// gzip-compressed for browsers that take it (as the README's download figures assume).
//   node web/serve.mjs DIR [HOST] [PORT]    prints the address, serves until stopped
import { createServer } from "node:http";
import { networkInterfaces } from "node:os";
import { readFile, stat } from "node:fs/promises";
import { extname, join, normalize, resolve, sep } from "node:path";
import { pathToFileURL } from "node:url";
import { gzipSync } from "node:zlib";

const TYPES = {
  ".html": "text/html; charset=utf-8", ".js": "text/javascript; charset=utf-8",
  ".wasm": "application/wasm", ".data": "application/octet-stream", ".png": "image/png",
  ".json": "application/json", ".webmanifest": "application/manifest+json", ".svg": "image/svg+xml",
};

/** Starts serving root on host:port (0: any free port); resolves to the server's address. */
export function serve(root, host = "127.0.0.1", port = 0) {
  const base = resolve(root);
  const zipped = new Map(); // file -> { mtime, body }: each file is compressed once
  const server = createServer(async (request, response) => {
    try {
      let path = decodeURIComponent(new URL(request.url, "http://x").pathname);
      if (path.endsWith("/")) path += "index.html";
      const file = normalize(join(base, path));
      if (file !== base && !file.startsWith(base + sep)) throw new Error("outside the folder");
      if (!(await stat(file)).isFile()) throw new Error("not a file");
      const { mtimeMs, size } = await stat(file);
      // Every load asks again (no-cache), and a file that has not changed answers with no body.
      const gzip = /\bgzip\b/.test(request.headers["accept-encoding"] || "");
      const etag = `"${size.toString(36)}-${Math.floor(mtimeMs).toString(36)}${gzip ? "-gz" : ""}"`;
      const headers = { "Content-Type": TYPES[extname(file)] || "application/octet-stream",
                        "Cache-Control": "no-cache", "Vary": "Accept-Encoding", "ETag": etag };
      if (request.headers["if-none-match"] === etag) {
        response.writeHead(304, headers);
        response.end();
        return;
      }
      let body;
      if (gzip) {
        let entry = zipped.get(file);
        if (!entry || entry.mtime !== mtimeMs) zipped.set(file, entry = { mtime: mtimeMs, body: gzipSync(await readFile(file)) });
        body = entry.body;
        headers["Content-Encoding"] = "gzip";
      } else {
        body = await readFile(file);
      }
      headers["Content-Length"] = body.length;
      response.writeHead(200, headers);
      response.end(body);
    } catch {
      response.writeHead(404, { "Content-Type": "text/plain" });
      response.end("not found\n");
    }
  });
  return new Promise((done, fail) => {
    server.once("error", fail);
    server.listen(port, host, () => {
      const a = server.address();
      done({ server, url: `http://${a.family === "IPv6" ? `[${a.address}]` : a.address}:${a.port}/` });
    });
  });
}

if (import.meta.url === pathToFileURL(process.argv[1]).href) {
  const [root = "build-web", host = "127.0.0.1", port = "8080"] = process.argv.slice(2);
  const { server, url } = await serve(root, host, Number(port));
  console.log(`web: serving ${root} at ${url} (Ctrl+C stops)`);
  // On all addresses, the ones a phone on the same network can open.
  if (host === "0.0.0.0" || host === "::") {
    const { port: bound } = server.address();
    for (const list of Object.values(networkInterfaces()))
      for (const a of list || [])
        if (!a.internal && (a.family === "IPv4" || host === "::"))
          console.log(`web:   from another device: http://${a.family === "IPv6" ? `[${a.address}]` : a.address}:${bound}/`);
  }
}
