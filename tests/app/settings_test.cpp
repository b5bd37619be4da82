// Settings from defaults, the settings file (through the real private-profile
// API) and the command line.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "app/settings.h"
#include "tests/support/process.h"

using namespace TestSupport;

namespace {

// The five fields the file and option tests compare. Scale is checked with EXPECT_DOUBLE_EQ, which
// allows a difference of a few units in the last place, so 0.7 read from text still matches.
struct Expected {
  std::wstring url;
  int type;
  bool checkNet;
  double scale;
  std::wstring instCmd;
};

// Checks every Expected field against the settings and tags any failure with label through
// SCOPED_TRACE.
void ExpectFields(const InstallerSettings& s, const Expected& e, const std::string& label) {
  SCOPED_TRACE(label);
  EXPECT_EQ(e.url, s.downloadUrl);
  EXPECT_EQ(e.type, s.downloadType);
  EXPECT_EQ(e.checkNet, s.isCheckNet);
  EXPECT_DOUBLE_EQ(e.scale, s.downloadScale);
  EXPECT_EQ(e.instCmd, s.instCmd);
}

// The settings a file holding `content` gives; nullptr: no file at all.
InstallerSettings SettingsFromFile(const char* content) {
  // Each call gets its own temporary directory, so no case sees another case's file. With content
  // null the settings file is never written, and LoadFile reads a missing path.
  TempDir dir;
  const std::wstring ini = dir.File(kSettingsFileName);
  if (content) {
    EXPECT_TRUE(WriteFileBytes(ini, content));
  }
  InstallerSettings s;
  s.LoadFile(ini);
  return s;
}

TEST(Settings, BuiltInDefaults) {
  InstallerSettings s;
  // An object built with no file and no options starts with these values; the missing-file case
  // below expects the same values.
  ExpectFields(s, {kDefaultDownloadUrl, 1, false, 0.7, L""}, "defaults");
  EXPECT_TRUE(s.curlReady);
  EXPECT_EQ(-1, s.language);
  EXPECT_FALSE(s.insNew);
  EXPECT_NE(std::wstring::npos, s.downloadUrl.find(L"/software/381"));
  EXPECT_EQ(0u, s.downloadUrl.find(L"https://")) << "the default package URL is fetched over TLS";
}

// A missing file and a file without IsCheckNet differ: the first keeps false, the second reads
// true. A boolean is true only for the exact text true. Numbers parse their leading part, so 2x
// gives 2 and 0.5abc gives 0.5, and text with no digits gives 0. A value out of the field's range
// leaves the earlier value in place.
TEST(Settings, SettingsFileCases) {
  const std::string long300(300, 'u');
  struct Case {
    const char* label;
    const char* content;  // nullptr: no file at all
    Expected expected;
  } cases[] = {
      {"no file", nullptr, {kDefaultDownloadUrl, 1, false, 0.7, L""}},
      {"header only: the missing IsCheckNet counts as true", "[Install]\r\n", {kDefaultDownloadUrl, 1, true, 0.7, L""}},
      {"complete",
       "[Install]\r\nDownloadUrl=http://h/a/b\r\nDownloadType=3\r\nIsCheckNet=true\r\nDownloadScale=0.25\r\n"
       "InstCmd=-x -y\r\n",
       {L"http://h/a/b", 3, true, 0.25, L"-x -y"}},
      {"booleans are exact and case-sensitive", "[Install]\r\nIsCheckNet=True\r\n",
       {kDefaultDownloadUrl, 1, false, 0.7, L""}},
      {"1 is not true", "[Install]\r\nIsCheckNet=1\r\n", {kDefaultDownloadUrl, 1, false, 0.7, L""}},
      {"non-numbers: type 0, scale 0.0", "[Install]\r\nDownloadType=abc\r\nDownloadScale=half\r\n",
       {kDefaultDownloadUrl, 0, true, 0.0, L""}},
      {"trailing text after numbers", "[Install]\r\nDownloadType=2x\r\nDownloadScale=0.5abc\r\n",
       {kDefaultDownloadUrl, 2, true, 0.5, L""}},
      {"numbers out of range keep the previous value", "[Install]\r\nDownloadType=99999999999\r\nDownloadScale=1e999\r\n",
       {kDefaultDownloadUrl, 1, true, 0.7, L""}},
      {"other sections and keys are ignored", "[Other]\r\nDownloadType=3\r\n[Install]\r\nUnknown=1\r\n",
       {kDefaultDownloadUrl, 1, true, 0.7, L""}},
  };
  // Every case loads a fresh object from its own file, so no case inherits values from the one
  // before.
  for (const auto& c : cases) {
    const InstallerSettings s = SettingsFromFile(c.content);
    ExpectFields(s, c.expected, c.label);
  }
}

// The two web pages the window opens: the maker's unless the file names others.
TEST(Settings, WebPagesFromTheFile) {
  // An empty ProductUrl= is read as an empty address, not replaced by the default; only an absent
  // key falls back.
  struct Case {
    const char* label;
    const char* content;  // nullptr: no file at all
    std::wstring terms, product;
  } cases[] = {
      {"no file", nullptr, kDefaultTermsUrl, kDefaultProductUrl},
      {"no keys", "[Install]\r\n", kDefaultTermsUrl, kDefaultProductUrl},
      {"both keys", "[Install]\r\nTermsUrl=http://127.0.0.1:1/terms\r\nProductUrl=http://127.0.0.1:1/product\r\n",
       L"http://127.0.0.1:1/terms", L"http://127.0.0.1:1/product"},
      {"an empty key is kept empty: no page", "[Install]\r\nProductUrl=\r\n", kDefaultTermsUrl, L""},
  };
  // Pins the default product page to this exact address, so any change to the constant shows up
  // here.
  EXPECT_EQ(L"https://www.parlomind.com/", std::wstring(kDefaultProductUrl));
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    const InstallerSettings s = SettingsFromFile(c.content);
    EXPECT_EQ(c.terms, s.termsUrl);
    EXPECT_EQ(c.product, s.productUrl);
  }
}

