#pragma once
// The installer's main window and the controller of the whole installation.
// Its skin "MainWnd.xml" holds four pages in the tab layout "mainTabLt": the
// one-click page, the custom page, the progress page and the finished page.
// The window checks the user's choices and the machine, hands the job to its
// CDownloadInstaller, follows the stage reports the chain's workers post to
// it, and after success records the installation and starts the product.
//
// Everything runs on the UI thread. Workers reach the window only through
// posted messages: StageMessage for stage reports (main_window_reports.h) and
// NetworkCheckMessage for the network check's answer. Controls the skin lacks
// are skipped wherever they are used, so any skin can be shown.
//
// Notifications of its own, sent through the UI manager with the root
// control as sender: "install" (wParam 1 go, 0 stop) and "checknet" (wParam
// the network check's result). Timers 10 (to the foreground) and 11 (close)
// run on the root control once the installation has finished.
#include <windows.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "app/install_chain.h"
#include "app/install_location.h"
#include "app/main_window_progress.h"
#include "app/main_window_reports.h"
#include "app/skin_frame.h"

namespace SkinUI {
class CComboUI;
class CControlUI;
class COptionUI;
class CProgressUI;
class CTabLayoutUI;
}  // namespace SkinUI
namespace Utils {
class Thread;
}

// What the window asks of the world, replaceable for tests; every empty
// member means the real thing. The installer itself uses the defaults.
struct MainWndSeams {
  // Where the skin comes from: the installer's archive resource by default.
  FrameDescription frame = DescribeSkinFile(L"MainWnd.xml");
  AccountProbes accounts = AccountProbes::System();
  // The installation chain, made once when the skin is ready and reporting
  // through `reports`; the orchestrator when empty. A chain that cannot be
  // made (null) leaves every install refused.
  std::function<std::unique_ptr<InstallChain>(StageCallback reports)> chain;
  // The downloader the orchestrator uses (InstallJob::downloaderFactory).
  DownloaderFactory downloaderFactory;
  // Asks the user (ShowPrompt's signature and answers).
  std::function<int(HWND owner, const FrameDescription& prompt, const wchar_t* text,
                    const wchar_t* caption)>
      prompt;
  // Opens a file or web page with the shell's "open" verb.
  ShellOpenFunction shellOpen;
  // Whether a process with this executable name runs (Utils::FindRunningProcess).
  std::function<bool(const std::wstring& exeName)> processRunning;
  // Free bytes available to the caller on a drive ("C:", or empty).
  std::function<uint64_t(const std::wstring& drive)> freeBytes;
  // The network check, run on the check worker with COM initialised.
  std::function<uint32_t()> checkNetwork;
  // Milliseconds as GetTickCount counts them (the download's clock).
  std::function<uint32_t()> clock;
};

class CMainWnd : public CSkinFrame {
 public:
  explicit CMainWnd(MainWndSeams seams = {});
  ~CMainWnd() override;

  void OnNotify(SkinUI::NotifyMsg& msg) override;
  SkinUI::CControlUI* CreateCustomControl(const wchar_t* className) override;

  // Runs the pre-checks for an install into `folder`; when they pass, gives
  // the orchestrator the job and asks for the install to start ("install").
  bool StartInstall(const std::wstring& folder, bool desktopShortcut, bool quickLaunchShortcut);

  // For tests and the end-to-end driver.
  int CurrentPage() const;
  const InstallLocation& Location() const { return location_; }
  bool PreviousInstallPresent() const { return previousInstallPresent_; }
  int StartupStyle() const { return startupStyle_; }
  uint32_t TopShowDelay() const { return topShowDelay_; }
  uint32_t FinishCloseDelay() const { return finishCloseDelay_; }
  // Reports posted and not yet handled.
  size_t PendingReports() const { return mailbox_->Pending(); }

 protected:
  LRESULT ProcessMessage(UINT msg, WPARAM wParam, LPARAM lParam) override;
  void OnSkinReady() override;
  void OnButtonClick(SkinUI::NotifyMsg& msg) override;
  LRESULT OnOtherMessage(UINT msg, WPARAM wParam, LPARAM lParam, bool& handled) override;
  LRESULT OnDpiChanged(UINT msg, WPARAM wParam, LPARAM lParam, bool& handled) override;
  void AfterDestroy(HWND hwnd) override;

  // One stage report; null is ignored.
  virtual void OnStageMessage(const KeptStageReport* report);

