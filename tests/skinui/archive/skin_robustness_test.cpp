// Generated bad input for the archive decoder and the markup reader, each run
// bounded in time: damaged archives and random or mutated markup must give a
// defined result (no archive or a table of whole entries; a tree or a known
// failure message), never a crash or a read past the input, which ends at a
// guard page.
#include <gtest/gtest.h>

#include <windows.h>

#include <cstring>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "skinui/archive/skin_archive.h"
#include "skinui/markup/xml_markup.h"
#include "tests/skinui/archive/fixtures.h"
#include "tests/skinui/archive/guarded_buffer.h"

using namespace SkinUI;
using SkinTest::GuardedBuffer;

namespace {

// The time budget, in milliseconds, of each timed test. Truncation gives each archive half of it.
constexpr ULONGLONG kRunMs = 1500;
// A fixed seed makes every run produce the same inputs, so a failure can be repeated.
constexpr uint32_t kSeed = 20261211;

// A real skin archive of the installer (embedded in this program's module):
// the XML files and texts, or with "ZIPRES_1X" the 1x images.
std::string SkinArchiveBytes(const wchar_t* type = L"ZIPRES") {
  // Finds the resource with id 147 and the given type in the running module, and returns an empty
  // string if it is not there.
  HMODULE self = GetModuleHandleW(nullptr);
  HRSRC info = FindResourceW(self, MAKEINTRESOURCEW(147), type);
  if (!info) return std::string();
  HGLOBAL data = LoadResource(self, info);
  return std::string(static_cast<const char*>(LockResource(data)), SizeofResource(self, info));
}

// Decodes the bytes from a GuardedBuffer, so that any read past the end hits the guard page. If
// decoding succeeds, every entry must be whole: its recorded size equals its bytes, its own name
// finds it, and it extracts into a buffer of the size that was found.
void CheckArchive(const std::string& bytes) {
  GuardedBuffer input(bytes);
  std::unique_ptr<SkinArchive> archive = SkinArchiveOpenMemory(input.data(), input.size());
  if (!archive) return;
  for (const SkinArchiveEntry& e : archive->entries) {
    ASSERT_EQ(e.size, e.bytes.size()) << "an entry is whole or missing";
    uint32_t index = 0;
    uint64_t size = 0;
    ASSERT_TRUE(SkinArchiveFind(archive.get(), e.name.c_str(), &index, &size));
    std::vector<unsigned char> copy(static_cast<size_t>(size));
    ASSERT_TRUE(SkinArchiveExtract(archive.get(), index, copy.data(), copy.size()));
  }
}

// Every proper prefix of a valid archive must fail to open. The cut starts at 0, the empty input,
// and never reaches the full size.
TEST(SkinRobustness, TruncatedArchivesGiveNoHandle) {
  for (const std::string& whole :
       {SkinArchiveBytes(), SkinArchiveBytes(L"ZIPRES_1X"), SkinTest::ReadFixture(L"partial.7z")}) {
    ASSERT_FALSE(whole.empty());
    const ULONGLONG end = GetTickCount64() + kRunMs / 2;
    // Archives over 4000 bytes are sampled at about 2000 evenly spaced cuts; for 100000 bytes the
    // step is 50. Smaller archives try every cut.
    size_t step = whole.size() > 4000 ? whole.size() / 2000 : 1, tried = 0;
    for (size_t cut = 0; cut < whole.size() && GetTickCount64() < end; cut += step, ++tried) {
      GuardedBuffer input(whole.substr(0, cut));
      ASSERT_FALSE(SkinArchiveOpenMemory(input.data(), input.size())) << "cut at " << cut;
    }
    // The number tried may be smaller than the number possible when the time runs out first.
    std::printf("truncated %zu of %zu possible cuts\n", tried, whole.size());
  }
}

TEST(SkinRobustness, BitFlippedArchives) {
  std::mt19937 random(kSeed);
  const std::string archives[] = {SkinArchiveBytes(), SkinArchiveBytes(L"ZIPRES_1X"),
                                  SkinTest::ReadFixture(L"partial.7z")};
  size_t runs = 0, opened = 0;
  const ULONGLONG end = GetTickCount64() + kRunMs;
  // The time allowed, but never fewer than 21 archives: on a busy machine
  // the skin's larger archives would otherwise cut the run short.
  while (GetTickCount64() < end || runs <= 20) {
    // Cycles through the three archives, starting again from an undamaged copy each time.
    std::string bytes = archives[runs % 3];
    // Each run flips between one and four single bits, each in a randomly chosen byte.
    const int flips = 1 + static_cast<int>(random() % 4);
    // Flipping a bit of a randomly chosen byte keeps the size unchanged, so the damage cannot be
    // caught by a length check.
    for (int i = 0; i < flips; ++i) bytes[random() % bytes.size()] ^= static_cast<char>(1u << (random() % 8));
    CheckArchive(bytes);
    // An ASSERT inside CheckArchive only leaves the helper, so the test stops here on a fatal
    // failure.
    if (HasFatalFailure()) return;
    ++runs;
    // The archive is opened a second time only to count how many damaged inputs still decode.
    GuardedBuffer input(bytes);
    if (SkinArchiveOpenMemory(input.data(), input.size())) ++opened;
  }
  std::printf("%zu damaged archives, %zu still opened\n", runs, opened);
  EXPECT_GT(runs, 20u);
}

// The only messages a failed load may give. Any other text fails CheckMarkup.
const std::set<std::wstring>& KnownMessages() {
  static const std::set<std::wstring> messages = {
      L"Expected start tag",          L"Error parsing element name",     L"Expected start-tag closing",
      L"Expected end-tag start",      L"Unmatched closing tag",          L"Error while parsing attributes",
      L"Expected attribute value",    L"Error while parsing attribute string"};
  return messages;
}

// Loads and, on success, visits every element and attribute.
void CheckMarkup(const std::string& bytes, int encoding) {
  GuardedBuffer input(bytes);
  CXmlMarkup markup;
  // A failed load must give a known message and leave no valid root.
  if (!markup.LoadFromMemory(input.data(), input.size(), encoding)) {
    ASSERT_EQ(1u, KnownMessages().count(markup.GetLastErrorMessage())) << markup.GetLastErrorMessage();
    ASSERT_FALSE(markup.GetRoot().IsValid());
    return;
  }
  // An explicit stack instead of recursion, so that the 100000-level shapes in LargeShapes cannot
  // overflow the test's own stack.
  std::vector<CXmlElement> pending;
  if (markup.GetRoot().IsValid()) pending.push_back(markup.GetRoot());
  size_t visited = 0;
  while (!pending.empty()) {
    CXmlElement e = pending.back();
    pending.pop_back();
    // Every element takes at least one character, so more visits than size plus one means the tree
    // loops back on itself.
    ASSERT_LT(++visited, bytes.size() + 2) << "more elements than characters";
    ASSERT_NE(nullptr, e.GetName());
    const int count = e.GetAttributeCount();
    ASSERT_LE(count, CXmlElement::kMaxAttributes);
    for (int i = 0; i < count; ++i) {
      // The volatile result forces each name and value to be walked to its terminator.
      volatile size_t touch = wcslen(e.GetAttributeName(i)) + wcslen(e.GetAttributeValue(i));
      (void)touch;
    }
    wchar_t buffer[8] = {};
    // Seven characters plus the terminator fill the 8-wide buffer, which exercises truncation of
    // longer values.
    e.GetAttributeValue(L"name", buffer, 7);
    if (e.GetNextSibling().IsValid()) pending.push_back(e.GetNextSibling());
    if (e.HasChildren()) pending.push_back(e.GetFirstChild());
  }
}

// Converts UTF-8 text to UTF-16LE bytes, preceded by the FF FE byte order mark, writing the low
// byte of each wchar_t first. Empty input gives n = 0 and only the mark.
std::string Utf16Le(const std::string& utf8) {
  std::string out = "\xFF\xFE";
  const int n = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), nullptr, 0);
  std::wstring wide(n, L'\0');
  if (n) MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), &wide[0], n);
  for (wchar_t c : wide) out += std::string{static_cast<char>(c & 0xFF), static_cast<char>(c >> 8)};
  return out;
}