// The mirrors: up to four, in key order whatever the file's order, empty ones
// skipped, each with "${ROUTE}" expanded as the package URL is.
TEST(Settings, MirrorUrlsFromTheFile) {
  // The route word for the machine running the test, found by the one-argument ExpandRoute; the
  // route case expects a mirror to carry this same word.
  const std::wstring route = ExpandRoute(L"${ROUTE}");
  struct Case {
    const char* label;
    const char* content;  // nullptr: no file at all
    std::vector<std::wstring> mirrors;
  } cases[] = {
      {"no file", nullptr, {}},
      {"no keys", "[Install]\r\nDownloadUrl=http://h/d/p.exe\r\n", {}},
      {"in key order, not file order",
       "[Install]\r\nMirrorUrl3=http://c/d/p.exe\r\nMirrorUrl1=http://a/d/p.exe\r\nMirrorUrl2=http://b/d/p.exe\r\n",
       {L"http://a/d/p.exe", L"http://b/d/p.exe", L"http://c/d/p.exe"}},
      {"empty keys are skipped, a fifth is not read",
       "[Install]\r\nMirrorUrl1=\r\nMirrorUrl2=http://b/d/p.exe\r\nMirrorUrl4=http://d/d/p.exe\r\n"
       "MirrorUrl5=http://e/d/p.exe\r\n",
       {L"http://b/d/p.exe", L"http://d/d/p.exe"}},
      {"the route word is put in", "[Install]\r\nMirrorUrl1=http://a/${ROUTE}/d/p.exe\r\n",
       {L"http://a/" + route + L"/d/p.exe"}},
      {"other sections are ignored", "[Other]\r\nMirrorUrl1=http://a/d/p.exe\r\n[Install]\r\n", {}},
  };
  // Mirrors come only from the [Install] section; the same key under another section leaves the
  // list empty.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    const InstallerSettings s = SettingsFromFile(c.content);
    EXPECT_EQ(c.mirrors, s.mirrorUrls);
  }
}

