/*
 * Implements the installer's main window. When the skin is ready it binds the named controls,
 * loads the earlier installation's record, picks the language, builds the install chain and, if an
 * earlier installation exists, decides at once whether to update, open it or quit. Button clicks
 * lead to StartInstall's pre-checks, which configure the chain and then send an "install"
 * notification, either directly or after the network check worker posts its answer;
 * OnInstallNotify then shows the progress page and starts the chain. Stage reports arrive as
 * StageMessage, are taken from the shared mailbox and drive progress, failure prompts and the
 * finished page. Any modal prompt or shell call can let a close through, so handlers check Alive()
 * before touching the window again.
 */
#include "app/main_window.h"

#include <shellapi.h>
#include <shlobj.h>

#include <utility>

#include "app/analytics_identity.h"
#include "app/language.h"
#include "app/main_window_checks.h"
#include "app/main_window_pages.h"
#include "app/prompt_window.h"
#include "app/settings.h"
#include "app/ui_texts.h"
#include "install/download_installer.h"
#include "install/install_record.h"
#include "skinui/base/dpi_scale.h"
#include "skinui/controls/combo.h"
#include "skinui/core/control.h"
#include "skinui/core/layouts.h"
#include "skinui/controls/option.h"
#include "skinui/controls/progress.h"
#include "skinui/render/renderer.h"
#include "skinui/controls/sequence.h"
#include "skinui/core/ui_manager.h"
#include "utils/com.h"
#include "utils/disk.h"
#include "utils/network.h"
#include "utils/probes.h"
#include "utils/text.h"
#include "utils/thread.h"

namespace {

constexpr UINT kIconResource = 145;
// Keys of the two root-control timers that FinishInstall sets and OnRootTimer answers.
constexpr UINT kTimerToForeground = 10;
constexpr UINT kTimerClose = 11;
// The system's largest timer interval; longer delays are cut to it (about
// 24.8 days, which is "never" for an installer).
constexpr uint32_t kLongestTimer = 0x7FFFFFFF;

// The product name that the name labels show and are fitted to.
constexpr wchar_t kProductDisplayName[] = L"Parlomind";
// Checked as a running process, and joined to the registered install folder to open the installed
// product.
constexpr wchar_t kProductExe[] = L"parlomind.exe";
// The texts the window gives its prompts come from the text table; these
// are for a skin that brings none.
constexpr wchar_t kCaptionNotice[] = L"温馨提示";
constexpr wchar_t kCaptionMessage[] = L"消息";
constexpr wchar_t kTextProductRunning[] = L"安装程序检测到Parlomind\r\n正在运行，请退出程序后再安装";
constexpr wchar_t kTextInvalidPath[] = L"无效路径";
constexpr wchar_t kTextNetworkPoor[] = L"当前网络环境较差，请在网络通畅时进行安装";
constexpr wchar_t kTextInstallFailed[] = L"安装失败";
constexpr wchar_t kFolderBrowserTitle[] = L"选择一个文件夹";
// Relative to the toolkit's resource path. The finished page uses it only when that file exists.
constexpr wchar_t kFinishedProgressImage[] = L"res\\mainWnd\\installPrg3.png";

// Every warning prompt's caption: the text table's entry, else the fallback above.
const wchar_t* Notice() { return UiText::Get(UiText::kCaptionNotice, kCaptionNotice); }

template <class T>
T* As(SkinUI::CControlUI* control, const wchar_t* interfaceName) {
  // Null for a null control, else whatever GetInterface gives for that interface name, cast to T.
  // Callers check the result.
  return control ? static_cast<T*>(control->GetInterface(interfaceName)) : nullptr;
}

SkinUI::CSequenceLabelUI* AsSequenceLabel(SkinUI::CControlUI* control) {
  return As<SkinUI::CSequenceLabelUI>(control, L"SequenceLabel");
}

// Null-tolerant, so a skin lacking the control is simply skipped.
void Show(SkinUI::CControlUI* control, bool visible) {
  if (control) control->SetVisible(visible);
}

// `missing` is the answer for an absent box. StartInstall passes true for the terms and shortcut
// boxes, and the agreement snapshot passes false.
bool IsSelected(const SkinUI::COptionUI* option, bool missing) { return option ? option->IsSelected() : missing; }

// The list SHBrowseForFolderW returns must be freed with CoTaskMemFree; this deleter does that for
// the unique_ptr.
struct ItemIdListFree {
  void operator()(ITEMIDLIST* list) const { ::CoTaskMemFree(list); }
};

}  // namespace

