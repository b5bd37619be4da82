// The package's reports that fill in the install record, as the window and
// the unattended install both apply them: sequences of reports against the
// record they leave.
#include <gtest/gtest.h>

#include <vector>

#include "download/stage.h"
#include "install/install_record.h"

namespace {

// One report as it reaches the record: its code and its text.
struct Line {
  int32_t code;
  const wchar_t* text;
};

// The record fields a case expects after its reports.
struct Record {
  std::wstring installPath, productExePath, uninstallerPath, pageUrl;
};

// Every case starts from this folder and this page, so the checks show which reports replace them
// and which leave them alone.
constexpr wchar_t kChosen[] = L"C:\\Chosen\\parlomind";
constexpr wchar_t kDefaultPage[] = L"https://www.parlomind.com/";

// Trailing blanks and the line end are cut, leading blanks stay. An install folder that is empty
// after cutting is ignored. An empty executable or uninstaller path is stored as it is, and an
// empty page clears the page.
TEST(RecordReports, SequencesLeaveTheirRecord) {
  const struct {
    const char* what;
    std::vector<Line> lines;
    Record expected;
  } cases[] = {
      {"nothing reported", {}, {kChosen, L"", L"", kDefaultPage}},
      {"every path, each with the line end's carriage return",
       {{IST_INFO_INST_PATH, L"D:\\Other\\parlomind\r"},
        {IST_INFO_EXE_PATH, L"D:\\Other\\parlomind\\parlomind.exe\r"},
        {IST_INFO_UNINST_EP, L"D:\\Other\\parlomind\\uninst.ep \t\r"},
        {IST_INFO_START_URL, L"https://parlomind.example/welcome\r"}},
       {L"D:\\Other\\parlomind", L"D:\\Other\\parlomind\\parlomind.exe", L"D:\\Other\\parlomind\\uninst.ep",
        L"https://parlomind.example/welcome"}},
      {"an empty folder is not taken", {{IST_INFO_INST_PATH, L""}}, {kChosen, L"", L"", kDefaultPage}},
      {"nor one of blanks and a line end", {{IST_INFO_INST_PATH, L" \t\r"}}, {kChosen, L"", L"", kDefaultPage}},
      {"an empty folder after a reported one keeps the reported one",
       {{IST_INFO_INST_PATH, L"D:\\Other\r"}, {IST_INFO_INST_PATH, L"\r"}},
       {L"D:\\Other", L"", L"", kDefaultPage}},
      {"the last folder reported wins",
       {{IST_INFO_INST_PATH, L"D:\\First"}, {IST_INFO_INST_PATH, L"D:\\Second"}},
       {L"D:\\Second", L"", L"", kDefaultPage}},
      {"an empty page turns the page off", {{IST_INFO_START_URL, L"\r"}}, {kChosen, L"", L"", L""}},
      {"an empty executable or uninstaller is taken as it is",
       {{IST_INFO_EXE_PATH, L"D:\\x.exe"}, {IST_INFO_EXE_PATH, L"\r"}, {IST_INFO_UNINST_EP, L""}},
       {kChosen, L"", L"", kDefaultPage}},
      {"leading blanks stay: only the line end is cut",
       {{IST_INFO_EXE_PATH, L" D:\\x.exe\r\n"}},
       {kChosen, L" D:\\x.exe", L"", kDefaultPage}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    InstallRecord record;
    record.installPath = kChosen;
    record.pageUrl = kDefaultPage;
    // Every report in these sequences concerns the record, so each call must return true.
    for (const Line& line : c.lines) EXPECT_TRUE(ApplyRecordReport(line.code, line.text, &record));
    EXPECT_EQ(c.expected.installPath, record.installPath);
    EXPECT_EQ(c.expected.productExePath, record.productExePath);
    EXPECT_EQ(c.expected.uninstallerPath, record.uninstallerPath);
    EXPECT_EQ(c.expected.pageUrl, record.pageUrl);
  }
}

TEST(RecordReports, OtherReportsLeaveTheRecordAlone) {
  const int32_t codes[] = {IST_CODE_START,      IST_CODE_PROGRESS,      IST_CODE_SUCCESS, IST_CODE_FAIL,
                           IST_INFO_UNINST_EXE, IST_INFO_STARTUP_STYLE, IST_INFO_MESSAGE, DL_CODE_FAIL,
                           UNIST_CODE_SUCCESS,  3006,                   0};
  for (int32_t code : codes) {
    SCOPED_TRACE(code);
    InstallRecord record;
    record.installPath = kChosen;
    record.pageUrl = kDefaultPage;
    // Codes that do not concern the record return false and leave every field as it was set,
    // including codes from other stages and 0.
    EXPECT_FALSE(ApplyRecordReport(code, L"D:\\Other", &record));
    EXPECT_EQ(kChosen, record.installPath);
    EXPECT_EQ(L"", record.productExePath);
    EXPECT_EQ(L"", record.uninstallerPath);
    EXPECT_EQ(kDefaultPage, record.pageUrl);
  }
}

}  // namespace