TEST(Settings, FileValuesAreCutTo259CharactersButOptionsAreNot) {
  // 300 characters make the cut visible. After ApplyOptions the option's 300 characters replace
  // the cut file value entirely.
  const std::string value(300, 'a');
  InstallerSettings s = SettingsFromFile(("[Install]\r\nInstCmd=" + value + "\r\n").c_str());
  EXPECT_EQ(std::wstring(259, L'a'), s.instCmd);

  s.ApplyOptions(CommandLineOptions::Parse(L"setup.exe -instcmd=" + std::wstring(300, L'b')));
  EXPECT_EQ(std::wstring(300, L'b'), s.instCmd);
}

TEST(Settings, CommandLineOverridesTheFile) {
  // The file sets type 3, turns the check on and sets InstCmd=file. Each of these is then
  // overridden, so ApplyOptions run after LoadFile take precedence.
  InstallerSettings s = SettingsFromFile("[Install]\r\nDownloadType=3\r\nIsCheckNet=true\r\nInstCmd=file\r\n");
  // The quoted "a b" reaches instCmd without its quotes.
  s.ApplyOptions(CommandLineOptions::Parse(
      L"\"C:\\dir\\setup.exe\" -downloadtype=2 -downloadtype=3 -ischecknet -instcmd=\"a b\" -language=2 -insnew=true"));
  EXPECT_EQ(2, s.downloadType) << "the first occurrence wins";
  EXPECT_FALSE(s.isCheckNet) << "-ischecknet without a value turns the check off";
  EXPECT_EQ(L"a b", s.instCmd);
  EXPECT_EQ(2, s.language);
  EXPECT_TRUE(s.insNew);
}

// Option numbers follow other rules than file numbers. -downloadtype takes any int, negatives
// included. An empty or non-numeric -language gives 0. An unparsable, NaN or out-of-range
// -downloadscale keeps 0.7, and a type of 4294967297, which is 2^32 + 1, keeps 1. In the last case
// downloadtype=3 has no dash and is a plain word, while the bare -downloadtype gives 0.
TEST(Settings, OptionNumbers) {
  struct Case {
    const wchar_t* args;
    int type;
    double scale;
    int language;
  } cases[] = {
      {L"x -downloadtype=7 -downloadscale=0.4 -language=3", 7, 0.4, 3},
      {L"x -downloadtype=-2 -downloadscale=1.5", -2, 1.5, -1},  // stored unchecked
      {L"x -downloadtype=abc -language=", 0, 0.7, 0},           // not a number: 0
      {L"x -downloadscale=abc", 1, 0.7, -1},                     // unparsable scale keeps 0.7
      {L"x -downloadscale=nan -downloadtype=4294967297", 1, 0.7, -1},  // out of range keeps
      {L"x -DownloadType=3 -LANGUAGE=2", 1, 0.7, -1},                  // names are case-sensitive
      {L"x downloadtype=3 -downloadtype", 0, 0.7, -1},                 // no dash: no option; no value: 0
  };
  for (const auto& c : cases) {
    // A fresh default object per case, so any field a case leaves alone shows its default: type 1,
    // scale 0.7, language -1.
    InstallerSettings s;
    s.ApplyOptions(CommandLineOptions::Parse(c.args));
    SCOPED_TRACE(testing::PrintToString(std::wstring(c.args)));
    EXPECT_EQ(c.type, s.downloadType);
    EXPECT_DOUBLE_EQ(c.scale, s.downloadScale);
    EXPECT_EQ(c.language, s.language);
  }
}