// The base gets the skin description from the parameter before it is moved. location_ is built
// from seams_.accounts, which works only because seams_ is declared before location_.
CMainWnd::CMainWnd(MainWndSeams seams)
    : CSkinFrame(seams.frame), seams_(std::move(seams)), location_(seams_.accounts) {}

CMainWnd::~CMainWnd() {
  // While this class's handlers still exist; the workers are waited for
  // afterwards, when their reports can no longer reach the window.
  if (hwnd_ && ::IsWindow(hwnd_)) ::DestroyWindow(hwnd_);
}

// ---- Set-up -----------------------------------------------------------------

SkinUI::CControlUI* CMainWnd::CreateCustomControl(const wchar_t* className) {
  // No class name, no custom control.
  if (!className) return nullptr;
  if (_wcsicmp(className, L"SequenceButton") == 0) return new SkinUI::CSequenceButtonUI;
  if (_wcsicmp(className, L"SequenceLabel") == 0) return new SkinUI::CSequenceLabelUI;
  // The toolkit has no list control of its own; skins with a language list
  // get the minimal one.
  if (_wcsicmp(className, L"Combo") == 0) return new SkinUI::CComboUI;
  // Null for every other class name.
  return nullptr;
}

void CMainWnd::OnSkinReady() {
  // The frame's own set-up runs first.
  CSkinFrame::OnSkinReady();
  SetIcon(kIconResource);
  // The mailbox learns the window handle before any chain exists that could post to it.
  mailbox_->Open(hwnd_);

  // Must come first, since every step below uses the control pointers.
  FindControls();
  location_.LoadInstallRecord();
  location_.pageUrl = g_settings.productUrl;
  // An earlier installation counts only when its registered path exists on disk.
  previousInstallPresent_ = FileExists(location_.registeredInstallPath);
  // The language before anything is shown, an earlier installation's among
  // the candidates.
  if (languageCombo_) InitLanguageList(manager_, previousInstallPresent_ ? location_.registeredInstallPath : L"");
  FitProductNameLabels();

  // The chain reports into the mailbox, not to the window. A chain seam that returns null leaves
  // orchestrator_ empty, and StartInstall then refuses every install.
  StageCallback reports = MailboxCallback(mailbox_);
  orchestrator_ = seams_.chain ? seams_.chain(std::move(reports))
                               : MakeOrchestratorChain(std::move(reports));

  const std::wstring defaultFolder = location_.ResolveDefaultInstallDir();
  if (installDirEdit_) installDirEdit_->SetText(defaultFolder.c_str());
  // The first page's keys start on its task (see OnPageSelected).
  if (defaultInstallBtn_) manager_.SetFocus(defaultInstallBtn_, false);
  CenterOnWorkArea();

  // Last, because it may prompt, start an update or close the window.
  if (previousInstallPresent_) DecideAboutEarlierInstall();
}

// Each pointer stays null when the skin lacks the name or the control lacks the requested
// interface.
void CMainWnd::FindControls() {
  auto find = [this](const wchar_t* name) { return manager_.FindControl(name); };
  winCtn_ = find(L"winCtn");
  titleTab_ = As<SkinUI::CTabLayoutUI>(find(L"titleTabLt"), L"TabLayout");
  mainTab_ = As<SkinUI::CTabLayoutUI>(find(L"mainTabLt"), L"TabLayout");
  defaultInstallBtn_ = find(L"defaultInstallBtn");
  customeInstallBtn_ = find(L"customeInstallBtn");
  customeBtn_ = find(L"customeBtn");
  treatyBtn_ = As<SkinUI::COptionUI>(find(L"treatyBtn"), L"Option");
  backBtn_ = find(L"backBtn");
  treatyCb_ = As<SkinUI::COptionUI>(find(L"treatyCb"), L"Option");
  serviceCb_ = As<SkinUI::COptionUI>(find(L"serviceCb"), L"Option");
  chDirBtn_ = find(L"chDirBtn");
  installDirEdit_ = find(L"installDirEdit");
  openProduceBtn_ = find(L"openProduceBtn");
  titleGrpCtn_ = find(L"titleGrpCtn");
  progressLb_ = find(L"progressLb");
  createDSCb_ = As<SkinUI::COptionUI>(find(L"createDSCb"), L"Option");
  createQSCb_ = As<SkinUI::COptionUI>(find(L"createQSCb"), L"Option");
  progressAnLb_ = find(L"progressAnLb");
  finishedLbl_ = find(L"finishedLbl");
  installPrg_ = As<SkinUI::CProgressUI>(find(L"installPrg"), L"Progress");
  tipLbl_ = find(L"tipLbl");
  softNameLbl_ = find(L"softNameLbl");
  installLogo_ = find(L"installLogo");
  languageCombo_ = As<SkinUI::CComboUI>(find(kLanguageComboName), L"Combo");
}

