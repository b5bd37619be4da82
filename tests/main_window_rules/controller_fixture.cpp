/*
 * Builds the real main window for each test and replaces every outside dependency with lambdas
 * that record into, and answer from, the shared World and ChainLog. SetUp saves the global
 * settings, sets fixed test values, removes the product's registry key and points APPDATA into the
 * temporary folder. TearDown destroys the window first and then undoes each of these. Open
 * assembles the seams and creates the window. Click and Report drive the window, by posted mouse
 * messages or by the chain's stored callback, and then pump messages until the effects have run.
 * StartAfresh lets one test run several cases, each with a new window.
 */
#include "tests/main_window_rules/controller_fixture.h"

#include <shellapi.h>

#include <utility>

#include "app/install_location.h"
#include "app/prompt_window.h"
#include "app/settings.h"
#include "skinui/core/control.h"
#include "skinui/core/layouts.h"
#include "skinui/controls/option.h"
#include "skinui/controls/progress.h"
#include "skinui/core/ui_manager.h"
#include "tests/skinui/window/window_fixture.h"

namespace ControllerTest {
namespace {

// Keeps every job it is given and never reports on its own. Every report comes from Report() or
// from a test thread, through the callback the window handed to the chain factory.
class FakeChain : public InstallChain {
 public:
  explicit FakeChain(std::shared_ptr<ChainLog> log) : log_(std::move(log)) {}
  void Configure(const InstallJob& job) override { log_->configured.push_back(job); }
  // Records the job in force at Start: the last one configured, or a default job when none was.
  // Retry tests compare the first and second entries of started.
  void Start() override { log_->started.push_back(log_->configured.empty() ? InstallJob{} : log_->configured.back()); }

