// The two parsers of the console protocol, fed chunks directly: matching
// order, value forms, final states and code-page announcements.
#include <gtest/gtest.h>

#include <climits>

#include "install/installer.h"
#include "install/uninstaller.h"
#include "tests/install/stand_in.h"
#include "utils/log.h"

using StandInTest::ExpectReports;
using StandInTest::Report;
using StandInTest::Reports;

namespace {
// One parser input with the reports it must produce. The result is what Parse returns: 0 when no
// final state was seen, 1 for success and 1000 for failure, as the tables use them.
struct Case {
  const char* name;
  std::wstring chunk;
  std::vector<Report> expected;
  int result = 0;
};

// Keys match only with their exact case and at the very start of the line. Unreadable numbers read
// as 0. "-1" for an integer comes out as 4294967295, the value of an unsigned 32-bit integer. Text
// is cut to 771 characters. Only the spelling "FinsihCloseDetention" is recognized. A later Error
// turns an earlier success into 1000.
TEST(PackageParser, EveryKeyAndValueForm) {
  const std::wstring longText(800, L'x');
  const Case cases[] = {
      {"real", L"Progress=0.42\n", {{IST_CODE_PROGRESS, 0.42, L""}}},
      {"real unreadable", L"Progress=abc\n", {{IST_CODE_PROGRESS, 0.0, L""}}},
      {"real missing", L"Progress=", {{IST_CODE_PROGRESS, 0.0, L""}}},
      {"text loses the CR of its line end", L"InstPath=D:\\Apps\\X\r\n", {{IST_INFO_INST_PATH, 0.0, L"D:\\Apps\\X"}}},
      {"success trimmed", L"State=Success\r\n", {{IST_CODE_SUCCESS, 0.0, L""}}, 1},
      {"fail", L"State= Fail \n", {{IST_CODE_FAIL, 0.0, kMsgPackageFailed}}, 1000},
      {"unknown state", L"State=Done\n", {}},
      {"lower-case key", L"state=Success\n", {}},
      {"blank before key", L" State=Success\n", {}},
      {"version reports nothing", L"InstallVersion=3.1.7\n", {}},
      {"exe path", L"ExePath=C:\\P\\p.exe\n", {{IST_INFO_EXE_PATH, 0.0, L"C:\\P\\p.exe"}}},
      {"start exe", L"StartExe=p.exe\n", {{IST_INFO_EXE_PATH, 0.0, L"p.exe"}}},
      {"uninst exe path", L"UninstExePath=u.exe\n", {{IST_INFO_UNINST_EXE, 0.0, L"u.exe"}}},
      {"uninst exe", L"UninstExe=v.exe\n", {{IST_INFO_UNINST_EXE, 0.0, L"v.exe"}}},
      {"uninst ep", L"UninstEp=e\n", {{IST_INFO_UNINST_EP, 0.0, L"e"}}},
      {"error", L"Error=disk full\n", {{IST_CODE_FAIL, 1000.0, L"disk full"}}, 1000},
      {"error empty", L"Error=\n", {{IST_CODE_FAIL, 1000.0, L""}}, 1000},
      {"integer", L"TopShowDetention=5\n", {{IST_INFO_TOP_SHOW_DETENTION, 5.0, L""}}},
      {"integer as unsigned", L"TopShowDetention=-1\n", {{IST_INFO_TOP_SHOW_DETENTION, 4294967295.0, L""}}},
      {"integer unreadable", L"TopShowDetention=x\n", {{IST_INFO_TOP_SHOW_DETENTION, 0.0, L""}}},
      {"protocol spelling", L"FinsihCloseDetention=7\n", {{IST_INFO_FINISH_CLOSE_DETENTION, 7.0, L""}}},
      {"dictionary spelling is no key", L"FinishCloseDetention=7\n", {}},
      {"start url", L"StartUrl=http://h/p?q=1\n", {{IST_INFO_START_URL, 0.0, L"http://h/p?q=1"}}},
      {"style auto", L"StartupStyle= AutoStartup\r\n", {{IST_INFO_STARTUP_STYLE, 1.0, L""}}},
      {"style user", L"StartupStyle=UserStartup\n", {{IST_INFO_STARTUP_STYLE, 2.0, L""}}},
      {"style none", L"StartupStyle=NonStartup\n", {{IST_INFO_STARTUP_STYLE, 0.0, L""}}},
      {"style unknown", L"StartupStyle=Later\n", {{IST_INFO_STARTUP_STYLE, 0.0, L""}}},
      {"message empty", L"Message=\n", {{IST_INFO_MESSAGE, 0.0, L""}}},
      {"message chinese", L"Message=安装完成\n", {{IST_INFO_MESSAGE, 0.0, L"安装完成"}}},
      {"text cut at 771", L"Message=" + longText, {{IST_INFO_MESSAGE, 0.0, std::wstring(771, L'x')}}},
      {"unknown key", L"Foo=1\n", {}},
      {"last piece without line feed, empty lines",
       L"Progress=0.1\n\n\nProgress=0.2",
       {{IST_CODE_PROGRESS, 0.1, L""}, {IST_CODE_PROGRESS, 0.2, L""}}},
      {"last final state decides",
       L"State=Fail\nState=Success\n",
       {{IST_CODE_FAIL, 0.0, kMsgPackageFailed}, {IST_CODE_SUCCESS, 0.0, L""}},
       1},
      {"success then error", L"State=Success\nError=late\n",
       {{IST_CODE_SUCCESS, 0.0, L""}, {IST_CODE_FAIL, 1000.0, L"late"}}, 1000},
  };
  for (const Case& c : cases) {
    Reports reports;
    // A new installer and a new Reports for each case, so a code page or final state from one case
    // cannot carry into the next. Only Parse is called, so "p.exe" is never started.
    CInstaller installer(reports.Callback(), L"\"p.exe\"");
    EXPECT_EQ(c.result, installer.Parse(c.chunk)) << c.name;
    ExpectReports(c.expected, reports.All(), c.name);
  }
}

// The log sink is a plain function pointer with no context, so the collected lines reach the test
// through this global.
std::vector<std::wstring>* g_lines = nullptr;
void Collect(const wchar_t* line, size_t length) {
  if (g_lines) g_lines->emplace_back(line, length);
}

TEST(PackageParser, ExePathIsLoggedStartExeIsNot) {
  std::vector<std::wstring> lines;
  g_lines = &lines;
  Log::SetSink(Collect);
  CInstaller installer(nullptr, L"\"p.exe\"");
  installer.Parse(L"ExePath=C:\\P\\p.exe\r\nStartExe=C:\\P\\q.exe\n");
  // The sink and the pointer are reset straight after Parse, so later logging cannot write into
  // the local vector once it is gone.
  Log::SetSink(nullptr);
  g_lines = nullptr;
  // Only one line is logged: ExePath is logged, StartExe is not.
  ASSERT_EQ(1u, lines.size());
  EXPECT_NE(std::wstring::npos, lines[0].find(L"(CInstaller::Parse)<")) << lines[0];
  const std::wstring tail = L": ExePath: C:\\P\\p.exe\r\n";
  // The logged path keeps the "\r\n" it arrived with, and the log adds no second line end.
  EXPECT_EQ(tail, lines[0].substr(lines[0].size() - tail.size())) << "the path as it came, one line end";
}

TEST(PackageParser, InstallVersionKeepsWhatCannotBeRead) {
  CInstaller installer(nullptr, L"\"p.exe\"");
  installer.Parse(L"InstallVersion=3.1.7\n");
  EXPECT_EQ(3, installer.Version().major);
  EXPECT_EQ(1, installer.Version().minor);
  EXPECT_EQ(7, installer.Version().build);
  // "4.x.9" sets major to 4 and then stops at "x", so the readable 9 never replaces the build.
  installer.Parse(L"InstallVersion=4.x.9\n");
  EXPECT_EQ(4, installer.Version().major);
  EXPECT_EQ(1, installer.Version().minor) << "the unreadable part keeps its value";
  EXPECT_EQ(7, installer.Version().build) << "reading stops at the unreadable part";
}

TEST(PackageParser, EncodeSetsTheCodePage) {
  const struct {
    const wchar_t* line;
    int codePage;
  } cases[] = {
      {L"Encode=UTF8\n", 65001},   {L"Encode=936\r\n", 936},   {L"Encode= 936abc\n", 936},
      {L"Encode=65001\n", 65001},  {L"Encode=ACP\n", 0},       {L"Encode=utf8\n", 0},
      {L"Encode=abc\n", 0},        {L"Encode=99999999999\n", 0},
      // Announced code pages the system cannot decode fall back to the
      // active one, so later lines (a final state) stay readable.
      {L"Encode=12345\n", 0},      {L"Encode=-5\n", 0},
  };
  for (const auto& c : cases) {
    CInstaller installer(nullptr, L"\"p.exe\"");
    // Each case first announces UTF8, so a fallback shows up as a change to 0 and is not confused
    // with an untouched default.
    installer.Parse(L"Encode=UTF8\n");
    // An Encode line is not a final state, so Parse returns 0.
    EXPECT_EQ(0, installer.Parse(c.line));
    // Leading blanks are skipped and trailing junk is ignored (" 936abc" gives 936). Only "UTF8"
    // in that exact case names UTF-8, and a number too large to read falls back to 0.
    EXPECT_EQ(c.codePage, installer.CodePage()) << testing::PrintToString(std::wstring(c.line));
  }
}

TEST(UninstallerParser, FourKeysOnly) {
  const Case cases[] = {
      {"progress", L"Progress=0.5\n", {{UNIST_CODE_PROGRESS, 0.5, L""}}},
      {"progress unreadable", L"Progress=x\n", {{UNIST_CODE_PROGRESS, 0.0, L""}}},
      {"error carries 0.0", L"Error=locked file\r\n", {{UNIST_CODE_ERROR, 0.0, L"locked file"}}, 1000},
      {"success", L"State=Success\r\n", {{UNIST_CODE_SUCCESS, 0.0, L""}}, 1},
      {"fail", L"State=Fail\n", {{UNIST_CODE_ERROR, 0.0, kMsgUninstallFailed}}, 1000},
      {"unknown state", L"State=Maybe\n", {}},
      {"lower-case key", L"state=Fail\n", {}},
      {"package keys ignored", L"InstPath=x\nMessage=y\nTopShowDetention=3\nExePath=z\n", {}},
      {"last final state decides", L"State=Success\nState=Fail\n",
       {{UNIST_CODE_SUCCESS, 0.0, L""}, {UNIST_CODE_ERROR, 0.0, kMsgUninstallFailed}}, 1000},
  };
  for (const Case& c : cases) {
    Reports reports;
    // Only Parse is called, so neither "u.exe" nor the folder has to exist.
    UnInstaller uninstaller(reports.Callback(), L"u.exe", L"C:\\old");
    EXPECT_EQ(c.result, uninstaller.Parse(c.chunk)) << c.name;
    ExpectReports(c.expected, reports.All(), c.name);
  }
}

// The uninstaller's parser recognizes UTF8 alone, and any other announcement, even a valid code
// page, sets it back to 0.
TEST(UninstallerParser, EncodeKnowsOnlyUtf8) {
  UnInstaller uninstaller(nullptr, L"u.exe", L"C:\\old");
  uninstaller.Parse(L"Encode=UTF8\r\n");
  EXPECT_EQ(65001, uninstaller.CodePage());
  uninstaller.Parse(L"Encode=936\n");
  EXPECT_EQ(0, uninstaller.CodePage());
}

}  // namespace