// After destruction, handlers that still run find no controls to touch.
void CMainWnd::ForgetControls() {
  winCtn_ = nullptr;
  titleTab_ = mainTab_ = nullptr;
  defaultInstallBtn_ = customeInstallBtn_ = customeBtn_ = backBtn_ = chDirBtn_ = nullptr;
  treatyBtn_ = treatyCb_ = serviceCb_ = createDSCb_ = createQSCb_ = nullptr;
  installDirEdit_ = openProduceBtn_ = titleGrpCtn_ = progressLb_ = progressAnLb_ = finishedLbl_ = nullptr;
  installPrg_ = nullptr;
  tipLbl_ = softNameLbl_ = installLogo_ = nullptr;
  languageCombo_ = nullptr;
}

LRESULT CMainWnd::OnDpiChanged(UINT msg, WPARAM wParam, LPARAM lParam, bool& handled) {
  // The base rescales first; the labels are refitted afterwards.
  const LRESULT result = CSkinFrame::OnDpiChanged(msg, wParam, lParam, handled);
  // Text widths were measured with the fonts of the old scale.
  FitProductNameLabels();
  FitLabelsToTheirTexts(manager_);
  return result;
}

// Each product-name label the skin has gets the product name and a fixed width equal to that
// name's measured width in the label's own font and style.
void CMainWnd::FitProductNameLabels() {
  for (const wchar_t* name : {L"softNameLbl", L"bTitleLbl1", L"bTitleLbl2", L"bTitleLbl3"}) {
    auto* label = As<SkinUI::CLabelUI>(manager_.FindControl(name), L"Label");
    if (!label) continue;
    const SIZE size = SkinUI::CRenderer::MeasureText(manager_.GetPaintDC(), &manager_, kProductDisplayName,
                                                     label->GetFont(), label->GetTextStyle());
    // Measured in pixels at the window's scale; widths are kept at 96 DPI.
    label->SetFixedWidth(SkinUI::UnscaleByDpi(size.cx, manager_.GetDpi()));
    label->SetText(kProductDisplayName);
  }
}

void CMainWnd::DecideAboutEarlierInstall() {
  // Its language was taken into account when the window chose its own.
  if (!g_settings.insNew && IsRunning(kProductExe)) {
    PromptProductRunning();
    Close(1);
    return;
  }
  if (g_settings.insNew) {
    StartInstall(location_.registeredInstallPath, true, true);
    return;
  }
  // OK updates into the registered folder, kPromptClosed exits, and any other answer opens the
  // installed product and exits.
  switch (Prompt(L"InstalledPathTipWnd.xml")) {
    case kPromptOk:  // "安装最新版本"
      StartInstall(location_.registeredInstallPath, true, true);
      break;
    case kPromptClosed:
      Close(1);
      break;
    default:  // "打开软件", or closed without a button
      OpenInstalledProduct();
      Close(1);
      break;
  }
}

// ---- Messages ---------------------------------------------------------------

LRESULT CMainWnd::ProcessMessage(UINT msg, WPARAM wParam, LPARAM lParam) {
  // Nothing closes the window while the package installs: not the title bar,
  // the system menu nor Alt+F4.
  if (msg == WM_CLOSE && CurrentPage() == kPageProgress) return 0;
  return CSkinFrame::ProcessMessage(msg, wParam, lParam);
}

// Takes over the two messages the workers post. handled stays false unless the window died
// meanwhile, so the base still sees the message.
LRESULT CMainWnd::OnOtherMessage(UINT msg, WPARAM wParam, LPARAM lParam, bool& handled) {
  handled = false;
  if (msg == StageMessage) {
    // The report that lParam names leaves the mailbox here and is freed at scope end;
    // OnStageMessage ignores a null one.
    const std::unique_ptr<KeptStageReport> report = mailbox_->Take(lParam);
    OnStageMessage(report.get());
  } else if (msg == NetworkCheckMessage) {
    // The worker's result is re-sent as a "checknet" notification from the root, so OnNotify
    // treats it like the window's own notifications.
    if (SkinUI::CControlUI* root = manager_.GetRoot())
      manager_.SendNotify(root, L"checknet", wParam, 0);
  }
  // A prompt's message loop may have let a close through meanwhile: a window
  // that is gone has nothing left to pass the message to.
  if (!Alive()) handled = true;
  return 0;
}

// The mailbox is closed and the control pointers are nulled before the frame's own tear-down.
void CMainWnd::AfterDestroy(HWND hwnd) {
  mailbox_->Close();
  ForgetControls();
  CSkinFrame::AfterDestroy(hwnd);
}

