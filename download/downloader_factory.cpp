/*
 * Builds the downloader that a request's type asks for and logs that type. Only the two libcurl
 * downloaders get the proxy resolver, and only the multi-part one is told whether libcurl's set-up
 * succeeded.
 */
#include "download/curl_downloader.h"
#include "download/downloader.h"
#include "download/mt_curl_downloader.h"
#include "download/win_downloader.h"
#include "utils/log.h"

std::unique_ptr<CDownloader> CreateDownloader(const DownloadRequest& request, StageCallback callback) {
  WriteLog(L"DL_TYPE=%d\r\n", request.type);
  switch (request.type) {
    case kDownloadSystem:
      return std::make_unique<CWinDownloader>(std::move(callback), request.url, request.targetPath, request.gate);
    case kDownloadMultiPart:
      return std::make_unique<CMTCurlDownloader>(std::move(callback), request.url, request.targetPath, request.gate,
                                                 request.curlReady, request.proxy);
    // Type 1 and every value that is neither 2 nor 3 end here.
    default:
      return std::make_unique<CCurlDownloader>(std::move(callback), request.url, request.targetPath, request.gate,
                                               request.proxy);
  }
}
