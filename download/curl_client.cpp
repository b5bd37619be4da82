#include "download/curl_client.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <ctime>

#include "download/curl_handle.h"
#include "download/proxy_options.h"
#include "download/transfer_options.h"
#include "utils/log.h"

namespace {
struct CrtFileTraits {
  static FILE* Invalid() { return nullptr; }
  static void Close(FILE* f) { fclose(f); }
};
using UniqueCrtFile = Utils::UniqueResource<CrtFileTraits>;

// 64-bit size of a file; 0 when it does not exist.
int64_t FileSize(const std::wstring& path) {
  // A missing file reads as size 0, so a fresh download is sent without a range.
  struct _stat64 st;
  if (_wstat64(path.c_str(), &st) != 0) return 0;
  return st.st_size;
}
}  // namespace

// owner is passed back unchanged as the first argument of every progress report.
CurlClient::CurlClient(const std::wstring& url, const std::wstring& filePath, void* owner, ProgressSink sink)
    : url(url), filePath(filePath), owner(owner), progressSink(sink) {}

// A callback that still runs sees stopRequested and aborts. The part file is deleted, so a
// download can only resume while this client lives.
CurlClient::~CurlClient() {
  stopRequested = true;
  _wremove(GetFilePath(true).c_str());
}

std::wstring CurlClient::GetFilePath(bool part) const { return part ? filePath + L".part" : filePath; }

// Progress callbacks must be switched on (NOPROGRESS 0), or the stop check is never called.
CURLcode CurlClient::AllowStop(CURL* h) {
  CURLcode result = curl_easy_setopt(h, CURLOPT_NOPROGRESS, 0L);
  if (result) return result;
  result = curl_easy_setopt(h, CURLOPT_XFERINFOFUNCTION, &CurlClient::StopCheck);
  if (result) return result;
  return curl_easy_setopt(h, CURLOPT_XFERINFODATA, this);
}

CURLcode CurlClient::Prepare(CURL* h) {
  const CURLcode result = AllowStop(h);
  if (result) return result;
  return Download::ApplyProxyRoute(h, proxyRoute);
}

// `option` is FOLLOWLOCATION for the URL probes and HEADER for the size probe.
CURLcode CurlClient::PrepareBodiless(CURL* h, const std::string& target, CURLoption option) {
  CURLcode result = Download::SetBodilessRequest(h, target);
  if (result) return result;
  result = curl_easy_setopt(h, option, 1L);
  if (result) return result;
  return Prepare(h);
}

void CurlClient::NoteProxyAnswer(CURL* h) {
  if (Download::ProxyRefusedAuthentication(h)) proxyAuthRefused = true;
}

// Returning non-zero makes libcurl abort the transfer with CURLE_ABORTED_BY_CALLBACK.
int CurlClient::StopCheck(void* client, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
  return static_cast<CurlClient*>(client)->stopRequested ? 1 : 0;
}

// The handle is returned even when setup or the request failed, so the caller owns it and can
// still read what libcurl recorded. Only a failed init gives null.
CURL* CurlClient::Head(const std::string& target) {
  CURL* h = curl_easy_init();
  if (!h) {
    WriteLog(L"curl_easy_init failed\r\n");
    return nullptr;
  }
  CURLcode result = PrepareBodiless(h, target, CURLOPT_FOLLOWLOCATION);
  if (result) {
    WriteLog(L"setopt:%d:%hs\r\n", result, curl_easy_strerror(result));
    return h;
  }
  result = curl_easy_perform(h);
  NoteProxyAnswer(h);
  if (result) WriteLog(L"error:%d:%hs\r\n", result, curl_easy_strerror(result));
  return h;
}

// Empty on a null handle or a failed query.
std::string CurlClient::GetEffectiveUrl(CURL* h) {
  if (!h) return "";
  char* effective = nullptr;
  const CURLcode r = curl_easy_getinfo(h, CURLINFO_EFFECTIVE_URL, &effective);
  if (r != CURLE_OK) {
    WriteLog(L"error:%d:%hs\r\n", r, curl_easy_strerror(r));
    return "";
  }
  return effective ? effective : "";
}

