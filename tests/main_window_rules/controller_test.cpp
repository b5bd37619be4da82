// The main window's rules in the real window over the product skin: pages
// and their looks, the agreement boxes, the checks before an install, the
// network check, every stage report, closing and an earlier installation.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <thread>

#include "app/install_location.h"
#include "app/language.h"
#include "app/main_window_progress.h"
#include "app/settings.h"
#include "download/downloader.h"
#include "skinui/core/layouts.h"
#include "skinui/controls/option.h"
#include "skinui/controls/progress.h"
#include "skinui/controls/sequence.h"
#include "skinui/core/ui_manager.h"
#include "tests/main_window_rules/controller_fixture.h"
#include "tests/support/object_counts.h"
#include "tests/skinui/window/window_fixture.h"
#include "utils/text.h"

namespace ControllerTest {
namespace {

using WindowsTest::PumpFor;
using WindowsTest::PumpUntil;

// The prompt text the window shows when the product or its old uninstaller is running. The tests
// also expect it when removing the old version fails.
constexpr wchar_t kRunning[] = L"安装程序检测到Parlomind\r\n正在运行，请退出程序后再安装";
// The caption of the MessageBox prompts in these tests.
constexpr wchar_t kNotice[] = L"温馨提示";

std::string Narrow(const std::wstring& text) { return Utils::ToNarrow(text, Utils::kUtf8CodePage); }

bool DirectoryExists(const std::wstring& path) {
  const DWORD attributes = ::GetFileAttributesW(path.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

struct OwnedDialogSearch {
  HWND owner = nullptr;
  HWND found = nullptr;
};

BOOL CALLBACK FindOwnedDialog(HWND hwnd, LPARAM param) {
  auto* search = reinterpret_cast<OwnedDialogSearch*>(param);
  wchar_t cls[16] = {};
  ::GetClassNameW(hwnd, cls, 16);
  // "#32770" is the system's dialog class. Class names longer than the 16-character buffer come
  // back cut short and so do not match.
  if (wcscmp(cls, L"#32770") != 0 || ::GetWindow(hwnd, GW_OWNER) != search->owner) return TRUE;
  // Returning FALSE ends EnumWindows at the first dialog owned by the searched window.
  search->found = hwnd;
  return FALSE;
}

// A dialog box of the system owned by `owner`, waited for up to 10 s.
HWND WaitForOwnedDialog(HWND owner) {
  OwnedDialogSearch search;
  search.owner = owner;
  // 500 rounds of 20 ms give the 10 s.
  for (int i = 0; i < 500 && !search.found; ++i) {
    ::EnumWindows(&FindOwnedDialog, reinterpret_cast<LPARAM>(&search));
    if (!search.found) ::Sleep(20);
  }
  return search.found;
}

// ---- Start and pages ------------------------------------------------------------

TEST_F(MainWindowTest, StartsOnTheOneClickPageWithTheDefaultFolder) {
  ASSERT_TRUE(Open());
  // The default fake chain is made as the window opens, before any install.
  EXPECT_TRUE(chain_->made);
  EXPECT_EQ(kPageOneClick, Page());
  EXPECT_EQ(DefaultFolder(), Text(L"installDirEdit"));
  EXPECT_FALSE(Window().PreviousInstallPresent());
  EXPECT_TRUE(world_->prompts.empty());
  // The product skin has a language list and language.json: the language
  // given ("-language=1") is applied, and another can be loaded.
  EXPECT_EQ(1, g_settings.language);
  // Loading another language returns the id it was asked for.
  EXPECT_EQ(9, LoadLanguage(9, L"ja-JP"));
  // The archive holds "mainWnd.xml"; the window asked for "MainWnd.xml" and
  // registered its class under that name.
  wchar_t cls[32] = {};
  ::GetClassNameW(Window().GetHWND(), cls, 32);
  EXPECT_STREQ(L"MainWnd", cls);
  const LONG_PTR style = ::GetWindowLongPtrW(Window().GetHWND(), GWL_STYLE);
  // The window drops the caption and the maximize box, although Create was passed
  // WS_OVERLAPPEDWINDOW.
  EXPECT_EQ(0, style & WS_CAPTION);
  EXPECT_EQ(0, style & WS_MAXIMIZEBOX);
  EXPECT_NE(0, style & WS_CLIPCHILDREN);
}

TEST_F(MainWindowTest, PagesCarryTheirBackgroundsTitlesAndButtons) {
  ASSERT_TRUE(Open());
  // Each page sets its own background and title page. The custom page shows bg2 with the back
  // button; the one-click page shows bg1 without it.
  Click(L"customeBtn");
  EXPECT_EQ(kPageCustom, Page());
  EXPECT_EQ(L"res\\mainWnd\\bg2.png", Background());
  EXPECT_EQ(1, TitlePage());
  EXPECT_TRUE(Find(L"backBtn")->IsVisible());
  EXPECT_TRUE(Find(L"titleGrpCtn")->IsVisible());
  // On the custom page, focus goes to its install button.
  EXPECT_EQ(Find(L"customeInstallBtn"), Window().GetManager().GetFocus());

  Click(L"backBtn");
  EXPECT_EQ(kPageOneClick, Page());
  EXPECT_EQ(L"res\\mainWnd\\bg1.png", Background());
  EXPECT_EQ(1, TitlePage());
  EXPECT_FALSE(Find(L"backBtn")->IsVisible());

  // The progress page shows bg3 and hides the title group, so its close button cannot be reached.
  InstallFromPageZero();
  EXPECT_EQ(L"res\\mainWnd\\bg3.png", Background());
  EXPECT_EQ(1, TitlePage()) << "the progress page leaves the title page as it was";
  EXPECT_FALSE(Find(L"titleGrpCtn")->IsVisible()) << "nothing may close the window while installing";
  auto* animation = static_cast<SkinUI::CSequenceLabelUI*>(Find(L"progressAnLb"));
  // Takes the animation's current frame, then waits up to 2 s for it to move.
  const int frame = animation->GetSequence().frameIndex;
  EXPECT_TRUE(PumpUntil([&] { return animation->GetSequence().frameIndex != frame; }, 2000))
      << "the animation runs on the progress page";

  // Success leads to the finished page: bg4, title page 2, and the title group shown again.
  Report(IST_CODE_SUCCESS);
  EXPECT_EQ(kPageFinished, Page());
  EXPECT_EQ(L"res\\mainWnd\\bg4.png", Background());
  EXPECT_EQ(2, TitlePage());
  EXPECT_TRUE(Find(L"titleGrpCtn")->IsVisible());
  const int stopped = animation->GetSequence().frameIndex;
  // 300 ms with no new frame shows that the timer is gone.
  PumpFor(300);
  EXPECT_EQ(stopped, animation->GetSequence().frameIndex) << "its timer is killed on the finished page";
}

// ---- Agreement boxes ----------------------------------------------------------------

TEST_F(MainWindowTest, UntickedTermsOnlyShowTheReminder) {
  ASSERT_TRUE(Open());
  // The terms box starts ticked. Unticking it disables the custom button and unticks the link,
  // which mirrors the box.
  SkinUI::COptionUI* terms = Option(L"treatyCb");
  SkinUI::COptionUI* link = Option(L"treatyBtn");
  ASSERT_TRUE(terms->IsSelected());

  Click(L"treatyCb");
  EXPECT_FALSE(terms->IsSelected());
  EXPECT_FALSE(link->IsSelected()) << "the link mirrors the box";
  EXPECT_FALSE(Find(L"customeBtn")->IsEnabled());
  EXPECT_FALSE(Find(L"tipLbl")->IsVisible());

  // With the terms unticked, the install button only shows the reminder label: no job is made and
  // the page stays.
  Click(L"defaultInstallBtn");
  PumpFor(100);
  EXPECT_TRUE(Find(L"tipLbl")->IsVisible());
  EXPECT_TRUE(chain_->configured.empty());
  EXPECT_EQ(kPageOneClick, Page());
  Click(L"customeBtn");
  EXPECT_EQ(kPageOneClick, Page()) << "a disabled button does nothing";

  Click(L"treatyCb");
  EXPECT_TRUE(terms->IsSelected());
  EXPECT_TRUE(link->IsSelected());
  EXPECT_TRUE(Find(L"customeBtn")->IsEnabled());
  EXPECT_FALSE(Find(L"tipLbl")->IsVisible());
}

TEST_F(MainWindowTest, TheTermsLinkOpensWebPagesOnlyAndLeavesTheBoxes) {
  struct Case {
    const wchar_t* url;
    bool opened;
  } cases[] = {
      {L"https://parlomind.example/terms", true},
      {L"C:\\Windows\\System32\\cmd.exe", false},
      {L"", false},
  };
  // Each case clicks the link once with the box ticked and once unticked. That gives two opened
  // records for a web page and none otherwise. StartAfresh gives the next case a new window with
  // its own terms address.
  for (const Case& c : cases) {
    SCOPED_TRACE(Narrow(c.url));
    g_settings.termsUrl = c.url;
    ASSERT_TRUE(Open());
    for (bool termsTicked : {true, false}) {
      if (Option(L"treatyCb")->IsSelected() != termsTicked) Click(L"treatyCb");
      Click(L"treatyBtn");
      EXPECT_EQ(termsTicked, Option(L"treatyCb")->IsSelected());
      EXPECT_EQ(termsTicked, Option(L"treatyBtn")->IsSelected()) << "the link keeps its looks";
    }
    ASSERT_EQ(c.opened ? 2u : 0u, world_->opened.size());
    if (c.opened) {
      EXPECT_EQ(c.url, world_->opened[0].file);
      // The terms page opens maximized.
      EXPECT_EQ(SW_SHOWMAXIMIZED, world_->opened[0].show);
    }
    StartAfresh();
  }
}

// The installer's own chain behind the window: the job reaches the
// downloader, and its reports come back to the window.
TEST_F(MainWindowTest, TheOrchestratorIsTheDefaultChain) {
  struct Asked {
    std::wstring url, target;
    int starts = 0;
  };
  auto asked = std::make_shared<Asked>();
  // Reports synchronously from inside Start: the start, half the download, then a libcurl failure
  // with code 28.
  class FailingDownloader : public CDownloader {
   public:
    FailingDownloader(StageCallback reports, std::shared_ptr<Asked> asked)
        : reports_(std::move(reports)), asked_(std::move(asked)) {}
    void Start() override {
      ++asked_->starts;
      reports_(StageReport{DL_CODE_START, 1.0, L""});
      reports_(StageReport{DL_CODE_PROGRESS, 0.5, L""});
      reports_(StageReport{DL_CODE_FAIL, 0.0, kTagLibCurl, 28});
    }

   private:
    StageCallback reports_;
    std::shared_ptr<Asked> asked_;
  };
  downloaderFactory_ = [asked](int, StageCallback reports, const std::wstring& url,
                               const std::wstring& target) -> std::unique_ptr<CDownloader> {
    asked->url = url;
    asked->target = target;
    return std::make_unique<FailingDownloader>(std::move(reports), asked);
  };
  ASSERT_TRUE(Open());
  // The window's own chain is in use, so the fake chain factory was never called.
  EXPECT_FALSE(chain_->made);
  Click(L"defaultInstallBtn");
  // Waits for the start, for every report to be handled, and for the failure prompt.
  ASSERT_TRUE(PumpUntil([&] { return asked->starts == 1 && Window().PendingReports() == 0 && !world_->prompts.empty(); }));
  EXPECT_EQ(g_settings.downloadUrl, asked->url);
  // The package is downloaded into the install folder under a fixed file name.
  EXPECT_EQ(DefaultFolder() + L"\\__Package_parlomind.exe", asked->target);
  ASSERT_EQ(1u, world_->prompts.size());
  EXPECT_EQ(L"NetworkTipWnd.xml", world_->prompts[0].skin);
  // Half of the 0.7 share gives 35, and the bar keeps it after the failure. The unanswered prompt
  // counts as Cancel, so there is no retry and the window is back on the one-click page.
  EXPECT_EQ(35, Bar()->GetValue());
  EXPECT_EQ(kPageOneClick, Page());
}

// ---- Checks before an install ---------------------------------------------------------

TEST_F(MainWindowTest, OneClickInstallHandsTheJobToTheChain) {
  ASSERT_TRUE(Open());
  InstallFromPageZero();
  ASSERT_EQ(1u, chain_->started.size());
  const InstallJob& job = chain_->started[0];
  // The one-click install takes the default folder and creates it before the chain starts.
  EXPECT_EQ(DefaultFolder(), job.installDir);
  EXPECT_TRUE(DirectoryExists(job.installDir));
  EXPECT_EQ(g_settings.downloadUrl, job.packageUrl);
  EXPECT_TRUE(job.desktopShortcut);
  EXPECT_TRUE(job.quickLaunchShortcut);
  EXPECT_TRUE(job.consoleUserIsAdmin);
  EXPECT_TRUE(job.processIsAdmin);
  EXPECT_TRUE(job.oldInstallDir.empty());
  // The job's language follows g_settings.language, set to 1 in SetUp.
  EXPECT_EQ(L"zh-CN", job.language) << "the language shown goes to the package";
  EXPECT_EQ(DefaultFolder(), Window().Location().installPath);
  ASSERT_EQ(1u, world_->drivesAsked.size());
  // Free space is asked of the drive, which is the first two characters of the folder.
  EXPECT_EQ(DefaultFolder().substr(0, 2), world_->drivesAsked[0]);
  EXPECT_TRUE(world_->prompts.empty());

  // A second click meanwhile (the button is on a hidden page, so only
  // through the notification) does not start the chain twice.
  Window().GetManager().SendNotify(Window().GetManager().GetRoot(), L"install", 1, 0);
  EXPECT_EQ(1u, chain_->started.size());
}

TEST_F(MainWindowTest, CustomFolderAndShortcuts) {
  ASSERT_TRUE(Open());
  Click(L"customeBtn");
  // The folder is typed with forward slashes and padded with spaces. The window trims the spaces,
  // turns slashes into backslashes and appends the product folder.
  std::wstring typed = temp_.File(L"Custom Apps");
  for (wchar_t& c : typed)
    if (c == L'\\') c = L'/';
  SetFolderText(L"  " + typed + L"  ");
  // Unticks the desktop shortcut; the quick-launch box stays ticked.
  Click(L"createDSCb");
  Click(L"customeInstallBtn");
  ASSERT_TRUE(PumpUntil([this] { return !chain_->started.empty(); }));
  const InstallJob& job = chain_->started[0];
  EXPECT_EQ(temp_.File(L"Custom Apps") + L"\\parlomind", job.installDir) << "backslashes, product folder appended";
  EXPECT_TRUE(DirectoryExists(job.installDir));
  EXPECT_FALSE(job.desktopShortcut);
  EXPECT_TRUE(job.quickLaunchShortcut);
  EXPECT_EQ(kPageProgress, Page());
  // The install button is enabled again once the job has started.
  EXPECT_TRUE(Find(L"customeInstallBtn")->IsEnabled());
}

// The system's folder browser, owned by the window: the folder chosen in it
// (the one it starts on) goes into the folder box, a cancelled browser leaves
// the box as it was.
TEST_F(MainWindowTest, TheFolderBrowserFillsTheFolderBox) {
  ASSERT_TRUE(Open());
  Click(L"customeBtn");
  const HWND main = Window().GetHWND();
  // The folder browser is modal, so Click blocks inside it. A second thread finds the dialog and
  // answers it with IDOK or IDCANCEL.
  for (const bool choose : {false, true}) {
    SCOPED_TRACE(choose ? "chosen" : "cancelled");
    SetFolderText(L"D:\\Typed");
    HWND dialog = nullptr;
    std::thread user([&] {
      dialog = WaitForOwnedDialog(main);
      if (dialog) ::PostMessageW(dialog, WM_COMMAND, choose ? IDOK : IDCANCEL, 0);
    });
    Click(L"chDirBtn");
    // Click has returned, so the browser is closed; the join only collects the answering thread.
    user.join();
    ASSERT_NE(nullptr, dialog) << "no folder browser came up";
    const std::wstring text = Text(L"installDirEdit");
    if (choose) {
      EXPECT_NE(L"D:\\Typed", text);
      EXPECT_TRUE(DirectoryExists(text)) << Narrow(text);
    } else {
      EXPECT_EQ(L"D:\\Typed", text);
    }
    // The browser disables the window while it is open, so the window must be enabled again
    // afterwards.
    EXPECT_TRUE(::IsWindowEnabled(main));
  }
}

TEST_F(MainWindowTest, TheDefaultFolderTypedOnTheCustomPageStaysAsItIs) {
  ASSERT_TRUE(Open());
  Click(L"customeBtn");
  // The default folder with a trailing backslash gives back the default folder itself, without the
  // product folder appended again.
  SetFolderText(DefaultFolder() + L"\\");
  Click(L"customeInstallBtn");
  ASSERT_TRUE(PumpUntil([this] { return !chain_->started.empty(); }));
  EXPECT_EQ(DefaultFolder(), chain_->started[0].installDir);
}

TEST_F(MainWindowTest, FoldersThatCannotBeMadeAreRefused) {
  // A file where a folder would have to be created, for the "below a file" case.
  ASSERT_TRUE(TestSupport::WriteFileBytes(temp_.File(L"blocker"), "x"));
  struct Case {
    const char* what;
    std::wstring typed;
  } cases[] = {
      {"empty", L""},
      {"only spaces", L"   "},
      {"relative", L"Apps"},
      {"rooted without a drive", L"\\Apps"},
      {"drive-relative", L"C:Apps"},
      {"characters no folder may have", temp_.File(L"a<b>|c")},
      {"below a file", temp_.File(L"blocker")},
      {"a drive that does not exist", L"Q:\\Apps"},
      {"longer than a path may be", L"C:\\" + std::wstring(300, L'a')},
  };
  ASSERT_TRUE(Open());
  Click(L"customeBtn");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Cleared for each case, so each case expects exactly one refusal prompt. The window stays on
    // the custom page and the button comes back.
    world_->prompts.clear();
    SetFolderText(c.typed);
    Click(L"customeInstallBtn");
    PumpFor(50);
    // Every kind of bad folder gives the same MessageBox2Wnd prompt, with the same text and the
    // kNotice caption.
    ASSERT_EQ(1u, world_->prompts.size());
    EXPECT_EQ(L"MessageBox2Wnd.xml", world_->prompts[0].skin);
    EXPECT_EQ(L"无效路径", world_->prompts[0].text);
    EXPECT_EQ(kNotice, world_->prompts[0].caption);
    EXPECT_TRUE(chain_->configured.empty());
    EXPECT_EQ(kPageCustom, Page());
    EXPECT_TRUE(Find(L"customeInstallBtn")->IsEnabled()) << "the button comes back for another try";
  }
}

TEST_F(MainWindowTest, LessThanOneGibibyteFreeIsRefused) {
  // One byte short of a gibibyte.
  world_->freeBytes = (1ull << 30) - 1;
  // Sets interface text 104 so that the prompt's text can be checked.
  SkinUI::CUIManager::AddLanguageString(104, L"磁盘空间不足");
  ASSERT_TRUE(Open());
  Click(L"defaultInstallBtn");
  PumpFor(50);
  ASSERT_EQ(1u, world_->prompts.size());
  EXPECT_EQ(L"MessageBox2Wnd.xml", world_->prompts[0].skin);
  EXPECT_EQ(L"磁盘空间不足", world_->prompts[0].text) << "interface text 104";
  EXPECT_TRUE(chain_->configured.empty());
  EXPECT_EQ(kPageOneClick, Page());

  // Without text 104 the prompt comes up empty rather than not at all.
  SkinUI::CUIManager::RemoveAllLanguageStrings();
  world_->prompts.clear();
  Click(L"defaultInstallBtn");
  PumpFor(50);
  ASSERT_EQ(1u, world_->prompts.size());
  EXPECT_EQ(L"", world_->prompts[0].text);

  // Exactly one gibibyte is enough, and the install starts.
  world_->freeBytes = 1ull << 30;
  Click(L"defaultInstallBtn");
  EXPECT_TRUE(PumpUntil([this] { return !chain_->started.empty(); }));
}

TEST_F(MainWindowTest, ARunningProductOrOldUninstallerStopsTheInstall) {
  // A running product is refused and closes the window after its prompt. The old uninstaller is
  // refused but keeps the window. With insNew, neither check runs and the job is configured
  // without a prompt.
  struct Case {
    const wchar_t* exe;
    bool insNew;
    bool refused, closes;
  } cases[] = {
      {L"parlomind.exe", false, true, true},
      {L"parlomind_un_asa.exe", false, true, false},  // closes only with an earlier install
      {L"parlomind.exe", true, false, false},
      {L"parlomind_un_asa.exe", true, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << Narrow(c.exe) << " insnew " << c.insNew);
    world_->running = {c.exe};
    g_settings.insNew = c.insNew;
    ASSERT_TRUE(Open());
    Click(L"defaultInstallBtn");
    PumpFor(50);
    if (c.refused) {
      ASSERT_EQ(1u, world_->prompts.size());
      EXPECT_EQ(L"MessageBox1Wnd.xml", world_->prompts[0].skin);
      EXPECT_EQ(kRunning, world_->prompts[0].text);
      EXPECT_EQ(kNotice, world_->prompts[0].caption);
      EXPECT_TRUE(chain_->configured.empty());
    } else {
      EXPECT_TRUE(world_->prompts.empty());
      EXPECT_EQ(1u, chain_->configured.size());
    }
    EXPECT_EQ(!c.closes, Alive());
    StartAfresh();
  }
}

// ---- Network check ------------------------------------------------------------------

TEST_F(MainWindowTest, TheNetworkCheckDecidesWhetherTheInstallStarts) {
  g_settings.isCheckNet = true;
  // In these cases 0 and 0xFFFF let the install start, while 0x10000 and 0x00030001 show the
  // poor-network prompt and keep the one-click page.
  struct Case {
    uint32_t result;
    bool starts;
  } cases[] = {{0, true}, {0xFFFF, true}, {0x10000, false}, {0x00030001, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.result);
    world_->network = c.result;
    world_->networkChecks = 0;
    ASSERT_TRUE(Open());
    Click(L"defaultInstallBtn");
    // Up to 10 s, since the check runs before the install can start.
    ASSERT_TRUE(PumpUntil([this] { return !chain_->started.empty() || !world_->prompts.empty(); }, 10000));
    // Exactly one network check per click.
    EXPECT_EQ(1, world_->networkChecks.load());
    EXPECT_EQ(c.starts ? 1u : 0u, chain_->started.size());
    EXPECT_EQ(c.starts ? kPageProgress : kPageOneClick, Page());
    if (!c.starts) {
      ASSERT_EQ(1u, world_->prompts.size());
      EXPECT_EQ(L"MessageBox2Wnd.xml", world_->prompts[0].skin);
      EXPECT_EQ(L"当前网络环境较差，请在网络通畅时进行安装", world_->prompts[0].text);
    } else {
      EXPECT_TRUE(world_->prompts.empty());
    }
    StartAfresh();
  }
}

// ---- Stage reports ----------------------------------------------------------------------

TEST_F(MainWindowTest, DownloadAndPackageMoveOneBar) {
  ASSERT_TRUE(Open());
  InstallFromPageZero();
  // Download progress fills 0 to 70 (0.5 gives 35), and DL_CODE_START puts the bar back to 0. Each
  // package progress report moves it on, from 74 up to 98, where it stays. Success gives 100.
  struct Step {
    int32_t code;
    double value;
    int percent;
  } steps[] = {
      {DL_CODE_START, 1.0, 0},     {DL_CODE_PROGRESS, 0.5, 35},  {DL_CODE_PROGRESS, 1.0, 70},
      {IST_CODE_PROGRESS, 0, 74},  {IST_CODE_PROGRESS, 0, 78},   {IST_CODE_PROGRESS, 0, 83},
      {IST_CODE_PROGRESS, 0, 88},  {IST_CODE_PROGRESS, 0, 92},   {IST_CODE_PROGRESS, 0, 97},
      {IST_CODE_PROGRESS, 0, 98},  {IST_CODE_PROGRESS, 0, 98},   {IST_CODE_SUCCESS, 0, 100},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(testing::Message() << s.code << " " << s.value);
    Report(s.code, s.value);
    EXPECT_EQ(s.percent, Bar()->GetValue());
    if (s.code != IST_CODE_SUCCESS) {
      // The default text carries the percent; after success the text is not checked.
      EXPECT_EQ(L"正在安装中:" + std::to_wstring(s.percent) + L"%，请稍候...", Text(L"progressLb"));
    }
  }
}

// The download's share of the bar is the one of the job the window started.
TEST_F(MainWindowTest, TheBarTakesTheShareOfTheJobItStarted) {
  g_settings.downloadScale = 0.5;
  ASSERT_TRUE(Open());
  InstallFromPageZero();
  // The scale is read when the job starts, so a full download shows 1.0 × 0.5 × 100 = 50, not 90.
  g_settings.downloadScale = 0.9;  // too late for the job under way
  Report(DL_CODE_PROGRESS, 1.0);
  EXPECT_EQ(50, Bar()->GetValue());
}

TEST_F(MainWindowTest, AfterAMinuteOfDownloadTheTextAsksForPatience) {
  struct Case {
    uint32_t start;  // the clock at the download's start
    uint32_t after;  // milliseconds later
    bool patient;
  } cases[] = {
      {1000, 60000, false},
      {1000, 60001, true},
      {0xFFFF0000u, 60001, true},  // the tick count wrapped meanwhile
      {0xFFFF0000u, 1000, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.start << " + " << c.after);
    // At opening, the clock is half a second before the download's start.
    world_->now = c.start - 500;
    ASSERT_TRUE(Open());
    InstallFromPageZero();
    world_->now = c.start;
    Report(DL_CODE_START, 1.0);
    // Time is measured from DL_CODE_START. A 60000 ms gap keeps the usual tail; 60001 ms is more
    // and asks for patience.
    world_->now = c.start + c.after;
    Report(DL_CODE_PROGRESS, 0.5);
    const std::wstring tail = c.patient ? L"，请耐心等待..." : L"，请稍候...";
    EXPECT_EQ(L"正在安装中:35%" + tail, Text(L"progressLb"));
    // Package progress 0.0 gives 74, the first package step.
    Report(IST_CODE_PROGRESS, 0.0);
    EXPECT_EQ(L"正在安装中:74%" + tail, Text(L"progressLb")) << "the package's share keeps the text";
    StartAfresh();
  }
}

TEST_F(MainWindowTest, TheSkinMayGiveTheProgressTextItsOwnFormat) {
  ASSERT_TRUE(Open());
  InstallFromPageZero();
  // The label's user data serves as the format: %d takes the percent and %% gives a percent sign,
  // so 0.5 shows 35 in it.
  Find(L"progressLb")->SetUserData(L"已完成 %d%%");
  Report(DL_CODE_PROGRESS, 0.5);
  EXPECT_EQ(L"已完成 35%", Text(L"progressLb"));
  // A format with %s is not used; the default text comes back, now at 70.
  Find(L"progressLb")->SetUserData(L"%s");  // would read a string that is not there
  Report(DL_CODE_PROGRESS, 1.0);
  EXPECT_EQ(L"正在安装中:70%，请稍候...", Text(L"progressLb"));
}

TEST_F(MainWindowTest, PackageInformationIsKept) {
  ASSERT_TRUE(Open());
  InstallFromPageZero();
  // Trailing carriage returns are stripped from the reported text.
  Report(IST_INFO_INST_PATH, 0, L"C:\\Reported\\parlomind\r");
  Report(IST_INFO_INST_PATH, 0, L"\r");  // an empty folder is not taken
  Report(IST_INFO_EXE_PATH, 0, L"C:\\Reported\\parlomind\\parlomind.exe\r");
  Report(IST_INFO_UNINST_EP, 0, L"C:\\Reported\\parlomind\\uninst.ep");
  Report(IST_INFO_START_URL, 0, L"https://parlomind.example/welcome\r");
  Report(IST_INFO_STARTUP_STYLE, 2.0);
  Report(IST_INFO_TOP_SHOW_DETENTION, 1500.0);
  // A negative close delay is kept as 0. The top-show delay keeps the 1500 it was given.
  Report(IST_INFO_FINISH_CLOSE_DETENTION, -1.0);
  const InstallLocation& where = Window().Location();
  EXPECT_EQ(L"C:\\Reported\\parlomind", where.installPath);
  EXPECT_EQ(L"C:\\Reported\\parlomind\\parlomind.exe", where.productExePath);
  EXPECT_EQ(L"C:\\Reported\\parlomind\\uninst.ep", where.uninstallerPath);
  EXPECT_EQ(L"https://parlomind.example/welcome", where.pageUrl);
  EXPECT_EQ(2, Window().StartupStyle());
  EXPECT_EQ(1500u, Window().TopShowDelay());
  EXPECT_EQ(0u, Window().FinishCloseDelay());
  // Information reports raise no prompt and keep the progress page.
  EXPECT_TRUE(world_->prompts.empty());
  EXPECT_EQ(kPageProgress, Page());
}

TEST_F(MainWindowTest, PackageMessagesAreShown) {
  ASSERT_TRUE(Open());
  InstallFromPageZero();
  // A package message is shown in MessageBox1Wnd while the install goes on.
  Report(IST_INFO_MESSAGE, 0, L"请重启电脑");
  ASSERT_EQ(1u, world_->prompts.size());
  EXPECT_EQ(L"MessageBox1Wnd.xml", world_->prompts[0].skin);
  EXPECT_EQ(L"请重启电脑", world_->prompts[0].text);
  EXPECT_EQ(L"消息", world_->prompts[0].caption);
  EXPECT_EQ(kPageProgress, Page());
}

TEST_F(MainWindowTest, ReportsThatNeedNoReactionChangeNothing) {
  ASSERT_TRUE(Open());
  InstallFromPageZero();
  Report(DL_CODE_PROGRESS, 0.5);
  // Includes codes the window has no case for (0, 3006, 9999, -1). None of them may move the bar
  // from 35, raise a prompt, or take the text as the install folder.
  const int32_t codes[] = {DL_CODE_SUCCESS,  DL_CODE_RETRY,       DL_CODE_MESSAGE,    IST_INFO_UNINST_EXE,
                           UNIST_CODE_START, UNIST_CODE_PROGRESS, UNIST_CODE_SUCCESS, 0,
                           3006,             9999,                -1};
  for (int32_t code : codes) {
    SCOPED_TRACE(code);
    Report(code, 0.9, L"C:\\somewhere");
    EXPECT_EQ(kPageProgress, Page());
    EXPECT_EQ(35, Bar()->GetValue());
    EXPECT_TRUE(world_->prompts.empty());
    EXPECT_EQ(DefaultFolder(), Window().Location().installPath);
  }
}

// A StageMessage the window's callback did not post is never read.
TEST_F(MainWindowTest, ForeignStageMessagesAreIgnored) {
  ASSERT_TRUE(Open());
  InstallFromPageZero();
  // Three messages the window did not post: a report object of its own type, a null pointer and an
  // arbitrary value. The window must act on none of them, so it neither finishes nor ends.
  KeptStageReport forged;
  forged.code = IST_CODE_SUCCESS;
  ::PostMessageW(Window().GetHWND(), StageMessage, 0, reinterpret_cast<LPARAM>(&forged));
  ::PostMessageW(Window().GetHWND(), StageMessage, 0, 0);
  ::PostMessageW(Window().GetHWND(), StageMessage, 0, static_cast<LPARAM>(0x1234));
  PumpFor(100);
  EXPECT_EQ(kPageProgress, Page());
  EXPECT_TRUE(Alive());
}

TEST_F(MainWindowTest, ReportsFromAWorkerThreadArriveInOrder) {
  ASSERT_TRUE(Open());
  InstallFromPageZero();
  // 101 reports from another thread, all queued before the UI thread handles any.
  std::thread worker([reports = chain_->reports] {
    for (int i = 1; i <= 100; ++i) reports(StageReport{DL_CODE_PROGRESS, i / 100.0, L""});
    reports(StageReport{IST_INFO_STARTUP_STYLE, 2.0, L""});
  });
  worker.join();
  // Waits until every queued report has been handled.
  ASSERT_TRUE(PumpUntil([this] { return Window().PendingReports() == 0; }));
  EXPECT_EQ(70, Bar()->GetValue()) << "the last report is the one shown";
  EXPECT_EQ(2, Window().StartupStyle());
}

TEST_F(MainWindowTest, PackageFailureTellsAndGoesBackToTheFirstPage) {
  struct Case {
    const wchar_t* text;
    double fraction;  // download reported before the failure
    const wchar_t* shown;
    int barAfter;
  } cases[] = {
      {L"磁盘写入失败", 1.0, L"磁盘写入失败", 0},
      {L"", 1.0, L"安装失败", 0},
      {L"", 0.5, L"安装失败", 35},  // below 70 the bar is left as it is
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(Narrow(c.shown));
    ASSERT_TRUE(Open());
    InstallFromPageZero();
    Report(DL_CODE_PROGRESS, c.fraction);
    Report(IST_CODE_FAIL, 1000.0, c.text);
    ASSERT_EQ(1u, world_->prompts.size());
    EXPECT_EQ(L"MessageBox2Wnd.xml", world_->prompts[0].skin);
    EXPECT_EQ(c.shown, world_->prompts[0].text);
    EXPECT_EQ(kNotice, world_->prompts[0].caption);
    // A download that reached its full share (70) puts the bar and the text back to the start. At
    // 35 the bar stays.
    EXPECT_EQ(c.barAfter, Bar()->GetValue());
    if (c.barAfter == 0) {
      EXPECT_EQ(std::wstring(kProgressTextInitial), Text(L"progressLb"));
    }
    // The window goes back to the one-click page and stays open.
    EXPECT_EQ(kPageOneClick, Page());
    EXPECT_TRUE(Alive());
    StartAfresh();
  }
}

TEST_F(MainWindowTest, FailedDownloadOffersAnotherTryWithTheSameChoices) {
  // With the network check, the second attempt waits for its answer: the
  // user is back on the page the install started from until then.
  g_settings.isCheckNet = true;
  struct Case {
    int answer;
    bool retried;
  } cases[] = {{kPromptOk, true}, {kPromptCancel, false}, {kPromptClosed, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.answer);
    ASSERT_TRUE(Open());
    Click(L"customeBtn");
    SetFolderText(temp_.File(L"Retry"));
    // Unticks quick launch, so the retried job must keep the desktop shortcut on and quick launch
    // off.
    Click(L"createQSCb");
    Click(L"customeInstallBtn");
    ASSERT_TRUE(PumpUntil([this] { return chain_->started.size() == 1; }));

    // Holds the retry's network check, so the state between the answer and the new start can be
    // seen.
    world_->networkHeld = true;
    world_->answers = {c.answer};
    // The failure prompt uses the NetworkTipWnd skin and carries no text.
    Report(DL_CODE_FAIL, 28.0, kTagLibCurl);
    ASSERT_EQ(1u, world_->prompts.size());
    EXPECT_EQ(L"NetworkTipWnd.xml", world_->prompts[0].skin);
    EXPECT_EQ(L"(none)", world_->prompts[0].text);
    EXPECT_EQ(kPageCustom, Page());
    EXPECT_EQ(1u, chain_->started.size());
    // An OK answer configures the retry at once; Start waits for the network check.
    EXPECT_EQ(c.retried ? 2u : 1u, chain_->configured.size());

    world_->networkHeld = false;
    if (c.retried) {
      // Once the hold is released, the check ends and the same choices start a second time.
      ASSERT_TRUE(PumpUntil([this] { return chain_->started.size() == 2; }));
      EXPECT_EQ(chain_->started[0].installDir, chain_->started[1].installDir);
      EXPECT_TRUE(chain_->started[1].desktopShortcut);
      EXPECT_FALSE(chain_->started[1].quickLaunchShortcut);
      EXPECT_EQ(kPageProgress, Page());
    } else {
      PumpFor(200);
      EXPECT_EQ(1u, chain_->started.size());
      EXPECT_EQ(kPageCustom, Page());
    }
    EXPECT_TRUE(Alive()) << "nothing earlier to go back to: the window stays";
    StartAfresh();
  }
}

TEST_F(MainWindowTest, FailedRemovalOfTheOldVersionTellsAndGoesBack) {
  for (int32_t code : {int32_t{UNIST_CODE_FAIL}, int32_t{UNIST_CODE_ERROR}}) {
    SCOPED_TRACE(code);
    ASSERT_TRUE(Open());
    Click(L"customeBtn");
    Click(L"customeInstallBtn");
    ASSERT_TRUE(PumpUntil([this] { return Page() == kPageProgress; }));
    // Removal failures show kRunning, whatever text the report carries, and return to the custom
    // page.
    Report(code, 1.0, L"可执行卸载文件不存在");
    ASSERT_EQ(1u, world_->prompts.size());
    EXPECT_EQ(L"MessageBox1Wnd.xml", world_->prompts[0].skin);
    EXPECT_EQ(kRunning, world_->prompts[0].text);
    EXPECT_EQ(kPageCustom, Page()) << "back to the page the install started from";
    EXPECT_TRUE(Alive());
    StartAfresh();
  }
}

// ---- Finishing ----------------------------------------------------------------------

TEST_F(MainWindowTest, SuccessRecordsTheInstallAndWritesTheIdentity) {
  ASSERT_TRUE(Open());
  InstallFromPageZero();
  const std::wstring folder = DefaultFolder();
  // An uninstaller file in the folder, so that its path is recorded.
  ASSERT_TRUE(TestSupport::WriteFileBytes(folder + L"\\uninst.ep", "MZ"));
  Report(IST_CODE_START);
  Report(IST_CODE_SUCCESS);
  EXPECT_EQ(kPageFinished, Page());
  EXPECT_EQ(100, Bar()->GetValue());
  InstallLocation reader;
  std::wstring recorded, uninstaller;
  // The registry record now holds the folder and the uninstaller.
  ASSERT_TRUE(reader.ReadRegistryString(L"InstallPath", &recorded));
  EXPECT_EQ(folder, recorded);
  ASSERT_TRUE(reader.ReadRegistryString(L"UnInstallEp", &uninstaller));
  EXPECT_EQ(folder + L"\\uninst.ep", uninstaller);
  wchar_t product[64] = {};
  ::GetPrivateProfileStringW(L"Install", L"AppName", L"", product, 64, (folder + L"\\set.ini").c_str());
  EXPECT_STREQ(L"parlomind", product) << "the identity records beside the product";
  // The identity file below the test's APPDATA must exist.
  EXPECT_NE(INVALID_FILE_ATTRIBUTES,
            ::GetFileAttributesW((temp_.File(L"AppData") + L"\\KorVaneData\\parlomind\\ZEDoveravEzidizizo.ini").c_str()));
  EXPECT_TRUE(world_->opened.empty()) << "startup style 0 opens nothing";
}

TEST_F(MainWindowTest, TheFinishedWindowClosesAfterThePackagesDelay) {
  // A close delay of 50 ms ends the window within the 1.5 s waited; a delay of 0 leaves it open.
  struct Case {
    double closeDelay;
    bool closes;
  } cases[] = {{50.0, true}, {0.0, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.closeDelay);
    ASSERT_TRUE(Open());
    InstallFromPageZero();
    Report(IST_INFO_TOP_SHOW_DETENTION, 20.0);
    Report(IST_INFO_FINISH_CLOSE_DETENTION, c.closeDelay);
    Report(IST_CODE_SUCCESS);
    EXPECT_EQ(c.closes, PumpUntil([this] { return !Alive(); }, 1500));
    StartAfresh();
  }
}

TEST_F(MainWindowTest, OpenProductButtonOnlyClosesUnlessTheStyleAsks) {
  ASSERT_TRUE(Open());
  InstallFromPageZero();
  Report(IST_INFO_STARTUP_STYLE, 0.0);
  Report(IST_CODE_SUCCESS);
  Click(L"openProduceBtn");
  // With style 0, the button closes the window without any prompt.
  EXPECT_TRUE(PumpUntil([this] { return !Alive(); }));
  EXPECT_TRUE(world_->prompts.empty());
}

// After the install the window opens the product's page through the shell,
// as it opens the terms page: the maker's page unless the package names
// another, and only a web address of more than five characters. Then the
// product itself, if it is there.
TEST_F(MainWindowTest, ThePageAfterTheInstall) {
  const std::wstring product = temp_.File(L"parlomind.exe");
  ASSERT_TRUE(TestSupport::WriteFileBytes(product, "MZ"));
  struct Case {
    const char* what;
    int style;
    const wchar_t* startUrl;  // null: the package names none
    const wchar_t* page;      // null: no page opens
  } cases[] = {
      {"the package names none", 1, nullptr, L"https://parlomind.example/product"},
      {"the package names none, by the button", 2, nullptr, L"https://parlomind.example/product"},
      {"the package's page", 1, L"http://parlomind.example/welcome\r", L"http://parlomind.example/welcome"},
      {"an empty one turns the page off", 1, L"\r", nullptr},
      {"five characters are no page", 2, L"http:", nullptr},
      {"not a web address", 1, L"ftp://parlomind.example/welcome", nullptr},
      {"a file is no page", 1, L"C:\\no\\such\\page.html", nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_TRUE(Open());
    InstallFromPageZero();
    Report(IST_INFO_EXE_PATH, 0, product.c_str());
    if (c.startUrl) Report(IST_INFO_START_URL, 0, c.startUrl);
    Report(IST_INFO_STARTUP_STYLE, c.style);
    Report(IST_CODE_SUCCESS);
    if (c.style == 2) Click(L"openProduceBtn");
    // With a page, the product is the second opened record; without one, it is the first.
    const size_t pages = c.page ? 1 : 0;
    ASSERT_EQ(pages + 1, world_->opened.size());
    if (c.page) {
      // The page opens maximized, with no working folder.
      EXPECT_EQ(c.page, world_->opened[0].file);
      EXPECT_EQ(L"", world_->opened[0].folder);
      EXPECT_EQ(SW_SHOWMAXIMIZED, world_->opened[0].show);
    }
    EXPECT_EQ(product, world_->opened[pages].file) << "the product after its page";
    EXPECT_EQ(L"", world_->opened[pages].folder);
    // The product opens shown normally, also with no working folder.
    EXPECT_EQ(SW_SHOWNORMAL, world_->opened[pages].show);
    StartAfresh();
  }
}

// The demo product (bin/parlomind.exe) stands in for the installed product:
// its window tells that it was started.
constexpr wchar_t kProductWindowClass[] = L"ParlomindDemoProduct";

bool ProductStarts(DWORD waitMs) {
  // A window of the demo product's class shows that the product is running.
  return PumpUntil([] { return ::FindWindowW(kProductWindowClass, nullptr) != nullptr; }, waitMs);
}

// Posts WM_CLOSE on each poll until no window of the class is left, for up to 10 s. It also clears
// a window left from an earlier run.
void EndProduct() {
  PumpUntil([] {
    const HWND product = ::FindWindowW(kProductWindowClass, nullptr);
    if (product) ::PostMessageW(product, WM_CLOSE, 0, 0);
    return product == nullptr;
  }, 10000);
}

TEST_F(MainWindowTest, TheProductStartsWhenThePackageAsks) {
  const std::wstring product = temp_.File(L"parlomind.exe");
  // The demo product, copied under the name the window will start.
  ASSERT_TRUE(TestSupport::CopyFileTo(TestSupport::BinDir() + L"\\parlomind.exe", product));
  EndProduct();
  struct Case {
    int style;
    bool atFinish, byButton;
  } cases[] = {{1, true, false}, {2, false, true}, {0, false, false}};
  // Files that exist now also go to the real shell.
  world_->startPrograms = true;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.style);
    ASSERT_TRUE(Open());
    InstallFromPageZero();
    Report(IST_INFO_EXE_PATH, 0, (product + L"\r").c_str());
    Report(IST_INFO_STARTUP_STYLE, c.style);
    Report(IST_CODE_SUCCESS);
    // Style 1 starts the product as the finished page appears, style 2 only by the button, and
    // style 0 never. The wait is 15 s where a start is expected and 1 s where none is.
    EXPECT_EQ(c.atFinish, ProductStarts(c.atFinish ? 15000 : 1000)) << "when the finished page appears";
    EndProduct();
    Click(L"openProduceBtn");
    EXPECT_TRUE(PumpUntil([this] { return !Alive(); })) << "the button always closes";
    EXPECT_EQ(c.byButton, ProductStarts(c.byButton ? 15000 : 1000)) << "by the button";
    EndProduct();
    StartAfresh();
  }
}

// ---- Closing ----------------------------------------------------------------------------

TEST_F(MainWindowTest, NothingClosesTheWindowWhileInstalling) {
  ASSERT_TRUE(Open());
  InstallFromPageZero();
  ::PostMessageW(Window().GetHWND(), WM_CLOSE, 0, 0);
  ::PostMessageW(Window().GetHWND(), WM_SYSCOMMAND, SC_CLOSE, 0);
  // Both close requests are ignored, without a prompt, while the install runs.
  PumpFor(200);
  EXPECT_TRUE(Alive());
  EXPECT_TRUE(world_->prompts.empty());
  Report(IST_CODE_SUCCESS);
  ::PostMessageW(Window().GetHWND(), WM_CLOSE, 0, 0);
  // After success, a WM_CLOSE ends the window.
  EXPECT_TRUE(PumpUntil([this] { return !Alive(); }));
}

TEST_F(MainWindowTest, TheCloseButtonAsksBeforeLeaving) {
  // Only OK on the exit prompt closes the window; Cancel, or closing the prompt, keeps it.
  struct Case {
    int answer;
    bool closes;
  } cases[] = {{kPromptOk, true}, {kPromptCancel, false}, {kPromptClosed, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.answer);
    world_->answers = {c.answer};
    ASSERT_TRUE(Open());
    Click(L"closebtn");
    PumpFor(100);
    ASSERT_EQ(1u, world_->prompts.size());
    EXPECT_EQ(L"ExitTipWnd.xml", world_->prompts[0].skin);
    EXPECT_EQ(!c.closes, Alive());
    StartAfresh();
  }
}

// The real prompt over the real window: owned by it, the window disabled
// meanwhile, and the chain's reports still handled while the prompt waits.
TEST_F(MainWindowTest, ThePromptWaitsOverTheDisabledWindowWhileReportsGoOn) {
  realPrompts_ = true;
  ASSERT_TRUE(Open());
  const HWND main = Window().GetHWND();
  struct Seen {
    HWND prompt = nullptr, owner = nullptr;
    bool mainEnabled = true;
    bool reportHandled = false;
  } seen;
  // Runs while Click is blocked in the prompt's modal loop.
  std::thread user([&] {
    const DWORD start = ::GetTickCount();
    // The unsigned DWORD difference stays correct across a wrap of the tick count.
    while (!seen.prompt && ::GetTickCount() - start < 10000) {
      seen.prompt = ::FindWindowW(L"ExitTipWnd", nullptr);
      if (!seen.prompt) ::Sleep(20);
    }
    if (!seen.prompt) return;
    seen.owner = ::GetWindow(seen.prompt, GW_OWNER);
    // The prompt is found as soon as it exists; its loop disables the owner.
    for (int i = 0; i < 100 && seen.mainEnabled; ++i) {
      seen.mainEnabled = ::IsWindowEnabled(main) != FALSE;
      if (seen.mainEnabled) ::Sleep(20);
    }
    // The UI thread is inside the prompt's loop, so that loop must handle this report; the bar's
    // 35 afterwards shows that it did.
    chain_->reports(StageReport{DL_CODE_PROGRESS, 0.5, L""});
    for (int i = 0; i < 250 && Window().PendingReports() != 0; ++i) ::Sleep(20);
    seen.reportHandled = Window().PendingReports() == 0;
    ::PostMessageW(seen.prompt, WM_CLOSE, 0, 0);  // Alt+F4: no button, the answer is "否"
  });
  Click(L"closebtn");
  user.join();
  PumpFor(100);
  ASSERT_NE(nullptr, seen.prompt) << "no exit prompt came up";
  EXPECT_EQ(main, seen.owner);
  EXPECT_FALSE(seen.mainEnabled);
  EXPECT_TRUE(seen.reportHandled);
  EXPECT_EQ(35, Bar()->GetValue());
  // After its answer the prompt is destroyed, and the window is enabled again.
  EXPECT_FALSE(::IsWindow(seen.prompt));
  EXPECT_TRUE(Alive());
  EXPECT_TRUE(::IsWindowEnabled(main));
}

TEST_F(MainWindowTest, TheCloseButtonOnTheFinishedPageClosesWithoutAsking) {
  ASSERT_TRUE(Open());
  InstallFromPageZero();
  Report(IST_CODE_SUCCESS);
  // On the finished page, the close button ends the window with no exit prompt.
  Click(L"closebtn");
  EXPECT_TRUE(PumpUntil([this] { return !Alive(); }));
  EXPECT_TRUE(world_->prompts.empty());
}

// Reports still on their way when the window goes are freed with it.
TEST_F(MainWindowTest, ReportsAfterTheWindowWentAreDropped) {
  ASSERT_TRUE(Open());
  InstallFromPageZero();
  StageCallback reports = chain_->reports;
  // Two reports are queued while the window lives.
  reports(StageReport{DL_CODE_PROGRESS, 0.1, L""});
  reports(StageReport{DL_CODE_PROGRESS, 0.2, L""});
  ::DestroyWindow(Window().GetHWND());
  // Destroying the window drops the queued reports.
  EXPECT_EQ(0u, Window().PendingReports());
  // A report after the destruction is not queued.
  reports(StageReport{DL_CODE_PROGRESS, 0.3, L""});
  EXPECT_EQ(0u, Window().PendingReports());
  window_.reset();
  // The callback stays callable once the window object is gone.
  reports(StageReport{IST_CODE_SUCCESS, 0.0, L""});  // the chain may outlive the window
}

// Everything a run of the window makes (its GDI objects, tool tips, the
// check worker, the exit prompt) goes with it.
TEST_F(MainWindowTest, ARunLeavesNoObjectsBehind) {
  g_settings.isCheckNet = true;
  realPrompts_ = true;
  // One full run: the exit prompt answered by closing it, the pages back and forth, an install
  // with reports up to success, and the close.
  auto run = [this] {
    ASSERT_TRUE(Open());
    const HWND main = Window().GetHWND();
    std::thread user([main] {
      for (int i = 0; i < 500; ++i) {
        const HWND prompt = ::FindWindowW(L"ExitTipWnd", nullptr);
        if (prompt && ::GetWindow(prompt, GW_OWNER) == main && !::IsWindowEnabled(main)) {
          ::PostMessageW(prompt, WM_CLOSE, 0, 0);
          return;
        }
        ::Sleep(20);
      }
    });
    Click(L"closebtn");  // the exit prompt, answered "否"
    user.join();
    Click(L"customeBtn");
    Click(L"backBtn");
    InstallFromPageZero();
    Report(DL_CODE_START, 1.0);
    Report(DL_CODE_PROGRESS, 1.0);
    Report(IST_CODE_PROGRESS, 0.5);
    Report(IST_INFO_TOP_SHOW_DETENTION, 10.0);
    Report(IST_CODE_SUCCESS);
    PumpFor(100);
    Click(L"closebtn");
    ASSERT_TRUE(PumpUntil([this] { return !Alive(); }));
    StartAfresh();
  };
  run();  // process-wide tables (fonts, the tool tip class) fill once
  // Counts are taken after the first run. Three more runs must leave the GDI and USER counts
  // equal.
  const DWORD gdi = TestSupport::GdiObjects(), user = TestSupport::UserObjects();
  const DWORD handles = TestSupport::KernelHandles();
  for (int i = 0; i < 3; ++i) run();
  PumpFor(200);
  EXPECT_EQ(gdi, TestSupport::GdiObjects());
  EXPECT_EQ(user, TestSupport::UserObjects());
  // A reading of zero skips the kernel-handle check.
  if (handles != 0) {
    EXPECT_LE(TestSupport::KernelHandles(), handles + 2) << "a few for the system's own caches";
  }
}

// ---- An earlier installation ------------------------------------------------------------

TEST_F(MainWindowTest, AnEarlierInstallationIsOfferedAnUpdate) {
  // OK installs over the earlier folder, with the old folder and its uninstaller in the job.
  // Cancel opens the earlier product and closes. Closing the prompt closes the window as well.
  struct Case {
    const char* what;
    int answer;
    bool installs, opensProduct, stays;
  } cases[] = {
      {"install the latest version", kPromptOk, true, false, true},
      {"open the software", kPromptCancel, false, true, false},
      {"the prompt's close button", kPromptClosed, false, false, false},
  };
  const std::wstring earlier = temp_.File(L"Earlier");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    RegisterEarlierInstall(earlier);
    world_->answers = {c.answer};
    // Open's result is not asserted, because two of the answers close the window.
    Open();
    PumpFor(100);
    ASSERT_EQ(1u, world_->prompts.size());
    EXPECT_EQ(L"InstalledPathTipWnd.xml", world_->prompts[0].skin);
    EXPECT_EQ(c.stays, Alive());
    EXPECT_TRUE(Window().PreviousInstallPresent());
    if (c.installs) {
      ASSERT_EQ(1u, chain_->started.size());
      EXPECT_EQ(earlier, chain_->started[0].installDir);
      EXPECT_EQ(earlier, chain_->started[0].oldInstallDir);
      EXPECT_EQ(earlier + L"\\uninst.ep", chain_->started[0].oldUninstaller);
    } else {
      EXPECT_TRUE(chain_->started.empty());
    }
    if (c.opensProduct) {
      ASSERT_EQ(1u, world_->opened.size());
      // The product starts from the earlier folder, with that folder as the working folder.
      EXPECT_EQ(earlier + L"\\parlomind.exe", world_->opened[0].file);
      EXPECT_EQ(earlier, world_->opened[0].folder);
      EXPECT_EQ(SW_SHOWNORMAL, world_->opened[0].show);
    } else {
      EXPECT_TRUE(world_->opened.empty());
    }
    StartAfresh();
  }
}

TEST_F(MainWindowTest, AnEarlierInstallationWhileTheProductRunsOnlyTellsAndCloses) {
  // With an earlier installation and the product running, only the running prompt appears; then
  // the window closes with no job.
  RegisterEarlierInstall(temp_.File(L"Earlier"));
  world_->running = {L"parlomind.exe"};
  Open();
  PumpFor(100);
  ASSERT_EQ(1u, world_->prompts.size());
  EXPECT_EQ(L"MessageBox1Wnd.xml", world_->prompts[0].skin);
  EXPECT_EQ(kRunning, world_->prompts[0].text);
  EXPECT_FALSE(Alive());
  EXPECT_TRUE(chain_->configured.empty());
}

TEST_F(MainWindowTest, InstallOverAnEarlierInstallationWithoutAsking) {
  const std::wstring earlier = temp_.File(L"Earlier");
  RegisterEarlierInstall(earlier);
  // set.ini in the earlier folder, with IsOverride=false.
  ASSERT_TRUE(TestSupport::WriteFileBytes(earlier + L"\\set.ini", "[Uninstall]\r\nIsOverride=false\r\n"));
  // insNew skips the update prompt and the running check, so the install starts as the window
  // opens.
  g_settings.insNew = true;
  world_->running = {L"parlomind.exe"};
  ASSERT_TRUE(Open());
  ASSERT_TRUE(PumpUntil([this] { return !chain_->started.empty(); }));
  EXPECT_TRUE(world_->prompts.empty());
  EXPECT_EQ(earlier, chain_->started[0].installDir);
  EXPECT_EQ(L"", chain_->started[0].oldUninstaller) << "set.ini forbids removing the earlier version";
}

TEST_F(MainWindowTest, FailuresAfterAnEarlierInstallationCloseTheWindow) {
  struct Case {
    int32_t code;
    int answer;
  } cases[] = {{UNIST_CODE_FAIL, kPromptCancel}, {DL_CODE_FAIL, kPromptCancel}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code);
    RegisterEarlierInstall(temp_.File(L"Earlier"));
    // OK to the update prompt starts the install at once.
    world_->answers = {kPromptOk};  // "安装最新版本"
    ASSERT_TRUE(Open());
    ASSERT_TRUE(PumpUntil([this] { return Page() == kPageProgress; }));
    // The failure prompt is answered with Cancel, so there is no retry.
    world_->answers = {c.answer};
    Report(c.code, 1.0);
    EXPECT_TRUE(PumpUntil([this] { return !Alive(); }));
    // Two prompts: the update offer and the failure prompt.
    EXPECT_EQ(2u, world_->prompts.size());
    StartAfresh();
  }
}

}  // namespace
}  // namespace ControllerTest