// "timer", "checknet" and "install" count only with the root as sender, so the same types from
// child controls are ignored. Every notification then goes to RouteNotify, unless a handler
// destroyed the window.
void CMainWnd::OnNotify(SkinUI::NotifyMsg& msg) {
  const SkinUI::CControlUI* root = manager_.GetRoot();
  if (msg.type == L"tabselect") {
    OnPageSelected();
  } else if (msg.type == L"selectchanged") {
    OnAgreementChanged(msg.sender);
  } else if (msg.type == L"timer" && msg.sender && msg.sender == root) {
    OnRootTimer(msg.wParam);
  } else if (msg.type == L"checknet" && msg.sender && msg.sender == root) {
    OnNetworkChecked(static_cast<uint32_t>(msg.wParam));
  } else if (msg.type == L"install" && msg.sender && msg.sender == root) {
    OnInstallNotify(msg.wParam != 0);
  } else if (msg.type == L"itemselect" && languageCombo_ && msg.sender == languageCombo_) {
    // Choosing a language entry applies its index at once.
    ApplyLanguage(manager_, languageCombo_->GetCurSel());
  }
  if (Alive()) RouteNotify(msg);
}

// ---- Pages and boxes ----------------------------------------------------------

int CMainWnd::CurrentPage() const { return mainTab_ ? mainTab_->GetCurSel() : -1; }

void CMainWnd::SelectPage(int page) {
  if (mainTab_) mainTab_->SelectItem(page, true);
}

// Applies what LookOfPage says for the newly selected page: background, title page (a negative one
// keeps the current page), animations and which controls show.
void CMainWnd::OnPageSelected() {
  if (!mainTab_) return;
  const PageLook look = LookOfPage(mainTab_->GetCurSel());
  if (winCtn_) {
    winCtn_->SetBkImage(look.background);
    winCtn_->Invalidate();
  }
  if (titleTab_ && look.titlePage >= 0) titleTab_->SelectItem(look.titlePage, true);
  if (SkinUI::CSequenceLabelUI* animation = AsSequenceLabel(progressAnLb_)) {
    if (look.startAnimation) animation->StartSequence();
    // Stopping the progress animation means killing its frame-sequence timer.
    if (look.stopAnimation) manager_.KillTimer(animation, SkinUI::FrameSequence::kTimer);
  }
  if (SkinUI::CSequenceLabelUI* finished = AsSequenceLabel(finishedLbl_)) {
    if (look.startFinishedAnimation) finished->StartSequence();
  }
  Show(titleGrpCtn_, look.titleButtonsVisible);
  Show(installLogo_, look.logoVisible);
  Show(backBtn_, look.backVisible);
  Show(languageCombo_, look.languageVisible);
  // The keys start on the page's task, not on the title bar's buttons, which
  // come first in the tree.
  SkinUI::CControlUI* task = nullptr;
  // Index 2, the progress page, has no task control, so focus stays where it is.
  switch (mainTab_->GetCurSel()) {
    case 0: task = defaultInstallBtn_; break;
    case 1: task = customeInstallBtn_; break;
    case 3: task = openProduceBtn_; break;
    default: break;
  }
  // A disabled task control is not given the focus.
  if (task && task->IsEnabled()) manager_.SetFocus(task, false);
}

// Maps the sender to one of three boxes, takes a snapshot of both boxes, and applies the effects
// that the free ::OnAgreementChanged computes. Turn::Keep leaves a control as it is.
void CMainWnd::OnAgreementChanged(SkinUI::CControlUI* sender) {
  if (!sender) return;
  AgreementBox box;
  if (sender == treatyCb_) {
    box = AgreementBox::Treaty;
  } else if (sender == serviceCb_) {
    box = AgreementBox::Service;
  } else if (sender == treatyBtn_ && treatyCb_) {
    box = AgreementBox::TreatyLink;
  } else {
    return;
  }
  AgreementState state;
  state.treatySelected = IsSelected(treatyCb_, false);
  // An absent service box reads as unticked and is reported as missing.
  state.serviceExists = serviceCb_ != nullptr;
  state.serviceSelected = IsSelected(serviceCb_, false);
  const AgreementEffects effects = ::OnAgreementChanged(box, state);
  if (treatyBtn_ && effects.treatyLink != Turn::Keep) treatyBtn_->Select(effects.treatyLink == Turn::On, true);
  if (customeBtn_ && effects.customButton != Turn::Keep) customeBtn_->SetEnabled(effects.customButton == Turn::On);
  if (defaultInstallBtn_ && effects.defaultButton != Turn::Keep)
    defaultInstallBtn_->SetEnabled(effects.defaultButton == Turn::On);
  if (tipLbl_ && effects.reminder != Turn::Keep) tipLbl_->SetVisible(effects.reminder == Turn::On);
}