TEST(SkinRobustness, RandomAndMutatedMarkup) {
  // Seeds: the installer's own skins and markup that exercises every construct.
  std::vector<std::string> seeds = {
      "<?xml version=\"1.0\"?><!-- c --><Window a=\"1\" b = \"&amp;&lt;x&gt;\"><L t=\"&quot;\"/>text<B></B></Window>",
      "<A><B><C d=\"e\"/></B></A><F>", "<W>&amp;&apos;<X y=\"'\t\r\n'\"/></W>"};
  // Every ".xml" entry of the real skin archive is added as a further seed.
  const std::string skin = SkinArchiveBytes();
  std::unique_ptr<SkinArchive> archive = SkinArchiveOpenMemory(skin.data(), skin.size());
  ASSERT_TRUE(archive);
  for (const SkinArchiveEntry& e : archive->entries) {
    if (e.name.size() > 4 && e.name.compare(e.name.size() - 4, 4, L".xml") == 0) {
      seeds.emplace_back(e.bytes.begin(), e.bytes.end());
    }
  }
  // Markup punctuation, whitespace, letters and one three-byte UTF-8 sequence. sizeof - 1 leaves
  // out the terminating null.
  const char alphabet[] = "<>/=\"'&;!?- \t\naA:_#\xE4\xB8\xAD";
  std::mt19937 random(kSeed);
  size_t runs = 0;
  const ULONGLONG end = GetTickCount64() + kRunMs;
  while (GetTickCount64() < end) {
    std::string text;
    // Every fifth input is up to 199 random bytes. The others are a seed with one to six edits.
    if (runs % 5 == 0) {
      text.resize(random() % 200);
      for (char& c : text) c = static_cast<char>(random());
    } else {
      text = seeds[random() % seeds.size()];
      const int edits = 1 + static_cast<int>(random() % 6);
      for (int i = 0; i < edits && !text.empty(); ++i) {
        const size_t at = random() % text.size();
        // The edits are: replace one character, insert one, erase one to eight, or cut off
        // everything from the chosen position.
        switch (random() % 4) {
          case 0: text[at] = alphabet[random() % (sizeof alphabet - 1)]; break;
          case 1: text.insert(at, 1, alphabet[random() % (sizeof alphabet - 1)]); break;
          case 2: text.erase(at, 1 + random() % 8); break;
          default: text.resize(at); break;
        }
      }
    }
    // The encoding cycles through 0, 1 and 2. Only the UTF-16 encoding gets converted bytes; the
    // others get the text as it is.
    const int encoding = static_cast<int>(runs % 3);
    CheckMarkup(encoding == kXmlEncodingUtf16 ? Utf16Le(text) : text, encoding);
    if (HasFatalFailure()) {
      // Prints the text before encoding, so the failing input can be fed again.
      ADD_FAILURE() << "input: " << text;
      return;
    }
    ++runs;
  }
  std::printf("%zu markup inputs\n", runs);
  EXPECT_GT(runs, 100u);
}

