// The publisher's signature on a package: WinVerifyTrust and the pin looked
// up in the signer's chain, on the stand-in packages this build signs with
// its own test publishers (cmake/PackageSigning.cmake), whose thumbprints
// openssl computed at configure time.
#include <gtest/gtest.h>

#include <windows.h>
#include <softpub.h>

#include <memory>
#include <vector>

#include "download/package_check.h"
#include "download/package_signature.h"
#include "tests/support/process.h"
#include "utils/text.h"

using namespace Download;
using TestSupport::BinDir;
using TestSupport::TempDir;

namespace {

const std::string kTestCa = TEST_CA_THUMBPRINT;
const std::string kTestPublisher = TEST_PUBLISHER_THUMBPRINT;
const std::string kOtherCa = OTHER_CA_THUMBPRINT;

std::wstring Package(const wchar_t* name) { return BinDir() + L"\\" + name; }
bool FileExists(const std::wstring& path) { return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

std::string Upper(std::string s) {
  for (char& c : s)
    if (c >= 'a' && c <= 'f') c = static_cast<char>(c - 'a' + 'A');
  return s;
}

const char* Name(SignatureVerdict v) {
  switch (v) {
    case SignatureVerdict::Accepted: return "Accepted";
    case SignatureVerdict::BadPin: return "BadPin";
    case SignatureVerdict::NotVerified: return "NotVerified";
    case SignatureVerdict::NoSignerChain: return "NoSignerChain";
    case SignatureVerdict::PinNotInChain: return "PinNotInChain";
  }
  return "?";
}

TEST(PackageSignature, ThePinMustBeInTheVerifiedSignersChain) {
  struct Case {
    const char* what;
    const wchar_t* file;
    std::string pin;
    SignatureVerdict verdict;
    HRESULT result;
  } cases[] = {
      {"the CA pinned", L"stand_in_package.exe", kTestCa, SignatureVerdict::Accepted, S_OK},
      {"the signing certificate pinned", L"stand_in_package.exe", kTestPublisher, SignatureVerdict::Accepted, S_OK},
      {"a pin in capitals", L"stand_in_package.exe", Upper(kTestCa), SignatureVerdict::Accepted, S_OK},
      {"another CA pinned", L"stand_in_package.exe", kOtherCa, SignatureVerdict::PinNotInChain,
       TRUST_E_SUBJECT_NOT_TRUSTED},
      {"signed by another publisher", L"stand_in_other_publisher.exe", kTestCa, SignatureVerdict::PinNotInChain,
       TRUST_E_SUBJECT_NOT_TRUSTED},
      {"another publisher under its own pin", L"stand_in_other_publisher.exe", kOtherCa, SignatureVerdict::Accepted,
       S_OK},
      {"unsigned", L"stand_in_unsigned.exe", kTestCa, SignatureVerdict::NotVerified, TRUST_E_NOSIGNATURE},
      {"one byte changed after signing", L"stand_in_altered.exe", kTestCa, SignatureVerdict::NotVerified,
       TRUST_E_BAD_DIGEST},
      {"no file", L"no_such_package.exe", kTestCa, SignatureVerdict::NotVerified, 0},
      {"a pin one digit short", L"stand_in_package.exe", kTestCa.substr(1), SignatureVerdict::BadPin, E_INVALIDARG},
      {"a pin with a non-hexadecimal digit", L"stand_in_package.exe", "g" + kTestCa.substr(1),
       SignatureVerdict::BadPin, E_INVALIDARG},
      {"an empty pin", L"stand_in_package.exe", "", SignatureVerdict::BadPin, E_INVALIDARG},
  };
  for (const auto& c : cases) {
    const SignatureCheck check = CheckPackageSignature(Package(c.file), c.pin);
    EXPECT_STREQ(Name(c.verdict), Name(check.verdict)) << c.what << ": " << Utils::ToNarrow(check.text, CP_UTF8);
    EXPECT_EQ(c.verdict == SignatureVerdict::Accepted, check.Accepted()) << c.what;
    if (c.result != 0) {
      EXPECT_EQ(c.result, check.result) << c.what;
    }
    if (!check.Accepted()) {
      EXPECT_NE(S_OK, check.result) << c.what << ": a refusal carries its code";
      EXPECT_FALSE(check.text.empty()) << c.what << ": and its reason";
    }
  }
}

// Wine builds the signer's chain from the certificates in the signature
// alone; Windows looks in its stores, where a test CA is not. Either way a
// signature without its CA cannot show the CA's thumbprint, while the
// signing certificate itself still can.
TEST(PackageSignature, ASignatureWithoutItsCaMatchesOnlyTheSigningCertificate) {
  EXPECT_FALSE(CheckPackageSignature(Package(L"stand_in_leaf_only.exe"), kTestCa).Accepted());
  const SignatureCheck direct = CheckPackageSignature(Package(L"stand_in_leaf_only.exe"), kTestPublisher);
  // Windows refuses the unknown root already in WinVerifyTrust; Wine does not.
  if (direct.verdict != SignatureVerdict::NotVerified) {
    EXPECT_TRUE(direct.Accepted()) << Utils::ToNarrow(direct.text, CP_UTF8);
  }
}

// One of the build's test certificates (cmake/PackageSigning.cmake leaves
// each in DER form beside its PEM file).
class Certificate {
 public:
  explicit Certificate(const wchar_t* name) {
    std::string der;
    if (TestSupport::ReadFileBytes(BinDir() + L"\\..\\signing\\" + name, &der))
      context_ = CertCreateCertificateContext(X509_ASN_ENCODING, reinterpret_cast<const BYTE*>(der.data()),
                                              static_cast<DWORD>(der.size()));
  }
  ~Certificate() {
    if (context_) CertFreeCertificateContext(context_);
  }
  Certificate(const Certificate&) = delete;
  Certificate& operator=(const Certificate&) = delete;
  PCCERT_CONTEXT Get() const { return context_; }

 private:
  PCCERT_CONTEXT context_ = nullptr;
};

// Windows answers CERT_E_UNTRUSTEDROOT for a signature whose chain verifies
// up to a root no trusted store holds, as a team's own CA; Wine never checks
// the root. Only a pinned CA above the signing certificate, in a chain with
// nothing else wrong, turns that answer into a pass. The outcomes are made up
// here around the build's real certificates.
TEST(PackageSignature, AnUntrustedRootPassesOnlyUnderAPinnedCa) {
  const Certificate publisher(L"test\\publisher.pem.der"), ca(L"test\\ca.pem.der");
  ASSERT_TRUE(publisher.Get() && ca.Get());
  constexpr DWORD kUntrustedRoot = CERT_TRUST_IS_UNTRUSTED_ROOT;
  const std::vector<PCCERT_CONTEXT> signerAndCa = {publisher.Get(), ca.Get()};
  struct Case {
    const char* what;
    HRESULT result;
    std::vector<PCCERT_CONTEXT> chain;
    bool chainStatusKnown;
    DWORD chainErrors;
    std::string pin;
    SignatureVerdict verdict;
  } cases[] = {
      {"the pin is the CA above the signer", CERT_E_UNTRUSTEDROOT, signerAndCa, true, kUntrustedRoot, kTestCa,
       SignatureVerdict::Accepted},
      {"the pin is only the signing certificate", CERT_E_UNTRUSTEDROOT, signerAndCa, true, kUntrustedRoot,
       kTestPublisher, SignatureVerdict::NotVerified},
      {"the pin is not in the chain", CERT_E_UNTRUSTEDROOT, signerAndCa, true, kUntrustedRoot, kOtherCa,
       SignatureVerdict::NotVerified},
      {"the pinned CA signed the package itself", CERT_E_UNTRUSTEDROOT, {ca.Get()}, true, kUntrustedRoot, kTestCa,
       SignatureVerdict::NotVerified},
      {"the pinned certificate above the signer is no CA", CERT_E_UNTRUSTEDROOT, {ca.Get(), publisher.Get()}, true,
       kUntrustedRoot, kTestPublisher, SignatureVerdict::NotVerified},
      {"the chain is also out of its time", CERT_E_UNTRUSTEDROOT, signerAndCa, true,
       kUntrustedRoot | CERT_TRUST_IS_NOT_TIME_VALID, kTestCa, SignatureVerdict::NotVerified},
      {"the chain's status is unknown", CERT_E_UNTRUSTEDROOT, signerAndCa, false, 0, kTestCa,
       SignatureVerdict::NotVerified},
      {"no chain", CERT_E_UNTRUSTEDROOT, {}, true, kUntrustedRoot, kTestCa, SignatureVerdict::NotVerified},
      {"another refusal with the pinned CA in the chain", CERT_E_CHAINING, signerAndCa, true,
       CERT_TRUST_IS_PARTIAL_CHAIN, kTestCa, SignatureVerdict::NotVerified},
      {"an expired signing certificate", CERT_E_EXPIRED, signerAndCa, true, CERT_TRUST_IS_NOT_TIME_VALID, kTestCa,
       SignatureVerdict::NotVerified},
      {"verified, the signing certificate pinned", S_OK, signerAndCa, true, 0, kTestPublisher,
       SignatureVerdict::Accepted},
  };
  for (const auto& c : cases) {
    SignerTrust trust;
    trust.result = c.result;
    trust.chain = c.chain;
    trust.chainStatusKnown = c.chainStatusKnown;
    trust.chainErrors = c.chainErrors;
    const SignatureCheck check = JudgeSignature(trust, c.pin);
    EXPECT_STREQ(Name(c.verdict), Name(check.verdict)) << c.what << ": " << Utils::ToNarrow(check.text, CP_UTF8);
    if (c.verdict == SignatureVerdict::Accepted) {
      EXPECT_EQ(S_OK, check.result) << c.what;
    } else {
      EXPECT_EQ(c.result, check.result) << c.what << ": the verification's own refusal";
    }
    EXPECT_FALSE(check.text.empty()) << c.what;
  }
}

TEST(PackageSignature, ThumbprintOfNoCertificateIsEmpty) { EXPECT_EQ("", CertificateThumbprint(nullptr)); }

// What a downloader learns about a finished file, and what is left of it.
TEST(DownloadedPackage, ARefusedSignatureCountsAsAMismatchAndTheFileIsGone) {
  TempDir dir;
  const PublisherPin pinned{kTestCa}, none{};
  struct Case {
    const char* what;
    const wchar_t* file;
    bool rightDigest;  // false: a wrong MD5 in the URL
    bool noDigest;     // the URL carries none
    PublisherPin pin;
    bool accepted;
    bool signatureRefused;
  } cases[] = {
      {"signed, right digest", L"stand_in_package.exe", true, false, pinned, true, false},
      {"signed, no digest in the URL", L"stand_in_package.exe", false, true, pinned, true, false},
      {"signed, wrong digest", L"stand_in_package.exe", false, false, pinned, false, false},
      {"unsigned, right digest", L"stand_in_unsigned.exe", true, false, pinned, false, true},
      {"unsigned, no digest", L"stand_in_unsigned.exe", false, true, pinned, false, true},
      {"another publisher", L"stand_in_other_publisher.exe", true, false, pinned, false, true},
      {"altered", L"stand_in_altered.exe", true, false, pinned, false, true},
      {"unsigned without a pin", L"stand_in_unsigned.exe", true, false, none, true, false},
  };
  for (const auto& c : cases) {
    const std::wstring path = dir.File(L"__Package_parlomind.exe");
    ASSERT_TRUE(CopyFileW(Package(c.file).c_str(), path.c_str(), FALSE)) << c.what;
    std::string digest = c.noDigest ? "" : GetFileMd5(Utils::ToNarrow(path, Utils::kActiveCodePage));
    if (!c.rightDigest && !c.noDigest) digest[0] = digest[0] == '0' ? '1' : '0';
    const PackageCheck check = CheckDownloadedPackage(digest, path, PackageGate{c.pin, nullptr});
    EXPECT_EQ(c.accepted, check.Accepted()) << c.what;
    EXPECT_EQ(c.signatureRefused, check.signatureRefused) << c.what;
    if (c.signatureRefused) {
      EXPECT_NE(S_OK, check.signatureResult) << c.what;
      EXPECT_FALSE(FileExists(path)) << c.what << ": a refused package is deleted";
    } else {
      EXPECT_TRUE(FileExists(path)) << c.what;
    }
    DeleteFileW(path.c_str());
  }
}

// The checked file is the file that runs: from the check on, as long as the
// accepted result (or whoever it is handed to) holds it, nobody can write,
// replace or delete it, while reading it (and so starting it) stays allowed.
TEST(DownloadedPackage, AnAcceptedPackageStaysLockedWhileItsResultLives) {
  TempDir dir;
  const std::wstring path = dir.File(L"__Package_parlomind.exe");
  const std::wstring stranger = dir.File(L"stranger.exe");
  ASSERT_TRUE(CopyFileW(Package(L"stand_in_package.exe").c_str(), path.c_str(), FALSE));
  ASSERT_TRUE(CopyFileW(Package(L"stand_in_unsigned.exe").c_str(), stranger.c_str(), FALSE));
  const std::string digest = GetFileMd5(Utils::ToNarrow(path, Utils::kActiveCodePage));
  {
    const PackageCheck check = CheckDownloadedPackage(digest, path, PackageGate{PublisherPin{kTestCa}, nullptr});
    ASSERT_TRUE(check.Accepted());

    EXPECT_FALSE(DeleteFileW(path.c_str())) << "deleted under the check";
    EXPECT_EQ(static_cast<DWORD>(ERROR_SHARING_VIOLATION), GetLastError());
    HANDLE writer = CreateFileW(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                nullptr, OPEN_EXISTING, 0, nullptr);
    const DWORD writeError = GetLastError();
    if (writer != INVALID_HANDLE_VALUE) CloseHandle(writer);
    EXPECT_EQ(INVALID_HANDLE_VALUE, writer) << "opened for writing under the check";
    EXPECT_EQ(static_cast<DWORD>(ERROR_SHARING_VIOLATION), writeError);
    EXPECT_FALSE(MoveFileExW(stranger.c_str(), path.c_str(), MOVEFILE_REPLACE_EXISTING)) << "replaced under the check";

    HANDLE reader = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    EXPECT_NE(INVALID_HANDLE_VALUE, reader) << "reading is still allowed: " << GetLastError();
    if (reader != INVALID_HANDLE_VALUE) CloseHandle(reader);
  }
  EXPECT_EQ(digest, GetFileMd5(Utils::ToNarrow(path, Utils::kActiveCodePage))) << "the checked file is still there";
  EXPECT_TRUE(DeleteFileW(path.c_str())) << "the result let go of it: " << GetLastError();
}

// With a hand-over in the gate, the accepted file goes there, still held, for
// whoever starts it; a refused one puts nothing there.
TEST(DownloadedPackage, TheGateHandsTheAcceptedPackageOverHeld) {
  TempDir dir;
  const auto handOver = std::make_shared<AcceptedPackage>();
  const PackageGate gate{PublisherPin{kTestCa}, handOver};
  const std::wstring path = dir.File(L"__Package_parlomind.exe");

  ASSERT_TRUE(CopyFileW(Package(L"stand_in_package.exe").c_str(), path.c_str(), FALSE));
  EXPECT_TRUE(CheckDownloadedPackage("", path, gate).Accepted());
  Utils::FileLock package = handOver->Take();
  ASSERT_TRUE(package.Held());
  EXPECT_EQ(path, package.Path());
  EXPECT_FALSE(DeleteFileW(path.c_str())) << "the result is gone, the hand-over still held it";
  EXPECT_FALSE(handOver->Take().Held()) << "taken once";
  package.Close();
  EXPECT_TRUE(DeleteFileW(path.c_str())) << GetLastError();

  ASSERT_TRUE(CopyFileW(Package(L"stand_in_unsigned.exe").c_str(), path.c_str(), FALSE));
  EXPECT_FALSE(CheckDownloadedPackage("", path, gate).Accepted());
  EXPECT_FALSE(handOver->Take().Held());
}

// A file someone still holds open for writing can change after its check:
// it is refused, even when nothing else would be checked.
TEST(DownloadedPackage, AFileHeldOpenForWritingIsRefused) {
  TempDir dir;
  const std::wstring path = dir.File(L"__Package_parlomind.exe");
  ASSERT_TRUE(CopyFileW(Package(L"stand_in_package.exe").c_str(), path.c_str(), FALSE));
  const std::string digest = GetFileMd5(Utils::ToNarrow(path, Utils::kActiveCodePage));
  const struct {
    const char* what;
    std::string digest;
    PublisherPin pin;
  } cases[] = {{"digest and pin", digest, PublisherPin{kTestCa}}, {"neither digest nor pin", "", PublisherPin{}}};
  HANDLE writer = CreateFileW(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                              0, nullptr);
  ASSERT_NE(INVALID_HANDLE_VALUE, writer);
  for (const auto& c : cases) {
    const PackageCheck check = CheckDownloadedPackage(c.digest, path, PackageGate{c.pin, nullptr});
    EXPECT_FALSE(check.Accepted()) << c.what;
    EXPECT_EQ(static_cast<DWORD>(ERROR_SHARING_VIOLATION), check.openError) << c.what;
  }
  CloseHandle(writer);
}

}  // namespace