// ---- Buttons ----------------------------------------------------------------

void CMainWnd::OnButtonClick(SkinUI::NotifyMsg& msg) {
  if (!msg.sender) return;
  const SkinUI::CUIString name = msg.sender->GetName();
  if (name == L"defaultInstallBtn") {
    // A skin without the terms box has nothing to agree to.
    if (IsSelected(treatyCb_, true)) {
      // One-click install goes into the default folder with both shortcuts.
      StartInstall(location_.ResolveDefaultInstallDir(), true, true);
    } else {
      Show(tipLbl_, true);
    }
  } else if (name == L"customeBtn") {
    SelectPage(kPageCustom);
    if (customeInstallBtn_) customeInstallBtn_->SetFocus();
  } else if (name == L"treatyBtn") {
    OpenTermsPage();
  } else if (name == L"backBtn") {
    SelectPage(kPageOneClick);
  } else if (name == L"chDirBtn") {
    BrowseForFolder();
  } else if (name == L"customeInstallBtn") {
    StartInstall(ChosenInstallDir(), IsSelected(createDSCb_, true), IsSelected(createQSCb_, true));
  } else if (name == L"openProduceBtn") {
    // With style 2 this button opens the product; style 1 already opened it when the install
    // finished.
    if (startupStyle_ == 2) OpenProduct();
    Close(1);
  } else if (name == L"closebtn") {
    // On the finished page the close button exits without asking. Elsewhere only OK in the exit
    // prompt closes the window.
    if (CurrentPage() == kPageFinished) {
      Close(1);
    } else if (Prompt(L"ExitTipWnd.xml") == kPromptOk) {
      Close(1);
    }
  } else {
    // Any other button goes to the frame's handler.
    CSkinFrame::OnButtonClick(msg);
  }
}

void CMainWnd::OpenTermsPage() {
  // The page opens maximised, and only for an address that IsOpenableWebAddress accepts.
  if (IsOpenableWebAddress(g_settings.termsUrl)) ShellOpen(g_settings.termsUrl, L"", SW_SHOWMAXIMIZED);
}

void CMainWnd::BrowseForFolder() {
  // The new dialog style needs COM on this thread.
  const Utils::ComApartment com;
  // Receives the folder's display name. Only the path from SHGetPathFromIDListW is used
  // afterwards.
  wchar_t display[MAX_PATH] = {};
  BROWSEINFOW info = {};
  info.hwndOwner = hwnd_;
  info.pszDisplayName = display;
  info.lpszTitle = UiText::Get(UiText::kChooseFolder, kFolderBrowserTitle);
  info.ulFlags = BIF_NEWDIALOGSTYLE;
  // Null when the user cancels. The ID list is freed on every path.
  const std::unique_ptr<ITEMIDLIST, ItemIdListFree> chosen(::SHBrowseForFolderW(&info));
  if (!chosen) return;
  wchar_t path[MAX_PATH] = {};
  // A folder without a file-system path makes SHGetPathFromIDListW fail, and the edit keeps its
  // text.
  if (::SHGetPathFromIDListW(chosen.get(), path) && installDirEdit_) installDirEdit_->SetText(path);
}

void CMainWnd::OpenProduct() {
  // The location decides what to open. Its shell calls go through ShellOpen, so the seam applies.
  location_.OpenProduct(hwnd_, [this](const std::wstring& file, const std::wstring& folder, int showCommand) {
    ShellOpen(file, folder, showCommand);
  });
}

void CMainWnd::OpenInstalledProduct() {
  // The executable path is kept in location_ too. The registered folder becomes the working
  // directory.
  location_.productExePath = JoinPath(location_.registeredInstallPath, kProductExe);
  ShellOpen(location_.productExePath, location_.registeredInstallPath, SW_SHOWNORMAL);
}

// ---- Starting the install -----------------------------------------------------

std::wstring CMainWnd::ChosenInstallDir() {
  // Without the edit, the default folder. Otherwise the trimmed text goes to the location to
  // resolve.
  if (!installDirEdit_) return location_.ResolveDefaultInstallDir();
  return location_.ChosenInstallDir(Utils::Trim(installDirEdit_->GetText().GetData()));
}

