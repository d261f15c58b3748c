# Writes build-web/service_worker.js from its template with the build's version: a hash of the
# files the page loads, so any change to them makes a new worker and a new cache.
#   cmake -DTEMPLATE=... -DOUT_DIR=... -P stamp_service_worker.cmake
set(hashes "")
foreach(file index.html hangtime.js hangtime.wasm hangtime.data hangtime-music.js hangtime-music.data manifest.webmanifest)
  file(SHA256 ${OUT_DIR}/${file} hash)
  string(APPEND hashes ${hash})
endforeach()
string(SHA256 version "${hashes}")
string(SUBSTRING ${version} 0 16 HT_WEB_VERSION)
configure_file(${TEMPLATE} ${OUT_DIR}/service_worker.js @ONLY)
