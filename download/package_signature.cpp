#include "download/package_signature.h"

#include <windows.h>
#include <softpub.h>
#include <wintrust.h>

#include "download/cng_hash.h"
#include "utils/text.h"

namespace Download {
namespace {

constexpr size_t kPinDigits = 64;

bool IsPin(const std::string& pin) {
  return pin.size() == kPinDigits && IsHexDigits(pin);
}

std::wstring ResultText(HRESULT hr) {
  wchar_t code[16] = {};
  wsprintfW(code, L"0x%08lx", static_cast<unsigned long>(hr));
  const std::wstring words = Utils::SystemErrorText(static_cast<unsigned long>(hr));
  return words.empty() ? std::wstring(code) : std::wstring(code) + L" " + words;
}

// A verification's state lives until WTD_STATEACTION_CLOSE, whatever the
// verification answered: the provider data and the chains we read are in it.
class TrustState {
 public:
  // `file`: the open file to read, or null to let the verification open `path`.
  TrustState(const std::wstring& path, HANDLE file) {
    file_.cbStruct = sizeof(file_);
    file_.pcwszFilePath = path.c_str();
    file_.hFile = file;
    data_.cbStruct = sizeof(data_);
    data_.dwUIChoice = WTD_UI_NONE;
    data_.fdwRevocationChecks = WTD_REVOKE_NONE;
    data_.dwUnionChoice = WTD_CHOICE_FILE;
    data_.pFile = &file_;
    data_.dwStateAction = WTD_STATEACTION_VERIFY;
    // A package is checked where the network may be the attacker's: nothing
    // is fetched for the verification, revocation lists included.
    data_.dwProvFlags = WTD_REVOCATION_CHECK_NONE | WTD_CACHE_ONLY_URL_RETRIEVAL;
    result_ = WinVerifyTrust(static_cast<HWND>(INVALID_HANDLE_VALUE), &action_, &data_);
  }
  ~TrustState() {
    data_.dwStateAction = WTD_STATEACTION_CLOSE;
    WinVerifyTrust(static_cast<HWND>(INVALID_HANDLE_VALUE), &action_, &data_);
  }
  TrustState(const TrustState&) = delete;
  TrustState& operator=(const TrustState&) = delete;

  HRESULT Result() const { return result_; }

  // The answer and the signer's chain, whatever the answer was: valid while
  // this state lives.
  SignerTrust Outcome() const {
    SignerTrust trust;
    trust.result = result_;
    if (!data_.hWVTStateData) return trust;
    CRYPT_PROVIDER_DATA* provider = WTHelperProvDataFromStateData(data_.hWVTStateData);
    if (!provider) return trust;
    const CRYPT_PROVIDER_SGNR* signer = WTHelperGetProvSignerFromChain(provider, 0, FALSE, 0);
    if (!signer) return trust;
    for (DWORD i = 0; signer->pasCertChain && i < signer->csCertChain; ++i)
      trust.chain.push_back(signer->pasCertChain[i].pCert);
    if (signer->pChainContext) {
      trust.chainStatusKnown = true;
      trust.chainErrors = signer->pChainContext->TrustStatus.dwErrorStatus;
    }
    return trust;
  }