bool CMainWnd::StartInstall(const std::wstring& folder, bool desktopShortcut, bool quickLaunchShortcut) {
  // No chain, no install.
  if (!orchestrator_) return false;
  // A running copy of the old uninstaller closes the window only when an earlier installation was
  // found; otherwise the user stays on the page.
  if (!g_settings.insNew && IsRunning(kOldUninstallerCopyName)) {
    PromptProductRunning();
    if (previousInstallPresent_) Close(1);
    return false;
  }
  if (!g_settings.insNew && IsRunning(kProductExe)) {
    PromptProductRunning();
    Close(1);
    return false;
  }
  // Blocks a second click during the checks. Every later path reaches SendInstall and so
  // OnInstallNotify, which enables the button again.
  if (customeInstallBtn_) customeInstallBtn_->SetEnabled(false);

  std::wstring createdFolder;
  // May create the folder; the created folder's name comes back in createdFolder and travels with
  // the job.
  if (PrepareInstallFolder(folder, &createdFolder) != InstallFolderCheck::Ready) {
    Prompt(L"MessageBox2Wnd.xml", UiText::Get(UiText::kInvalidFolder, kTextInvalidPath), Notice());
    SendInstall(false, false);
    return false;
  }
  const std::wstring drive = DriveOfFolder(folder);
  uint64_t freeBytes = 0;
  if (seams_.freeBytes) {
    freeBytes = seams_.freeBytes(drive);
  } else {
    Utils::HardDiskManager disk;  // a failed query leaves 0 free
    disk.CheckFreeSpace(drive);
    freeBytes = disk.freeBytesAvailable;
  }
  if (!HasRoomForInstall(freeBytes)) {
    Prompt(L"MessageBox2Wnd.xml", UiText::Get(UiText::kLowDiskSpace, L""), Notice());
    SendInstall(false, false);
    return false;
  }

  // The checks have passed from here on. Folder and choices are kept so a failed download can
  // repeat them exactly.
  location_.installPath = folder;
  lastAttempt_ = {folder, desktopShortcut, quickLaunchShortcut};
  // The old uninstaller goes to the job unless the location disables overriding for this folder.
  const std::wstring oldUninstaller = location_.IsOverrideDisabled(folder) ? L"" : location_.registeredUninstaller;
  InstallJob job = JobFromSettings(g_settings);
  job.downloaderFactory = seams_.downloaderFactory;
  job.oldInstallDir = location_.registeredInstallPath;
  job.oldUninstaller = oldUninstaller;
  job.installDir = folder;
  job.desktopShortcut = desktopShortcut;
  job.quickLaunchShortcut = quickLaunchShortcut;
  job.consoleUserIsAdmin = location_.consoleUserIsAdmin;
  job.processIsAdmin = location_.processIsAdmin;
  // The package language follows the language the UI currently shows.
  job.language = PackageLanguageCode(manager_);
  job.createdFolder = createdFolder;
  // Kept so that later progress reports are scaled as this job's are.
  downloadScale_ = job.downloadScale;
  orchestrator_->Configure(job);

  // Without the network check, "install" is sent at once, asynchronously.
  if (!g_settings.isCheckNet) {
    SendInstall(true, true);
    return true;
  }
  checkThread_.reset();  // waits for an earlier check
  // The worker posts to this handle; it never touches controls.
  const HWND window = hwnd_;
  checkThread_ = Utils::Thread::Launch(nullptr, L"ABDEF", [this, window](void*) -> unsigned {
    CheckNetworkWorker(window);
    return 0;
  });
  // Without its worker the check cannot answer; the chain's own workers
  // report their failure, so the install goes ahead.
  if (!checkThread_->Started()) {
    checkThread_.reset();
    SendInstall(true, true);
  }
  return true;
}

void CMainWnd::SendInstall(bool go, bool async) {
  if (SkinUI::CControlUI* root = manager_.GetRoot())
    manager_.SendNotify(root, L"install", go ? 1 : 0, 0, async);
}

void CMainWnd::CheckNetworkWorker(HWND window) {
  // The worker only posts: the answer is turned into "checknet" on the UI
  // thread, which alone may touch the UI manager.
  const Utils::ComApartment com;
  // The seam replaces the real check when it is set.
  const uint32_t result = seams_.checkNetwork ? seams_.checkNetwork() : Utils::CheckNetwork();
  ::PostMessageW(window, NetworkCheckMessage, static_cast<WPARAM>(result), 0);
}

void CMainWnd::OnNetworkChecked(uint32_t result) {
  // Any result below 0x10000 counts as usable: 0xFFFF goes ahead, while 0x10000 prompts and sends
  // stop.
  const bool usable = result < 0x10000;
  if (!usable) {
    Prompt(L"MessageBox2Wnd.xml", UiText::Get(UiText::kNetworkPoorInstall, kTextNetworkPoor), Notice());
    // The prompt may have let the window close; then nothing is sent.
    if (!Alive()) return;
  }
  // Sent synchronously, since this already runs on the UI thread.
  SendInstall(usable, false);
}