TEST(CommandLine, SplitsNamesAndValues) {
  // The first token is the program path with its quotes removed. Each token splits at its first
  // '=', so the URL keeps its later '=' and '&' characters. The fully quoted "-q=x y" becomes one
  // entry whose value holds a space.
  const CommandLineOptions o = CommandLineOptions::Parse(
      L"\"C:\\Program Files\\setup.exe\" -downloadurl=http://h/p?a=1&b=2 plain -flag -empty= \"-q=x y\"");
  const std::vector<std::pair<std::wstring, std::wstring>> expected = {
      {L"C:\\Program Files\\setup.exe", L""}, {L"-downloadurl", L"http://h/p?a=1&b=2"}, {L"plain", L""},
      {L"-flag", L""}, {L"-empty", L""}, {L"-q", L"x y"}};
  EXPECT_EQ(expected, o.Entries());
  EXPECT_EQ(L"", o.GetOptionString(L"-missing"));
  // A bare -flag reads as false; the bool getter wants the value true, as -insnew=true shows.
  EXPECT_FALSE(o.GetOptionBool(L"-flag"));
  // A missing name gives empty text or 0, and for doubles the supplied default.
  EXPECT_EQ(0, o.GetOptionInt(L"-missing"));
  EXPECT_DOUBLE_EQ(9.5, o.GetOptionDouble(L"-missing", 9.5));
}

// Versions 6 and above, 5.0 and 5.2 give download_silent. Versions 5.1, 5.3, anything below 5 and
// a failed version query (last field false) give download_silent_xp.
TEST(Route, ChosenByWindowsVersion) {
  struct Case {
    NtVersion v;
    const wchar_t* word;
  } cases[] = {
      {{10, 0, 19045, true}, L"download_silent"},
      {{6, 1, 7601, true}, L"download_silent"},
      {{5, 1, 2600, true}, L"download_silent_xp"},
      {{5, 3, 0, true}, L"download_silent_xp"},
      {{5, 0, 2195, true}, L"download_silent"},
      {{5, 2, 3790, true}, L"download_silent"},
      {{4, 0, 1381, true}, L"download_silent_xp"},
      {{0, 0, 0, true}, L"download_silent_xp"},
      {{11, 0, 0, true}, L"download_silent"},
      {{0, 0, 0, false}, L"download_silent_xp"},  // ntdll or the function missing
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.v.major) + "." + std::to_string(c.v.minor));
    // Every ${ROUTE} in the text is replaced, not only the first.
    EXPECT_EQ(std::wstring(L"http://h/") + c.word + L"/pkg", ExpandRoute(L"http://h/${ROUTE}/pkg", c.v));
    EXPECT_EQ(std::wstring(L"http://h/") + c.word + L"/" + c.word,
              ExpandRoute(L"http://h/${ROUTE}/${ROUTE}", c.v));
  }
  // Text without the token passes through unchanged, even with an empty version.
  EXPECT_EQ(L"http://h/a", ExpandRoute(L"http://h/a", NtVersion{}));
  // Broken tokens, missing the dollar sign or the opening brace, are left as written.
  EXPECT_EQ(L"http://h/$ROUTE}/{ROUTE}", ExpandRoute(L"http://h/$ROUTE}/{ROUTE}", NtVersion{}));
}

// Setting the URL through -downloadurl expands the route with QueryNtVersion, the same call the
// expected value uses, so no ${ROUTE} survives.
TEST(Route, SetDownloadUrlExpandsEveryAssignment) {
  InstallerSettings s;
  s.ApplyOptions(CommandLineOptions::Parse(L"x -downloadurl=http://h/${ROUTE}/f"));
  EXPECT_EQ(std::wstring::npos, s.downloadUrl.find(L"${ROUTE}"));
  EXPECT_EQ(ExpandRoute(L"http://h/${ROUTE}/f", QueryNtVersion()), s.downloadUrl);
}

}  // namespace
