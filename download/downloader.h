#pragma once
// Every way of fetching the product package stands behind CDownloader. The
// owner creates one with CreateDownloader, calls Start, and from then on
// learns everything through the StageCallback, on the downloader's worker
// threads: DL_CODE_START, progress, then exactly one of DL_CODE_SUCCESS,
// DL_CODE_FAIL or DL_CODE_RETRY (possibly preceded by DL_CODE_MESSAGE).
//
// After DL_CODE_RETRY the owner may call Start again, also from inside the
// callback. A downloader sends DL_CODE_RETRY at most once in its lifetime.
// Destroying a downloader stops its transfers and waits for its threads;
// no callback is made once destruction has begun. Destroy it from a thread of
// your own, never from inside its callback (that thread is one it waits for).
#include <windows.h>

#include <cstdint>
#include <memory>
#include <string>

#include "download/package_gate.h"
#include "download/proxy_resolver.h"
#include "download/stage.h"

class CDownloader {
 public:
  virtual ~CDownloader() = default;
  // Begins (or begins again) the download on a worker thread; returns at once.
  virtual void Start() = 0;
};

// DL_CODE_FAIL's cause when a downloader's worker thread could not be had:
// the system's reason as an HRESULT (a negative number). Without its worker a
// downloader would never report anything, and its owner would wait for ever.
inline int32_t NoWorkerFailCause(unsigned long error) { return static_cast<int32_t>(HRESULT_FROM_WIN32(error)); }

// Download type 2: the system's URL download; 3: two parallel ranges; any
// other value: one libcurl stream.
enum DownloadType : int { kDownloadSystem = 2, kDownloadMultiPart = 3 };

// One package download as its owner asks for it.
struct DownloadRequest {
  int type = 1;  // DownloadType; any other value: one libcurl stream
  std::wstring url;
  std::wstring targetPath;
  // `gate.pin`: the publisher pin every package must be signed under before
  // it is reported downloaded (Download::BuiltInPublisherPin() for the
  // installer's own packages); an empty pin checks the URL's digest only.
  // The accepted package goes, held, to `gate.handOver` before
  // DL_CODE_SUCCESS is reported.
  Download::PackageGate gate;
  bool curlReady = true;  // libcurl's process-wide set-up succeeded
  // Finds the proxy of both libcurl downloaders on their worker, once; null:
  // libcurl connects as it would by itself. The system downloader reads the
  // user's settings itself.
  std::shared_ptr<Download::ProxyResolver> proxy;
};

std::unique_ptr<CDownloader> CreateDownloader(const DownloadRequest& request, StageCallback callback);