void CMainWnd::OnInstallNotify(bool go) {
  // A second "go" while the chain runs (two quick clicks) must not start it twice.
  if (go && orchestrator_ && CurrentPage() != kPageProgress) {
    // Failures return to this page, and RestartFromPage uses it to decide whether to repeat.
    startPage_ = CurrentPage();
    // A fresh progress state and a stopped clock for this run; DL_CODE_START starts the clock
    // again.
    installProgress_.Reset();
    downloadClockRunning_ = false;
    SelectPage(kPageProgress);
    orchestrator_->Start();
  }
  // Enabled again on every outcome, stop included.
  if (customeInstallBtn_) customeInstallBtn_->SetEnabled(true);
}

void CMainWnd::PromptProductRunning() {
  Prompt(L"MessageBox1Wnd.xml", UiText::Get(UiText::kProductRunning, kTextProductRunning), Notice());
}

// ---- Stage reports --------------------------------------------------------------

void CMainWnd::OnStageMessage(const KeptStageReport* report) {
  if (!report) return;
  const std::wstring& text = report->text;
  // What the package tells of the install's folder and files.
  if (ApplyRecordReport(report->code, text, &location_)) return;
  switch (report->code) {
    // The clock ShowProgress uses to tell whether the download is slow.
    case DL_CODE_START:
      downloadClockStart_ = Now();
      downloadClockRunning_ = true;
      break;
    case DL_CODE_PROGRESS:
      // The download's value is scaled by the job's download scale into the bar's percent.
      ShowProgress(DownloadPercent(report->value, downloadScale_));
      break;
    case DL_CODE_FAIL: {
      // OK repeats the last attempt, and cancel closes only when an earlier installation exists.
      // Whatever survives returns to the start page.
      const int answer = Prompt(L"NetworkTipWnd.xml");
      if (!Alive()) return;
      if (answer == kPromptCancel) {
        if (previousInstallPresent_) Close(1);
      } else if (answer == kPromptOk) {
        RestartFromPage(startPage_);
        if (!Alive()) return;
      }
      SelectPage(startPage_);
      break;
    }
    case IST_CODE_START:
      // The analytics identity is written when installing begins and again in FinishInstall.
      WriteAnalyticsIdentity(location_.installPath);
      break;
    case IST_CODE_PROGRESS:
      // InstallProgress turns the install's value, given the download scale, into the bar's
      // percent.
      ShowProgress(installProgress_.Report(report->value, downloadScale_));
      break;
    case IST_CODE_SUCCESS:
      ShowFinishedPage();
      break;
    case IST_CODE_FAIL:
      // The package's own text when it sent one, else the fallback failure text.
      Prompt(L"MessageBox2Wnd.xml", text.empty() ? UiText::Get(UiText::kInstallFailed, kTextInstallFailed) : text.c_str(),
             Notice());
      if (!Alive()) return;
      // Only a bar at 70 or more goes back to 0 with the label's starting text. A lower value is
      // left as it is.
      if (installPrg_ && installPrg_->GetValue() >= 70) {
        if (progressLb_) progressLb_->SetText(UiText::Get(UiText::kProgressStart, kProgressTextInitial));
        installPrg_->SetValue(0);
      }
      SelectPage(kPageOneClick);
      break;
    case IST_INFO_STARTUP_STYLE:
      // These info reports only store values: the startup style for FinishInstall and the open
      // button, the delays for FinishInstall's timers.
      startupStyle_ = StartupStyleFromReport(report->value);
      break;
    case IST_INFO_TOP_SHOW_DETENTION:
      topShowDelay_ = DelayFromReport(report->value);
      break;
    case IST_INFO_FINISH_CLOSE_DETENTION:
      finishCloseDelay_ = DelayFromReport(report->value);
      break;
    case IST_INFO_MESSAGE:
      Prompt(L"MessageBox1Wnd.xml", text.c_str(), UiText::Get(UiText::kCaptionMessage, kCaptionMessage));
      break;
    // A failed or erroring removal of the old version is told to the user as a running product.
    case UNIST_CODE_FAIL:
    case UNIST_CODE_ERROR:
      PromptProductRunning();
      if (!Alive()) return;
      SelectPage(startPage_);
      if (previousInstallPresent_) Close(1);
      break;
    default:
      break;
  }
}

void CMainWnd::RestartFromPage(int page) {
  // Only an install started from one of the choice pages is repeated; the
  // attempt that failed is the one to repeat, with its folder and boxes.
  if (page != kPageOneClick && page != kPageCustom) return;
  // Copied because StartInstall overwrites lastAttempt_ while its arguments would still refer to
  // it.
  const InstallChoices again = lastAttempt_;
  StartInstall(again.folder, again.desktopShortcut, again.quickLaunchShortcut);
}