 private:
  void FindControls();
  void ForgetControls();
  void FitProductNameLabels();
  // OnSkinReady's step for an earlier installation; before the window shows.
  void DecideAboutEarlierInstall();

  void OnPageSelected();
  void OnAgreementChanged(SkinUI::CControlUI* sender);
  void OnInstallNotify(bool go);
  void OnNetworkChecked(uint32_t result);
  void OnRootTimer(WPARAM key);
  // Body of the network check's worker: asks, then posts the answer to `window`.
  void CheckNetworkWorker(HWND window);
  void ShowProgress(int percent);
  void ShowFinishedPage();
  void FinishInstall();
  void RestartFromPage(int page);
  void OpenTermsPage();
  void BrowseForFolder();
  void OpenInstalledProduct();

  // The pre-checks' prompt for a running product or old uninstaller.
  void PromptProductRunning();
  // Asks through the prompt seam or ShowPrompt, owned by this window. False
  // from Alive() afterwards when the window went meanwhile.
  int Prompt(const wchar_t* skinFile, const wchar_t* text = nullptr, const wchar_t* caption = nullptr);
  bool Alive() const;
  void SelectPage(int page);
  void SendInstall(bool go, bool async);
  std::wstring ChosenInstallDir();
  bool IsRunning(const wchar_t* exeName) const;
  uint32_t Now() const;
  void ShellOpen(const std::wstring& file, const std::wstring& folder, int showCommand);
  void OpenProduct();

  MainWndSeams seams_;
  InstallLocation location_;

  SkinUI::CControlUI* winCtn_ = nullptr;
  SkinUI::CTabLayoutUI* titleTab_ = nullptr;
  SkinUI::CTabLayoutUI* mainTab_ = nullptr;
  SkinUI::CControlUI* defaultInstallBtn_ = nullptr;
  SkinUI::CControlUI* customeInstallBtn_ = nullptr;
  SkinUI::CControlUI* customeBtn_ = nullptr;
  SkinUI::COptionUI* treatyBtn_ = nullptr;
  SkinUI::CControlUI* backBtn_ = nullptr;
  SkinUI::COptionUI* treatyCb_ = nullptr;
  SkinUI::COptionUI* serviceCb_ = nullptr;
  SkinUI::CControlUI* chDirBtn_ = nullptr;
  SkinUI::CControlUI* installDirEdit_ = nullptr;
  SkinUI::CControlUI* openProduceBtn_ = nullptr;
  SkinUI::CControlUI* titleGrpCtn_ = nullptr;
  SkinUI::CControlUI* progressLb_ = nullptr;
  SkinUI::COptionUI* createDSCb_ = nullptr;
  SkinUI::COptionUI* createQSCb_ = nullptr;
  SkinUI::CControlUI* progressAnLb_ = nullptr;
  SkinUI::CControlUI* finishedLbl_ = nullptr;
  SkinUI::CProgressUI* installPrg_ = nullptr;
  SkinUI::CControlUI* tipLbl_ = nullptr;
  SkinUI::CControlUI* softNameLbl_ = nullptr;
  SkinUI::CControlUI* installLogo_ = nullptr;
  SkinUI::CComboUI* languageCombo_ = nullptr;

  int startupStyle_ = 0;
  uint32_t topShowDelay_ = 3000;
  uint32_t finishCloseDelay_ = 0xFFFFFFFFu;
  uint32_t downloadClockStart_ = 0;
  bool downloadClockRunning_ = false;
  InstallProgress installProgress_;
  double downloadScale_ = InstallJob().downloadScale;  // of the job last handed to the chain
  int startPage_ = 0;
  bool previousInstallPresent_ = false;
  // The choices of the last install that passed its checks. "重新安装" after
  // a failed download repeats them as they were: recomputed, the folder could
  // differ, since an update's removal of the earlier version takes its
  // uninstaller, which the default folder depends on.
  struct InstallChoices {
    std::wstring folder;
    bool desktopShortcut = true;
    bool quickLaunchShortcut = true;
  };
  InstallChoices lastAttempt_;

  // Shared with the orchestrator's callback, which may outlive the window.
  std::shared_ptr<StageMailbox> mailbox_ = std::make_shared<StageMailbox>();
  // Destroyed before everything above: both wait for their workers, which
  // use the seams and the mailbox.
  std::unique_ptr<InstallChain> orchestrator_;
  std::unique_ptr<Utils::Thread> checkThread_;
};