// The length counts only with a 2xx or 3xx status. Any other status, or a failed length query,
// gives -1.
double CurlClient::GetDownloadFileLength(CURL* h) {
  if (!h) return -1.0;
  curl_off_t length = -1;
  const CURLcode r = curl_easy_getinfo(h, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length);
  if (r != CURLE_OK) WriteLog(L"error:%d:%hs\r\n", r, curl_easy_strerror(r));
  long status = 0;
  const CURLcode rs = curl_easy_getinfo(h, CURLINFO_RESPONSE_CODE, &status);
  if (rs != CURLE_OK) WriteLog(L"error:%d:%hs\r\n", rs, curl_easy_strerror(rs));
  if (r == CURLE_OK && status >= 200 && status < 400) return static_cast<double>(length);
  return -1.0;
}

// Returns libcurl's length whatever the transfer result was. It gives -1 when the handle or the
// options could not be set up.
double CurlClient::GetDownloadFileLength_Str(const std::string& target) {
  double length = -1.0;
  Download::UniqueCurl h(curl_easy_init());
  if (!h) {
    WriteLog(L"curl_easy_init failed\r\n");
    return length;
  }
  CURLcode result = PrepareBodiless(h.Get(), target, CURLOPT_HEADER);
  if (result) {
    WriteLog(L"setopt:%d:%hs\r\n", result, curl_easy_strerror(result));
    return length;
  }
  // The status is deliberately not checked: a "file:///" URL has none and is
  // sized only here.
  result = curl_easy_perform(h.Get());
  if (result) WriteLog(L"perform:%d:%hs\r\n", result, curl_easy_strerror(result));
  NoteProxyAnswer(h.Get());
  curl_off_t size = -1;
  result = curl_easy_getinfo(h.Get(), CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &size);
  if (result) {
    WriteLog(L"error:%d:%hs\r\n", result, curl_easy_strerror(result));
    return length;
  }
  return static_cast<double>(size);
}

// Falls back to the original target when no effective URL is learned.
std::string CurlClient::GetRealUrl_Str(const std::string& target) {
  std::string effective;
  Download::UniqueCurl h(curl_easy_init());
  if (h) {
    const CURLcode prepared = PrepareBodiless(h.Get(), target, CURLOPT_FOLLOWLOCATION);
    if (prepared == CURLE_OK) {
      const CURLcode performed = curl_easy_perform(h.Get());
      NoteProxyAnswer(h.Get());
      if (performed != CURLE_OK)
        WriteLog(L"error:%d:%hs\r\n", performed, curl_easy_strerror(performed));
      else
        effective = GetEffectiveUrl(h.Get());
    } else {
      WriteLog(L"setopt:%d:%hs\r\n", prepared, curl_easy_strerror(prepared));
    }
  } else {
    WriteLog(L"curl_easy_init failed\r\n");
  }
  return effective.empty() ? target : effective;
}

int CurlClient::ProgressCallback(void* client, curl_off_t dltotal, curl_off_t dlnow, curl_off_t, curl_off_t) {
  auto* self = static_cast<CurlClient*>(client);
  if (self->stopRequested) return 1;
  const int64_t now = static_cast<int64_t>(time(nullptr));
  // At most one report per second of wall-clock time, while stop requests are still checked on
  // every call.
  if (now - self->lastProgressTime < 1) return 0;
  self->lastProgressTime = now;

  curl_off_t bytesPerSecond = 0;
  // A failed speed query reports speed 0.
  if (curl_easy_getinfo(self->handle, CURLINFO_SPEED_DOWNLOAD_T, &bytesPerSecond) != CURLE_OK) bytesPerSecond = 0;
  const double speed = static_cast<double>(bytesPerSecond);

  double percent = 0.0;
  // With a known length, the resumed bytes count too: 30 MB in the part file plus 20 MB now, of a
  // 100 MB file, gives 50%. Without it, libcurl's own total for this request is used.
  if (self->fileLength > kMinLength) {
    percent = (static_cast<double>(dlnow) + static_cast<double>(self->resumeOffset)) / self->fileLength * 100.0;
  } else if (dlnow > 0 && dltotal > 0) {
    percent = static_cast<double>(dlnow) * 100.0 / static_cast<double>(dltotal);
  } else {
    return 0;
  }
  // A zero percent is never sent to the sink.
  if (percent == 0.0) return 0;
  if (self->progressSink) self->progressSink(self->owner, speed, 0.0, percent);
  if (dltotal != 0) {
    // Sizes are logged in whole MiB: 5242880 bytes print as 5M.
    WriteLog(L" %dM %dM   progress:%f%%  speed:%f \n", static_cast<int>(dlnow / 1048576),
             static_cast<int>(dltotal / 1048576), static_cast<double>(static_cast<float>(percent)),
             static_cast<double>(static_cast<float>(speed / 1024)));
  }
  return 0;
}