void CMainWnd::ShowProgress(int percent) {
  // The label's user data, when it is not empty, is the skin's own format.
  const wchar_t* userData = progressLb_ ? progressLb_->GetUserData().GetData() : L"";
  // Unsigned subtraction stays right across a GetTickCount wrap: a start of 0xFFFFFF00 and a now
  // of 0x100 give 0x200.
  const uint32_t elapsed = Now() - downloadClockStart_;
  // The skin's own format first, then the language's.
  const bool slow = IsDownloadSlow(downloadClockRunning_, elapsed);
  const wchar_t* languageFormat = UiText::Get(slow ? UiText::kProgressFormatSlow : UiText::kProgressFormat, L"");
  const wchar_t* format = ProgressTextFormat(*userData ? userData : languageFormat, downloadClockRunning_, elapsed);
  if (progressLb_) progressLb_->SetText(FormatProgressText(format, percent).c_str());
  if (installPrg_) installPrg_->SetValue(percent);
}

void CMainWnd::ShowFinishedPage() {
  if (installPrg_) {
    installPrg_->SetValue(100);
    // The finished image is used only if the resource path holds it.
    if (FileExists(SkinUI::CUIManager::GetResourcePath() + kFinishedProgressImage)) {
      installPrg_->SetForeImage(kFinishedProgressImage);
      installPrg_->Invalidate();
    }
  }
  if (softNameLbl_) {
    softNameLbl_->SetText(kProductDisplayName);
    softNameLbl_->SetVisible(true);
  }
  SelectPage(kPageFinished);
  FinishInstall();
}

void CMainWnd::FinishInstall() {
  // The record is saved before the product may be opened.
  location_.SaveInstallRecord();
  WriteAnalyticsIdentity(location_.installPath);
  if (startupStyle_ == 1) OpenProduct();
  // Opening the product lets queued messages through, a close among them.
  if (!Alive()) return;
  SkinUI::CControlUI* root = manager_.GetRoot();
  if (!root) return;
  // A zero delay sets no timer, and longer delays are cut to kLongestTimer: the default close
  // delay 0xFFFFFFFF becomes 0x7FFFFFFF.
  if (topShowDelay_ != 0) manager_.SetTimer(root, kTimerToForeground, topShowDelay_ < kLongestTimer ? topShowDelay_ : kLongestTimer);
  if (finishCloseDelay_ != 0)
    manager_.SetTimer(root, kTimerClose, finishCloseDelay_ < kLongestTimer ? finishCloseDelay_ : kLongestTimer);
}

// Each timer is killed on its first tick, so each acts only once.
void CMainWnd::OnRootTimer(WPARAM key) {
  SkinUI::CControlUI* root = manager_.GetRoot();
  if (key == kTimerToForeground) {
    ::SetForegroundWindow(hwnd_);
    manager_.KillTimer(root, kTimerToForeground);
  } else if (key == kTimerClose) {
    manager_.KillTimer(root, kTimerClose);
    Close(1);
  }
}

// ---- The world ---------------------------------------------------------------

int CMainWnd::Prompt(const wchar_t* skinFile, const wchar_t* text, const wchar_t* caption) {
  // A prompt needs its owner; with the window gone there is nobody to ask.
  if (!Alive()) return kPromptCancel;
  // The seam receives the same description, owner and texts as ShowPrompt.
  const FrameDescription description = DescribeSkinFile(skinFile);
  if (seams_.prompt) return seams_.prompt(hwnd_, description, text, caption);
  return ShowPrompt(hwnd_, description, text, caption);
}

// Every handler checks this after anything that runs a message loop.
bool CMainWnd::Alive() const { return hwnd_ && ::IsWindow(hwnd_); }

bool CMainWnd::IsRunning(const wchar_t* exeName) const {
  if (seams_.processRunning) return seams_.processRunning(exeName);
  return Utils::FindRunningProcess(exeName) != 0;
}

// The seam replaces GetTickCount when it is set.
uint32_t CMainWnd::Now() const { return seams_.clock ? seams_.clock() : ::GetTickCount(); }

// An empty folder passes no working directory to the shell.
void CMainWnd::ShellOpen(const std::wstring& file, const std::wstring& folder, int showCommand) {
  if (seams_.shellOpen) {
    seams_.shellOpen(file, folder, showCommand);
    return;
  }
  ::ShellExecuteW(nullptr, L"open", file.c_str(), nullptr, folder.empty() ? nullptr : folder.c_str(), showCommand);
}