TEST(SkinRobustness, LargeShapes) {
  struct Shape {
    const char* label;
    std::string text;
  };
  std::string deep, unclosed, attributes = "<Control", wide = "<W>";
  // One hundred thousand nested "<a>" tags. The unclosed copy is taken before the closing tags are
  // added.
  for (int i = 0; i < 100000; ++i) deep += "<a>";
  unclosed = deep;
  for (int i = 0; i < 100000; ++i) deep += "</a>";
  // Sixty-five attributes on one element; CheckMarkup requires that the count read back never
  // exceeds kMaxAttributes.
  for (int i = 0; i < 65; ++i) attributes += " a" + std::to_string(i) + "=\"" + std::to_string(i) + "\"";
  attributes += "/>";
  for (int i = 0; i < 20000; ++i) wide += "<c x=\"&amp;&amp;\" y=\"\"/>";
  // The two 4 MiB shapes are 4194305 '<' characters, one byte over 4 MiB, and exactly 4194304
  // spaces.
  const Shape shapes[] = {{"deep", deep}, {"deep, unclosed", unclosed}, {"65 attributes", attributes},
                          {"wide", wide + "</W>"}, {"wide, unclosed", wide}, {"4 MiB of '<'", std::string(4194305, '<')},
                          {"4 MiB of spaces", std::string(4194304, ' ')}};
  for (const Shape& s : shapes) {
    SCOPED_TRACE(s.label);
    CheckMarkup(s.text, kXmlEncodingUtf8);
  }
}

}  // namespace
