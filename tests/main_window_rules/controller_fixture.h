#pragma once
// The real main window over the product skin (this program's archive
// resource 147), on the test display, with the world around it replaced:
// prompts answer from a script, the shell, the process list, the disk and
// the network are stand-ins, and the installation chain is a fake that keeps
// the jobs it is given and reports only when the test says so. Controls are
// clicked with mouse messages posted to the window; stage reports go through
// the window's own callback, as the chain's workers send them.
#include <windows.h>

#include <atomic>
#include <cstdint>
#include <deque>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/install_chain.h"
#include "app/main_window.h"
#include "app/main_window_pages.h"
#include "app/prompt_window.h"
#include "tests/support/process.h"

namespace SkinUI {
class COptionUI;
class CProgressUI;
class CTabLayoutUI;
}  // namespace SkinUI

namespace ControllerTest {

struct PromptCall {
  std::wstring skin;     // the skin file asked for
  std::wstring text;     // "(none)" when not given
  std::wstring caption;  // "(none)" when not given
};

struct OpenCall {
  std::wstring file, folder;
  int show = 0;
};

// What the window did to the world, and what the world answers.
struct World {
  std::vector<PromptCall> prompts;
  std::deque<int> answers;  // next prompt answers; kPromptCancel when empty
  std::vector<OpenCall> opened;
  // When set, a file that exists is also opened by the real shell (a web
  // page never is): the product really starts.
  bool startPrograms = false;
  std::set<std::wstring> running;  // executable names
  uint64_t freeBytes = 20ull << 30;
  std::vector<std::wstring> drivesAsked;
  uint32_t now = 5000;  // the window's clock, in milliseconds
  std::atomic<uint32_t> network{0};
  std::atomic<int> networkChecks{0};
  std::atomic<bool> networkHeld{false};  // the check waits while set (up to 10 s)
};

// What the window asked of its installation chain.
struct ChainLog {
  std::vector<InstallJob> configured;
  std::vector<InstallJob> started;  // the job in force at each Start()
  StageCallback reports;
  bool made = false;
};

class MainWindowTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite();
  void SetUp() override;
  void TearDown() override;

  // Between the cases of one test: the window goes, and with it what it
  // recorded (the registry record, the prompts, shell calls and jobs).
  void StartAfresh();
  // Creates the window as start-up does; false when it is gone at once.
  bool Open();
  CMainWnd& Window() { return *window_; }
  bool Alive() const;
  SkinUI::CControlUI* Find(const wchar_t* name);
  SkinUI::COptionUI* Option(const wchar_t* name);
  SkinUI::CTabLayoutUI* Tab(const wchar_t* name);
  SkinUI::CProgressUI* Bar();
  std::wstring Text(const wchar_t* name);
  int Page();
  int TitlePage();
  std::wstring Background();

  // A left click in the middle of the control, then everything it caused.
  void Click(const wchar_t* name);
  // Types into the folder box (its text, as the edit leaves it).
  void SetFolderText(const std::wstring& text);
  // One report through the window's callback, handled.
  void Report(int32_t code, double value = 0.0, const wchar_t* text = L"");
  // Runs the one-click install up to the progress page.
  void InstallFromPageZero();
  // An earlier installation in `folder` in the product's registry record.
  void RegisterEarlierInstall(const std::wstring& folder);

  // The folder the one-click install uses (APPDATA below the temporary folder).
  std::wstring DefaultFolder() const;

  // When set, the window asks through its real prompt windows.
  bool realPrompts_ = false;
  // When set, the window keeps its own chain (the orchestrator) and only
  // the downloader is replaced.
  DownloaderFactory downloaderFactory_;

  TestSupport::TempDir temp_;
  std::shared_ptr<World> world_ = std::make_shared<World>();
  std::shared_ptr<ChainLog> chain_ = std::make_shared<ChainLog>();
  std::unique_ptr<CMainWnd> window_;

 private:
  std::wstring savedAppData_;
};

}  // namespace ControllerTest
