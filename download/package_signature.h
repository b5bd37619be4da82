#pragma once
// Whether a downloaded package comes from the publisher. Both must hold:
//   - its Authenticode signature verifies (WinVerifyTrust with the generic
//     verify action, no UI, no revocation fetched over the network);
//   - the signer's certificate chain, as that verification built it, holds a
//     certificate whose SHA-256 thumbprint is the publisher pin: the signing
//     certificate itself or a CA above it.
// A digest in the download URL only proves that the file is the one the URL
// names; whoever answers or redirects the download chooses both.
#include <windows.h>
#include <wincrypt.h>

#include <string>

#include "utils/file_lock.h"

namespace Download {

enum class SignatureVerdict {
  Accepted,
  BadPin,          // the pin is not 64 hexadecimal digits: nothing can match it
  NotVerified,     // WinVerifyTrust refused: unsigned, altered, malformed, expired...
  NoSignerChain,   // verified, yet no signer chain could be read from the result
  PinNotInChain,   // verified, but signed under another publisher
};

struct SignatureCheck {
  SignatureVerdict verdict = SignatureVerdict::NotVerified;
  // The refusal as a code: WinVerifyTrust's answer when it refused
  // (TRUST_E_NOSIGNATURE, TRUST_E_BAD_DIGEST, ...), TRUST_E_SUBJECT_NOT_TRUSTED
  // when the signature verified but not under the pin (or without a signer
  // chain), E_INVALIDARG for a malformed pin; S_OK when accepted.
  HRESULT result = S_OK;
  std::wstring text;  // why, in words, for the log

  bool Accepted() const { return verdict == SignatureVerdict::Accepted; }
};

// `pin`: the thumbprint as 64 hexadecimal digits, either case. The file is
// read through the handle `package` holds, so what is verified is the file
// held, whatever lies at its path by then.
SignatureCheck CheckPackageSignature(const Utils::FileLock& package, const std::string& pin);
// The same for the file at `path`, opened by the verification itself.
SignatureCheck CheckPackageSignature(const std::wstring& path, const std::string& pin);

// Lowercase hexadecimal SHA-256 of a certificate's encoded form, the
// thumbprint certificate viewers show; "" when it cannot be computed.
std::string CertificateThumbprint(PCCERT_CONTEXT certificate);

}  // namespace Download