// libcurl treats a return short of size*count as a write error and ends the transfer.
size_t CurlClient::WriteToFile(char* data, size_t size, size_t count, void* file) {
  return fwrite(data, size, count, static_cast<FILE*>(file));
}

CURLcode CurlClient::SetTransferOptions(CURL* h, FILE* part, curl_slist* headers, bool resuming) {
  CURLcode result = curl_easy_setopt(h, CURLOPT_HTTPHEADER, headers);
  if (result) return result;
  result = curl_easy_setopt(h, CURLOPT_TCP_KEEPALIVE, 1L);
  if (result) return result;
  result = curl_easy_setopt(h, CURLOPT_TCP_KEEPIDLE, 10L);
  if (result) return result;
  result = curl_easy_setopt(h, CURLOPT_TCP_KEEPINTVL, 10L);
  if (result) return result;
  result = curl_easy_setopt(h, CURLOPT_TIMEOUT, 0L);
  if (result) return result;
  // A whole file may come compressed. Asking through CURLOPT_ACCEPT_ENCODING
  // (not as a raw header) is what makes libcurl decode a gzip or deflate
  // body; a raw header would store the compressed bytes as the package.
  if (!resuming) {
    result = curl_easy_setopt(h, CURLOPT_ACCEPT_ENCODING, "gzip, deflate");
    if (result) return result;
  }
  // realUrl is the redirect target the probes found, and further redirects are still followed.
  result = curl_easy_setopt(h, CURLOPT_URL, realUrl.c_str());
  if (result) return result;
  result = curl_easy_setopt(h, CURLOPT_FOLLOWLOCATION, 1L);
  if (result) return result;
  result = curl_easy_setopt(h, CURLOPT_WRITEFUNCTION, &CurlClient::WriteToFile);
  if (result) return result;
  result = curl_easy_setopt(h, CURLOPT_WRITEDATA, part);
  if (result) return result;
  result = curl_easy_setopt(h, CURLOPT_NOPROGRESS, 0L);
  if (result) return result;
  result = curl_easy_setopt(h, CURLOPT_XFERINFOFUNCTION, &CurlClient::ProgressCallback);
  if (result) return result;
  result = curl_easy_setopt(h, CURLOPT_XFERINFODATA, this);
  if (result) return result;
  // FAILONERROR makes an HTTP status of 400 or more fail the transfer instead of writing the error
  // body into the part file.
  result = curl_easy_setopt(h, CURLOPT_FAILONERROR, 1L);
  if (result) return result;
  result = curl_easy_setopt(h, CURLOPT_CONNECTTIMEOUT, 60L);
  if (result) return result;
  // Keep-alive probes only tell that the peer is there, not that it sends: a
  // server that holds the connection silent is abandoned here and the retry
  // loop resumes from the part file.
  result = Download::SetStallLimit(h, Download::StallSeconds());
  if (result) return result;
  result = curl_easy_setopt(h, CURLOPT_BUFFERSIZE, Download::kReceiveBufferBytes);
  if (result) return result;
  result = Download::ApplyTlsVerification(h);
  if (result) return result;
  result = Download::ApplyProxyRoute(h, proxyRoute);
  // The range is set only for a resumed request; a fresh one starts at byte 0.
  if (result || !resuming) return result;
  return curl_easy_setopt(h, CURLOPT_RESUME_FROM_LARGE, static_cast<curl_off_t>(resumeOffset));
}

