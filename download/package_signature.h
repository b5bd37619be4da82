#pragma once
// Whether a downloaded package comes from the publisher. Both must hold:
//   - its Authenticode signature verifies (WinVerifyTrust with the generic
//     verify action, no UI, no revocation fetched over the network);
//   - the signer's certificate chain, as that verification built it, holds a
//     certificate whose SHA-256 thumbprint is the publisher pin: the signing
//     certificate itself or a CA above it.
// One refusal of the verification passes: a chain that is sound up to a root
// no trusted store holds (CERT_E_UNTRUSTEDROOT, as Windows answers for a
// team's own CA), when the pin is a CA above the signing certificate in it.
// The pinned CA is then the trust anchor.
// A digest in the download URL only proves that the file is the one the URL
// names; whoever answers or redirects the download chooses both.
#include <windows.h>
#include <wincrypt.h>

#include <string>
#include <vector>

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

// What a verification found: its answer and the signer's chain as it built
// it. The certificates belong to the verification's state.
struct SignerTrust {
  HRESULT result = E_FAIL;  // WinVerifyTrust's answer
  std::vector<PCCERT_CONTEXT> chain;  // signing certificate first; empty when none was given
  bool chainStatusKnown = false;      // the verification gave the chain engine's verdict
  DWORD chainErrors = 0;              // that verdict's CERT_TRUST_* error bits
};

// The verdict on a verification's outcome under `pin`.
SignatureCheck JudgeSignature(const SignerTrust& trust, const std::string& pin);

// `pin`: the thumbprint as 64 hexadecimal digits, either case. The file is
// read through the handle `package` holds, so what is verified is the file
// held, whatever lies at its path by then.
SignatureCheck CheckPackageSignature(const Utils::FileLock& package, const std::string& pin);
// The same for the file at `path`, opened by the verification itself.
SignatureCheck CheckPackageSignature(const std::wstring& path, const std::string& pin);

// Lowercase hexadecimal SHA-256 of a certificate's encoded form, the
// thumbprint certificate viewers show; "" when it cannot be computed.
std::string CertificateThumbprint(PCCERT_CONTEXT certificate);

// Whether a certificate's basic constraints make it a CA.
bool IsCertificateAuthority(PCCERT_CONTEXT certificate);

}  // namespace Download