 private:
  GUID action_ = WINTRUST_ACTION_GENERIC_VERIFY_V2;
  WINTRUST_FILE_INFO file_ = {};
  WINTRUST_DATA data_ = {};
  HRESULT result_ = E_FAIL;
};

SignatureCheck Refusal(SignatureVerdict verdict, HRESULT result, std::wstring text) {
  SignatureCheck check;
  check.verdict = verdict;
  check.result = result;
  check.text = std::move(text);
  return check;
}

}  // namespace

std::string CertificateThumbprint(PCCERT_CONTEXT certificate) {
  if (!certificate || !certificate->pbCertEncoded || certificate->cbCertEncoded == 0) return "";
  CngHash hash(BCRYPT_SHA256_ALGORITHM);
  if (!hash.Add(certificate->pbCertEncoded, certificate->cbCertEncoded)) return "";
  return hash.FinishHex();
}

bool IsCertificateAuthority(PCCERT_CONTEXT certificate) {
  if (!certificate || !certificate->pCertInfo) return false;
  const CERT_INFO* info = certificate->pCertInfo;
  const CERT_EXTENSION* extension = CertFindExtension(szOID_BASIC_CONSTRAINTS2, info->cExtension, info->rgExtension);
  if (!extension) return false;
  CERT_BASIC_CONSTRAINTS2_INFO constraints = {};
  DWORD size = sizeof(constraints);
  if (!CryptDecodeObjectEx(X509_ASN_ENCODING, X509_BASIC_CONSTRAINTS2, extension->Value.pbData,
                           extension->Value.cbData, 0, nullptr, &constraints, &size))
    return false;
  return constraints.fCA != FALSE;
}

namespace {

// Windows refuses a chain whose root is in no trusted store, however sound
// the chain is otherwise; Wine does not look. A team that signs under its own
// CA pins that CA, and the pin then stands where a trusted root would: the
// refusal is overruled when it is the chain's only fault and the pinned
// certificate is a CA above the signing certificate. Pinning the signing
// certificate alone anchors nothing.
bool PinAnchorsUntrustedRoot(const SignerTrust& trust, const std::string& wanted, size_t* position) {
  if (trust.result != CERT_E_UNTRUSTEDROOT || !trust.chainStatusKnown) return false;
  if ((trust.chainErrors & ~static_cast<DWORD>(CERT_TRUST_IS_UNTRUSTED_ROOT)) != 0) return false;
  for (size_t i = 1; i < trust.chain.size(); ++i) {
    if (CertificateThumbprint(trust.chain[i]) == wanted && IsCertificateAuthority(trust.chain[i])) {
      *position = i;
      return true;
    }
  }
  return false;
}

}  // namespace

SignatureCheck JudgeSignature(const SignerTrust& trust, const std::string& pin) {
  if (!IsPin(pin))
    return Refusal(SignatureVerdict::BadPin, E_INVALIDARG, L"the publisher pin is not a SHA-256 thumbprint");
  const std::string wanted = LowerAscii(pin);

  size_t anchor = 0;
  if (PinAnchorsUntrustedRoot(trust, wanted, &anchor)) {
    SignatureCheck check;
    check.verdict = SignatureVerdict::Accepted;
    check.text = L"signed under the publisher pin " + Utils::ToWide(wanted, Utils::kUtf8CodePage) +
                 L", a CA (certificate " + std::to_wstring(anchor) + L" of the signer's chain of " +
                 std::to_wstring(trust.chain.size()) + L") taken as the trust anchor of a chain whose root no store "
                 L"trusts (" + ResultText(trust.result) + L")";
    return check;
  }
  if (trust.result != S_OK)
    return Refusal(SignatureVerdict::NotVerified, trust.result,
                   L"the signature does not verify: " + ResultText(trust.result));
  if (trust.chain.empty())
    return Refusal(SignatureVerdict::NoSignerChain, TRUST_E_SUBJECT_NOT_TRUSTED,
                   L"the verification gave no signer chain");

  const size_t length = trust.chain.size();
  std::wstring seen;
  for (size_t i = 0; i < length; ++i) {
    const std::string thumbprint = CertificateThumbprint(trust.chain[i]);
    if (thumbprint.empty()) continue;
    if (thumbprint == wanted) {
      SignatureCheck check;
      check.verdict = SignatureVerdict::Accepted;
      check.text = L"signed under the publisher pin " + Utils::ToWide(wanted, Utils::kUtf8CodePage) +
                   L" (certificate " + std::to_wstring(i) + L" of the signer's chain of " + std::to_wstring(length) +
                   L")";
      return check;
    }
    if (!seen.empty()) seen += L", ";
    seen += Utils::ToWide(thumbprint, Utils::kUtf8CodePage);
  }
  return Refusal(SignatureVerdict::PinNotInChain, TRUST_E_SUBJECT_NOT_TRUSTED,
                 L"the signer's chain does not hold the publisher pin (its thumbprints: " + seen + L")");
}

namespace {

SignatureCheck Check(const std::wstring& path, HANDLE file, const std::string& pin) {
  if (!IsPin(pin))
    return Refusal(SignatureVerdict::BadPin, E_INVALIDARG, L"the publisher pin is not a SHA-256 thumbprint");
  if (file) {
    // The verification reads the handle from where it stands.
    LARGE_INTEGER start = {};
    if (!SetFilePointerEx(file, start, nullptr, FILE_BEGIN)) {
      const HRESULT hr = HRESULT_FROM_WIN32(GetLastError());
      return Refusal(SignatureVerdict::NotVerified, hr, L"the package cannot be read: " + ResultText(hr));
    }
  }
  const TrustState trust(path, file);
  return JudgeSignature(trust.Outcome(), pin);
}

}  // namespace

SignatureCheck CheckPackageSignature(const Utils::FileLock& package, const std::string& pin) {
  if (!package)
    return Refusal(SignatureVerdict::NotVerified, HRESULT_FROM_WIN32(ERROR_INVALID_HANDLE), L"the package is not open");
  return Check(package.Path(), package.Get(), pin);
}

SignatureCheck CheckPackageSignature(const std::wstring& path, const std::string& pin) {
  return Check(path, nullptr, pin);
}

}  // namespace Download