int CurlClient::Start() {
  WriteLog(L"start download\r\n");
  const std::wstring partPath = GetFilePath(true);
  const std::string urlBytes = Download::UrlBytes(url);
  int result = CURLE_OK;
  proxyAuthRefused = false;

  // The probes run only while no usable URL and length are kept from an earlier call, so a retry
  // goes straight to the transfer.
  if (realUrl.empty() || fileLength < kMinLength) {
    Download::UniqueCurl head(Head(urlBytes));
    realUrl = GetEffectiveUrl(head.Get());
    fileLength = GetDownloadFileLength(head.Get());
  }
  if (proxyAuthRefused) {
    // Asking again would only be refused again.
    realUrl.clear();
    WriteLog(L"the proxy requires authentication: %s\r\n", Download::ProxyForLog(proxyRoute).c_str());
    return kProxyAuthRequired;
  }
  // The second probe runs when the first gave no URL or a length below kMinLength. It takes the
  // size without checking the status.
  if (realUrl.empty() || fileLength < kMinLength) {
    realUrl = GetRealUrl_Str(urlBytes);
    if (!realUrl.empty()) fileLength = GetDownloadFileLength_Str(realUrl);
  }

  Download::UniqueCurlList headers;  // outlives the handle that points to it
  Download::UniqueCurl easy;
  UniqueCrtFile part;
  if (fileLength < kMinLength) {
    result = kBadLength;
  } else if (easy.Reset(curl_easy_init()); !easy) {
    result = kNoHandle;
  } else {
    // Opened for appending, so bytes already in the part file stay and new ones follow them.
    part.Reset(_wfopen(partPath.c_str(), L"ab+"));
    if (!part) {
      const int err = errno;
      wchar_t text[201] = {};
      _wcserror_s(text, 200, err);
      errorText = text;
      WriteLog(L"open part file failed:%d:%s\r\n", err, errorText.c_str());
      result = kPartFileError;
    }
  }

  if (result == CURLE_OK) {
    // handle is the pointer ProgressCallback reads the speed from. It is cleared again right after
    // the transfer.
    handle = easy.Get();
    // The part file holds the file's own bytes, decoded when an earlier
    // answer came compressed, so its size is an offset into the file itself.
    // A range of a compressed answer would count bytes of the compressed
    // body instead: a resumed request asks for the file as it is.
    resumeOffset = FileSize(partPath);
    const bool resuming = resumeOffset > 0;
    // A failed append is only logged, and the transfer is still attempted.
    if (!Download::AppendHeader(headers, "Connection: keep-alive") ||
        (resuming && !Download::AppendHeader(headers, "Accept-Encoding: identity")))
      WriteLog(L"curl_slist_append failed\r\n");
    const CURLcode prepared = SetTransferOptions(handle, part.Get(), headers.Get(), resuming);
    if (prepared) WriteLog(L"setopt:%d:%hs\r\n", prepared, curl_easy_strerror(prepared));
    result = prepared;
    if (result == CURLE_OK) {
      result = curl_easy_perform(handle);
      NoteProxyAnswer(handle);
      if (result != CURLE_OK) WriteLog(L"error:%d:%hs\r\n", result, curl_easy_strerror(static_cast<CURLcode>(result)));
    }
  } else {
    // libcurl names its own codes and calls the client's negative ones unknown.
    WriteLog(L"error:%d:%hs\r\n", result, curl_easy_strerror(static_cast<CURLcode>(result)));
  }
  // The easy handle is closed before the part file, and handle is cleared so it never points at a
  // closed handle.
  easy.Reset();
  handle = nullptr;
  // A close failure changes the result only when the transfer itself succeeded; an earlier error
  // is kept.
  if (part && fclose(part.Release()) != 0 && result == CURLE_OK) {
    // The last buffered bytes did not reach the disk: the file is incomplete.
    WriteLog(L"closing the part file failed:%d\r\n", errno);
    result = CURLE_WRITE_ERROR;
  }

  if (result == CURLE_OK) {
    // The old final file is removed first, because _wrename fails when the target exists.
    _wremove(filePath.c_str());
    if (_wrename(partPath.c_str(), filePath.c_str()) != 0) {
      WriteLog(L"rename failed:%d\r\n", errno);
      result = CURLE_WRITE_ERROR;
    }
  }
  // Any failure after the proxy refused authentication is reported as kProxyAuthRequired in place
  // of the libcurl code.
  if (proxyAuthRefused && result != CURLE_OK) {
    WriteLog(L"the proxy requires authentication: %s\r\n", Download::ProxyForLog(proxyRoute).c_str());
    result = kProxyAuthRequired;
  }
  WriteLog(L"end download\r\n");
  return result;
}