 private:
  std::shared_ptr<ChainLog> log_;
};

// GetEnvironmentVariableW returns 0 when the variable is missing, and the needed size when the
// buffer is too small, so both give an empty string. TearDown then removes APPDATA instead of
// restoring it.
std::wstring EnvironmentValue(const wchar_t* name) {
  wchar_t value[MAX_PATH] = {};
  const DWORD n = ::GetEnvironmentVariableW(name, value, MAX_PATH);
  return n > 0 && n < MAX_PATH ? value : L"";
}

// A copy of g_settings taken in SetUp and written back in TearDown, so a test that changes
// language, insNew, isCheckNet, the scale or the URLs does not affect the next test.
InstallerSettings g_savedSettings;

}  // namespace

// Runs once for the whole suite: the manager takes its skin from this executable's resources, read
// as a 7z archive.
void MainWindowTest::SetUpTestSuite() {
  SkinUI::CUIManager::SetInstance(::GetModuleHandleW(nullptr));
  SkinUI::CUIManager::SetResourceArchive7z(true);
}

void MainWindowTest::SetUp() {
  g_savedSettings = g_settings;
  // Tests compare the job's packageUrl, and the url the downloader is asked for, against this
  // value.
  g_settings.downloadUrl = L"http://127.0.0.1:9/package.exe";
  // The network check is skipped unless a test turns it on.
  g_settings.isCheckNet = false;
  g_settings.insNew = false;
  // The download gets 70 of the bar's 100: a download report of 0.5 shows 35, and one of 1.0 shows
  // 70.
  g_settings.downloadScale = 0.7;
  // As "-language=1": the window speaks the skin's Chinese, whatever the
  // test machine's own language.
  g_settings.language = 1;
  g_settings.termsUrl = L"https://parlomind.example/terms";
  g_settings.productUrl = L"https://parlomind.example/product";
  ::RegDeleteTreeW(HKEY_CURRENT_USER, kProductRegistryKey);
  // The default folder and the identity records go below this test's folder.
  savedAppData_ = EnvironmentValue(L"APPDATA");
  ::SetEnvironmentVariableW(L"APPDATA", temp_.File(L"AppData").c_str());
}

void MainWindowTest::TearDown() {
  // The network check may be waiting on this flag for up to 10 s. Releasing the flag before the
  // window goes lets that check end.
  world_->networkHeld = false;
  window_.reset();
  WindowsTest::Drain();
  ::RegDeleteTreeW(HKEY_CURRENT_USER, kProductRegistryKey);
  ::SetEnvironmentVariableW(L"APPDATA", savedAppData_.empty() ? nullptr : savedAppData_.c_str());
  g_settings = g_savedSettings;
}

// Leaves running, freeBytes, network, now and the stored report callback as they were, so each
// case sets the ones it depends on.
void MainWindowTest::StartAfresh() {
  world_->networkHeld = false;
  window_.reset();
  WindowsTest::Drain();
  ::RegDeleteTreeW(HKEY_CURRENT_USER, kProductRegistryKey);
  world_->prompts.clear();
  world_->answers.clear();
  world_->opened.clear();
  world_->drivesAsked.clear();
  chain_->configured.clear();
  chain_->started.clear();
}

bool MainWindowTest::Open() {
  MainWndSeams seams;
  AccountProbes accounts;
  accounts.consoleUserName = [](std::wstring* user) {
    *user = L"tester";
    return true;
  };
  // Every account probe answers admin, so jobs carry consoleUserIsAdmin and processIsAdmin as
  // true.
  accounts.isUserAccountAdmin = [](const std::wstring&) { return true; };
  accounts.isAdministratorsMember = [] { return true; };
  seams.accounts = accounts;
  // Copies of the shared pointers are captured by value. They keep World and ChainLog alive as
  // long as any seam or fake chain holds them, even after the window is gone.
  std::shared_ptr<World> world = world_;
  std::shared_ptr<ChainLog> chain = chain_;
  // With a downloader factory the chain seam stays empty. The window then builds its own chain,
  // and chain_->made stays false.
  if (downloaderFactory_) {
    seams.downloaderFactory = downloaderFactory_;
  } else {
    // Stores the window's report callback so that Report() and worker threads can call it later.
    seams.chain = [chain](StageCallback reports) -> std::unique_ptr<InstallChain> {
      chain->reports = std::move(reports);
      chain->made = true;
      return std::make_unique<FakeChain>(chain);
    };
  }
  // Records each prompt, writing an absent text or caption as "(none)". Answers come from the
  // front of answers, and Cancel is given once they run out. Every prompt is expected to name an
  // owner window.
  if (!realPrompts_) seams.prompt = [world](HWND owner, const FrameDescription& prompt, const wchar_t* text,
                         const wchar_t* caption) {
    EXPECT_NE(nullptr, owner);
    world->prompts.push_back({prompt.skinFile.GetData(), text ? text : L"(none)", caption ? caption : L"(none)"});
    if (world->answers.empty()) return static_cast<int>(kPromptCancel);
    const int answer = world->answers.front();
    world->answers.pop_front();
    return answer;
  };
  seams.shellOpen = [world](const std::wstring& file, const std::wstring& folder, int show) {
    world->opened.push_back({file, folder, show});
    // Only files that exist reach the real shell, so web addresses are recorded but never opened.
    if (world->startPrograms && ::GetFileAttributesW(file.c_str()) != INVALID_FILE_ATTRIBUTES)
      ::ShellExecuteW(nullptr, L"open", file.c_str(), nullptr, folder.empty() ? nullptr : folder.c_str(), show);
  };
  // An exact, case-sensitive lookup in the set, so tests must give names in the case the window
  // asks for.
  seams.processRunning = [world](const std::wstring& exe) { return world->running.count(exe) > 0; };
  seams.freeBytes = [world](const std::wstring& drive) {
    world->drivesAsked.push_back(drive);
    return world->freeBytes;
  };
  seams.clock = [world] { return world->now; };
  // The check worker calls this off the UI thread, hence the atomics. It waits while networkHeld
  // is set, up to 1000 × 10 ms, then counts the call and returns the scripted result.
  seams.checkNetwork = [world] {
    for (int i = 0; i < 1000 && world->networkHeld; ++i) ::Sleep(10);
    ++world->networkChecks;
    return world->network.load();
  };
  window_ = std::make_unique<CMainWnd>(std::move(seams));
  window_->Create(nullptr, L"Parlomind", WS_VISIBLE | WS_OVERLAPPEDWINDOW, 0, CW_USEDEFAULT, CW_USEDEFAULT,
                  CW_USEDEFAULT, CW_USEDEFAULT);
  // Start-up prompts, such as the earlier-installation offer, may close the window during this
  // drain; Open then returns false.
  WindowsTest::Drain();
  return Alive();
}

bool MainWindowTest::Alive() const {
  return window_ && window_->GetHWND() && ::IsWindow(window_->GetHWND());
}

// Returns null when no control has that name.
SkinUI::CControlUI* MainWindowTest::Find(const wchar_t* name) { return window_->GetManager().FindControl(name); }

SkinUI::COptionUI* MainWindowTest::Option(const wchar_t* name) {
  SkinUI::CControlUI* control = Find(name);
  return control ? static_cast<SkinUI::COptionUI*>(control->GetInterface(L"Option")) : nullptr;
}

SkinUI::CTabLayoutUI* MainWindowTest::Tab(const wchar_t* name) {
  SkinUI::CControlUI* control = Find(name);
  return control ? static_cast<SkinUI::CTabLayoutUI*>(control->GetInterface(L"TabLayout")) : nullptr;
}

SkinUI::CProgressUI* MainWindowTest::Bar() {
  SkinUI::CControlUI* control = Find(L"installPrg");
  return control ? static_cast<SkinUI::CProgressUI*>(control->GetInterface(L"Progress")) : nullptr;
}

// A missing control gives "(no control)", so comparisons fail with a readable value rather than a
// crash.
std::wstring MainWindowTest::Text(const wchar_t* name) {
  SkinUI::CControlUI* control = Find(name);
  // What it shows: the text table's numbers ("%{n}") replaced.
  return control ? SkinUI::CUIManager::ReplaceLanguageTokens(control->GetText().GetData()).GetData() : L"(no control)";
}

int MainWindowTest::Page() { return window_->CurrentPage(); }
int MainWindowTest::TitlePage() { return Tab(L"titleTabLt")->GetCurSel(); }
std::wstring MainWindowTest::Background() { return Find(L"winCtn")->GetBkImage().GetData(); }

void MainWindowTest::Click(const wchar_t* name) {
  SkinUI::CControlUI* control = Find(name);
  ASSERT_NE(nullptr, control) << "no control to click";
  // Forces layout and painting first, so that GetPos returns the control's current place even on a
  // page just switched to.
  window_->GetManager().NeedUpdate();
  ::UpdateWindow(window_->GetHWND());
  const RECT rc = control->GetPos();
  // The middle of the control, in the client coordinates that the mouse messages take.
  const LPARAM at = MAKELPARAM((rc.left + rc.right) / 2, (rc.top + rc.bottom) / 2);
  ::PostMessageW(window_->GetHWND(), WM_MOUSEMOVE, 0, at);
  ::PostMessageW(window_->GetHWND(), WM_LBUTTONDOWN, MK_LBUTTON, at);
  ::PostMessageW(window_->GetHWND(), WM_LBUTTONUP, 0, at);
  WindowsTest::Drain();
}

void MainWindowTest::SetFolderText(const std::wstring& text) {
  SkinUI::CControlUI* edit = Find(L"installDirEdit");
  ASSERT_NE(nullptr, edit);
  edit->SetText(text.c_str());
}

void MainWindowTest::Report(int32_t code, double value, const wchar_t* text) {
  // Fails the test when no fake chain was made, as happens when downloaderFactory_ is set.
  ASSERT_TRUE(chain_->reports) << "the window made no chain";
  chain_->reports(StageReport{code, value, text});
  // Prompts and closes inside the handling may end the window meanwhile.
  WindowsTest::PumpUntil([this] { return !Alive() || window_->PendingReports() == 0; });
  // The drain then runs whatever the handling posted in its turn.
  WindowsTest::Drain();
}

void MainWindowTest::InstallFromPageZero() {
  ASSERT_EQ(kPageOneClick, Page());
  Click(L"defaultInstallBtn");
  // Fails if anything stops the install before Start, such as a refusing prompt.
  ASSERT_TRUE(WindowsTest::PumpUntil([this] { return !chain_->started.empty(); }));
  ASSERT_EQ(kPageProgress, Page());
}

void MainWindowTest::RegisterEarlierInstall(const std::wstring& folder) {
  ::CreateDirectoryW(folder.c_str(), nullptr);
  // StartAfresh and TearDown delete the product key, so each case registers the earlier install
  // again.
  InstallLocation writer;
  ASSERT_TRUE(writer.WriteRegistryString(L"InstallPath", folder));
}

// Must match where the window puts its default folder below APPDATA.
std::wstring MainWindowTest::DefaultFolder() const { return temp_.File(L"AppData") + L"\\korvane\\parlomind"; }

}  // namespace ControllerTest
