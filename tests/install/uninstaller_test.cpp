// Removal of the old version end to end: the real UnInstaller starting the
// stand-in uninstaller under Wine.
#include <gtest/gtest.h>

#include "install/uninstaller.h"
#include "tests/install/stand_in.h"
#include "utils/probes.h"
#include "utils/text.h"

using StandInTest::HandleCount;
using StandInTest::NamedEvent;
using StandInTest::ExpectReports;
using StandInTest::Report;
using StandInTest::Reports;
using StandInTest::StandIn;

namespace {
constexpr const wchar_t* kUninstaller = L"stand_in_uninstaller";

// UnInstaller must pass the copy's path unquoted even though its folder has blanks, followed by
// flags built from the account probes at the time of the run.
TEST(UninstallerRun, CommandLineUnquotedWithTheFlagsOfNow) {
  Reports reports;
  // The blank in the subfolder puts spaces into the copy's path.
  StandIn copy(kUninstaller, "write State=Success\\n\n", L"temp with blanks");
  const std::wstring oldFolder = L"C:\\Program Files\\Parlomind Old";
  std::wstring consoleUser;
  Utils::GetConsoleUserName(consoleUser);
  // The flags reflect what the probes answer at run time, so the expected line is built from the
  // same probes rather than from fixed values.
  const std::wstring adminAct = Utils::IsUserAccountAdmin(consoleUser) ? L"true" : L"false";
  const std::wstring authorizationAct = Utils::IsAdministratorsMember() ? L"true" : L"false";
  const std::wstring flags = L" /S -adminact=" + adminAct + L" -authorizationact=" + authorizationAct +
                             L" -console=show _?=" + oldFolder;
  {
    // The scope ends the UnInstaller before anything is read; the checks below rely on the run
    // having finished by then.
    UnInstaller uninstaller(reports.Callback(), copy.Path(), oldFolder);
    uninstaller.Start();
    EXPECT_EQ(copy.Path() + flags, uninstaller.CommandLine());
  }
  // The system finds the program despite the blanks. Wine hands the child
  // its path quoted; Windows passes the line on as it was given.
  const std::wstring received = copy.Record()[L"cmdline"];
  // Both forms are accepted because the two systems hand the child its command line differently.
  EXPECT_TRUE(received == copy.Path() + flags || received == TestSupport::Quote(copy.Path()) + flags) << received;
  // The copy's standard output is a pipe, which is how the runner receives its key=value lines.
  EXPECT_EQ(L"pipe", copy.Record()[L"stdout"]);
  // An explicit State=Success yields a success report with value 0.0, after the progress report at
  // 0.0 that begins every run.
  ExpectReports({{UNIST_CODE_PROGRESS, 0.0, L""}, {UNIST_CODE_SUCCESS, 0.0, L""}}, reports.All(), "success");
}

// Per the table, a run that ends without a final state is reported as success with value 1.0,
// while State=Fail and Error lines become error reports. Keys the runner does not know, such as
// Message and InstPath, produce nothing.
TEST(UninstallerRun, OutcomesOfARun) {
  const struct {
    const char* name;
    std::string scenario;
    std::vector<Report> expected;  // after 5002 0.0
  } cases[] = {
      {"exits at once without output", "exit 0\n", {{UNIST_CODE_SUCCESS, 1.0, L""}}},
      {"fail then exit", "write State=Fail\\n\n", {{UNIST_CODE_ERROR, 0.0, kMsgUninstallFailed}}},
      {"error text", "write Progress=0.4\\r\\nError=file in use\\r\\n\n",
       {{UNIST_CODE_PROGRESS, 0.4, L""}, {UNIST_CODE_ERROR, 0.0, L"file in use"}}},
      {"crash without final state", "write Progress=0.6\\n\ncrash\n",
       {{UNIST_CODE_PROGRESS, 0.6, L""}, {UNIST_CODE_SUCCESS, 1.0, L""}}},
      {"package keys are not the uninstaller's", "write Message=x\\nInstPath=y\\n\n",
       {{UNIST_CODE_SUCCESS, 1.0, L""}}},
  };
  // Each case gets its own Reports and copy, so reports and records never mix between cases.
  for (const auto& c : cases) {
    Reports reports;
    StandIn copy(kUninstaller, c.scenario);
    {
      UnInstaller uninstaller(reports.Callback(), copy.Path(), L"C:\\old");
      uninstaller.Start();
    }
    // Every run starts with a progress report at 0.0, so the table lists only what follows it.
    std::vector<Report> expected = {{UNIST_CODE_PROGRESS, 0.0, L""}};
    expected.insert(expected.end(), c.expected.begin(), c.expected.end());
    ExpectReports(expected, reports.All(), c.name);
  }
}

TEST(UninstallerRun, FailWrittenJustBeforeTheEndCounts) {
  // The report of the first line is held until the uninstaller has written
  // its failure and ended, so the end is seen while the failure still sits
  // in the pipe.
  NamedEvent goOn;
  Reports reports;
  StandIn copy(kUninstaller, "write Progress=0.5\\n\nwait " + goOn.Name() + "\nwrite State=Fail\\n\n");
  const StageCallback collect = reports.Callback();
  auto holdUntilEnded = [&](const StageReport& report) {
    if (report.code == UNIST_CODE_PROGRESS && report.value == 0.5) {
      // The handle is opened before the copy is released, so the pid still names this process. The
      // pid is present because the copy writes its record when it starts.
      Utils::UniqueHandle process(OpenProcess(SYNCHRONIZE, FALSE, std::stoul(copy.Record()[L"pid"])));
      goOn.Set();
      // The runner is blocked inside this callback until the copy has exited, up to 10 s.
      if (process) WaitForSingleObject(process.Get(), 10000);
    }
    // Every report, including the held one, reaches the collector afterwards and in order.
    collect(report);
  };
  {
    UnInstaller uninstaller(holdUntilEnded, copy.Path(), L"C:\\old");
    uninstaller.Start();
  }
  // Start progress, the 0.5 progress, then the error: the failure still in the pipe at exit wins
  // over the success that an ended run would otherwise give.
  EXPECT_EQ((std::vector<int32_t>{UNIST_CODE_PROGRESS, UNIST_CODE_PROGRESS, UNIST_CODE_ERROR}), reports.Codes());
}

TEST(UninstallerRun, KeepsReadingAfterAFinalState) {
  NamedEvent failed, more;
  Reports reports;
  StandIn copy(kUninstaller, "write State=Fail\\n\nsignal " + failed.Name() + "\nwait " + more.Name() +
                                 "\nwrite Progress=0.7\\nError=late\\n\n");
  UnInstaller uninstaller(reports.Callback(), copy.Path(), L"C:\\old");
  uninstaller.Start();
  // The first State=Fail arrives as an error report while the copy keeps running.
  ASSERT_TRUE(reports.WaitFor(UNIST_CODE_ERROR));
  // The copy signals only after its first write, so waiting here keeps the second write from
  // racing the first.
  ASSERT_TRUE(failed.WaitSet(20000));
  more.Set();
  // A second error arrives from the Error line after the final state, so reading went on.
  ASSERT_TRUE(reports.WaitCount(UNIST_CODE_ERROR, 2));
  EXPECT_EQ(L"late", reports.All().back().text);
  EXPECT_EQ(0u, reports.Count(UNIST_CODE_SUCCESS));
  // The start report plus the 0.7 one.
  EXPECT_EQ(2u, reports.Count(UNIST_CODE_PROGRESS));
}

TEST(UninstallerRun, ChattyUninstallerTakesAboutAsLongAsAQuietOne) {
  // 3 MiB of harmless log lines before the final state: read as fast as
  // they come, they cost little; read with a pause between reads, minutes.
  const auto timed = [](const char* name, const std::string& scenario) {
    Reports reports;
    StandIn copy(kUninstaller, scenario);
    // The clock starts after the copy is made, so only the run itself is timed.
    const ULONGLONG start = GetTickCount64();
    {
      UnInstaller uninstaller(reports.Callback(), copy.Path(), L"C:\\old");
      uninstaller.Start();
    }
    EXPECT_EQ(1u, reports.Count(UNIST_CODE_SUCCESS)) << name;
    return GetTickCount64() - start;
  };
  const ULONGLONG quiet = timed("quiet", "write State=Success\\n\n");
  // Each repeated line is 64 bytes with its newline; 64 × 49152 = 3,145,728 bytes = 3 MiB.
  const ULONGLONG chatty =
      timed("chatty", "repeat 49152 log: removing the files of the old version, all is well........\\n\n"
                      "write State=Success\\n\n");
  // Generous: the machine is shared, and only a stall of a different order
  // of magnitude is the fault.
  EXPECT_LT(chatty, 2 * quiet + 10000) << "quiet " << quiet << " ms, chatty " << chatty << " ms";
}

TEST(UninstallerRun, EncodeUtf8AndNot936) {
  const struct {
    const char* name;
    std::string announce;
    std::string bytes;
    std::wstring expected;
  } cases[] = {
      {"UTF-8", "Encode=UTF8", "\xE6\x96\x87", L"文"},
      // "936" is read as the active code page by the uninstaller's reader.
      {"936 means the active code page", "Encode=936", "\xCE\xC4", Utils::ToWide("\xCE\xC4", 0)},
  };
  for (const auto& c : cases) {
    NamedEvent parsed;
    Reports reports;
    StandIn copy(kUninstaller, "write " + c.announce + "\\nProgress=0.1\\n\nwait " + parsed.Name() +
                                   "\nwrite Error=" + c.bytes + "\\n\n");
    UnInstaller uninstaller(reports.Callback(), copy.Path(), L"C:\\old");
    uninstaller.Start();
    // Two progress reports (start and 0.1) mean the Encode line has been read, because it came in
    // the same write; only then are the raw bytes written.
    ASSERT_TRUE(reports.WaitCount(UNIST_CODE_PROGRESS, 2)) << c.name;
    parsed.Set();
    // The Error text is decoded with the encoding announced earlier in the stream.
    ASSERT_TRUE(reports.WaitFor(UNIST_CODE_ERROR)) << c.name;
    EXPECT_EQ(c.expected, reports.First(UNIST_CODE_ERROR).text) << c.name;
  }
}

// A missing file fails at once with value 1.0 and its message, without even a start report. An
// over-long line (1003 characters of old folder alone) gives the start report and then a failure
// with value 2.0.
TEST(UninstallerRun, CannotStart) {
  const struct {
    const char* name;
    bool exists;
    std::wstring oldFolder;
    std::vector<Report> expected;
  } cases[] = {
      {"copy missing", false, L"C:\\old", {{UNIST_CODE_FAIL, 1.0, kMsgUninstallerMissing}}},
      {"command line beyond 1023 characters", true, L"C:\\" + std::wstring(1000, L'o'),
       {{UNIST_CODE_PROGRESS, 0.0, L""}, {UNIST_CODE_FAIL, 2.0, L""}}},
  };
  for (const auto& c : cases) {
    Reports reports;
    StandIn copy(kUninstaller, "write State=Success\\n\n");
    // The path stays valid but names no file.
    if (!c.exists) DeleteFileW(copy.Path().c_str());
    {
      UnInstaller uninstaller(reports.Callback(), copy.Path(), c.oldFolder);
      uninstaller.Start();
    }
    ExpectReports(c.expected, reports.All(), c.name);
    // An empty record shows the copy never ran.
    EXPECT_TRUE(copy.Record().empty()) << c.name;
  }
}

TEST(UninstallerRun, RunLeavesNoHandles) {
  Reports reports;
  // This scenario writes no final state, so the run ends in one success report.
  StandIn copy(kUninstaller, "write Progress=0.5\\n\n");
  // Counted after the copy is set up, so only handles opened by the run are compared.
  const DWORD before = HandleCount();
  {
    UnInstaller uninstaller(reports.Callback(), copy.Path(), L"C:\\old");
    uninstaller.Start();
  }
  EXPECT_EQ(1u, reports.Count(UNIST_CODE_SUCCESS));
  EXPECT_EQ(before, HandleCount());
}

}  // namespace
