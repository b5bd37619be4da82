// Where a skinned window finds its skin: an archive file, an "xml" resource,
// the archive resource (which, once open, serves every later window of the
// process), and what happens when there is no skin at all.
#include <gtest/gtest.h>

#include <string>

#include "skinui/core/ui_manager.h"
#include "skinui/window/window_impl.h"
#include "utils/handle.h"
#include "tests/skinui/window/window_fixture.h"
#include "tests/support/process.h"

namespace WindowsTest {
namespace {

// A TestFrame whose archive name and resource id can be set per case; the id defaults to 147.
class SourceFrame : public TestFrame {
 public:
  SourceFrame(const wchar_t* file, int kind, const wchar_t* archive = L"", int resourceId = 147)
      : TestFrame(file, kind, L"TestSourceWnd"), archive_(archive), resourceId_(resourceId) {}

 protected:
  SkinUI::CUIString SkinArchiveName() const override { return archive_.c_str(); }
  // The integer id is turned into a resource name pointer by MAKEINTRESOURCEW.
  const wchar_t* SkinResourceId() const override { return MAKEINTRESOURCEW(resourceId_); }

 private:
  std::wstring archive_;
  int resourceId_;
};

// The window base only reports a skin it cannot build: the window stays,
// without a tree, and is not made ready. (Before any archive is installed:
// the skin is read from the plain folder.)
class PlainSkinWindow : public SkinUI::WindowImplBase {
 public:
  explicit PlainSkinWindow(const wchar_t* file) : file_(file) {}

  // Counts OnSkinLoadFailed calls; exactly one is expected per failed window.
  int failures = 0;
  // Set only by OnSkinReady.
  bool ready = false;

 protected:
  const wchar_t* WindowClassName() const override { return L"TestPlainSkinWnd"; }
  SkinUI::CUIString SkinFolder() const override { return L""; }
  SkinUI::CUIString SkinFile() const override { return file_.c_str(); }
  int SkinSourceKind() const override { return SkinUI::kSkinFromFolder; }
  void OnSkinReady() override { ready = true; }
  void OnSkinLoadFailed() override { ++failures; }

 private:
  std::wstring file_;
};

TEST(SkinSources, TheWindowBaseReportsASkinItCannotBuildAndStaysEmpty) {
  // Both a file that does not exist and a file that cannot be parsed count as a skin that cannot
  // be built.
  for (const wchar_t* skin : {L"missing.xml", L"broken.xml"}) {
    SCOPED_TRACE(std::string(skin, skin + wcslen(skin)));
    // Set in every pass, before Create, so the plain skin folder is where the file is looked for.
    SkinUI::CUIManager::SetResourcePath((TestSupport::BinDir() + L"\\skinui-windows\\skin").c_str());
    PlainSkinWindow window(skin);
    // Create still returns a window even though the skin fails.
    ASSERT_NE(nullptr, window.Create(nullptr, L"plain", WS_OVERLAPPEDWINDOW, 0));
    EXPECT_EQ(1, window.failures);
    EXPECT_FALSE(window.ready);
    EXPECT_EQ(nullptr, window.GetManager().GetRoot());
    EXPECT_TRUE(::IsWindow(window.GetHWND()));
  }
}

// In this order: the archive resource, once installed, stays.
TEST(SkinSources, EachKindBuildsTheWindowFromItsSource) {
  // Resource kinds read their resources from the test executable's own module.
  SkinUI::CUIManager::SetInstance(::GetModuleHandleW(nullptr));
  struct Case {
    const char* name;
    const wchar_t* file;
    int kind;
    const wchar_t* archive;
    int resourceId;
    // A null here means the case expects no tree and no ready call.
    const wchar_t* control;  // found in the built tree; null: no tree
  };
  // The id 148 case runs before any archive resource is installed and yields an empty window. The
  // 147 case then installs it, and the last case builds a different file from that same archive.
  const Case cases[] = {
      {"archive file", L"frame.xml", SkinUI::kSkinFromArchiveFile, L"skin.7z", 147, L"nameEdit"},
      {"xml resource", L"301", SkinUI::kSkinFromXmlResource, L"", 147, L"okBtn"},
      {"missing archive resource: an empty window", L"frame.xml", SkinUI::kSkinFromResourceArchive, L"", 148,
       nullptr},
      {"archive resource", L"frame.xml", SkinUI::kSkinFromResourceArchive, L"", 147, L"nameEdit"},
      {"archive resource, second window", L"exitTipWnd.xml", SkinUI::kSkinFromResourceArchive, L"", 147,
       L"okBtn"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The resource path here is the parent of the skin folder the window-base test used.
    SkinUI::CUIManager::SetResourcePath((TestSupport::BinDir() + L"\\skinui-windows").c_str());
    SourceFrame frame(c.file, c.kind, c.archive, c.resourceId);
    ASSERT_TRUE(frame.Open());
    if (c.control) {
      EXPECT_TRUE(frame.skinReady);
      EXPECT_NE(nullptr, frame.Find(c.control));
    } else {
      EXPECT_FALSE(frame.skinReady);
      EXPECT_EQ(nullptr, frame.GetManager().GetRoot());
      EXPECT_TRUE(::IsWindow(frame.GetHWND()));
    }
  }
  // After the loop the process's resource archive is the memory archive.
  EXPECT_EQ(std::wstring(SkinUI::CUIManager::kMemoryArchiveName), SkinUI::CUIManager::GetResourceArchiveName());
}

// The process id to match and the dialog found for it; null until seen.
struct BoxSeen {
  DWORD process = 0;
  HWND box = nullptr;
};

// "#32770" is the standard dialog class. Returning FALSE stops EnumWindows at the first visible
// dialog owned by the probe.
BOOL CALLBACK FindBox(HWND hwnd, LPARAM lParam) {
  BoxSeen* seen = reinterpret_cast<BoxSeen*>(lParam);
  DWORD process = 0;
  ::GetWindowThreadProcessId(hwnd, &process);
  // A 16-character buffer is enough for the dialog class name; longer names are cut and do not
  // match.
  wchar_t cls[16] = {};
  ::GetClassNameW(hwnd, cls, 16);
  if (process == seen->process && std::wstring(cls) == L"#32770" && ::IsWindowVisible(hwnd)) {
    seen->box = hwnd;
    return FALSE;
  }
  return TRUE;
}

// Appends the text of every child window, each cut at 127 characters, so the message can be
// searched whatever control holds it.
BOOL CALLBACK CollectText(HWND hwnd, LPARAM lParam) {
  wchar_t text[128] = {};
  ::GetWindowTextW(hwnd, text, 128);
  *reinterpret_cast<std::wstring*>(lParam) += text;
  return TRUE;
}

// The probe runs as a separate process because the frame under test ends its process after the
// error box.
TEST(SkinSources, ASkinThatCannotBeBuiltEndsTheProgramWithOneAfterTheErrorBox) {
  for (const wchar_t* skin : {L"missing.xml", L"broken.xml"}) {
    SCOPED_TRACE(std::string(skin, skin + wcslen(skin)));
    // The executable path is quoted in case it contains spaces; the skin file is the one argument.
    std::wstring commandLine = TestSupport::Quote(TestSupport::BinDir() + L"\\skin_failure_probe.exe") + L" " + skin;
    STARTUPINFOW startup = {sizeof(startup)};
    PROCESS_INFORMATION process = {};
    // CreateProcessW may write into the command line buffer, so a mutable pointer to the string is
    // passed. The working directory is the bin directory.
    ASSERT_TRUE(::CreateProcessW(nullptr, &commandLine[0], nullptr, nullptr, FALSE, 0, nullptr,
                                 TestSupport::BinDir().c_str(), &startup, &process));
    // Both handles are closed when the pass ends, whatever assertion fails.
    Utils::UniqueHandle processHandle(process.hProcess);
    Utils::UniqueHandle threadHandle(process.hThread);

    BoxSeen seen{process.dwProcessId, nullptr};
    // Polls for up to 200 × 50 ms, about 10 seconds. If the probe exits first, the loop stops with
    // no box and the next assertion fails.
    for (int i = 0; i < 200 && !seen.box; ++i) {
      if (::WaitForSingleObject(process.hProcess, 50) == WAIT_OBJECT_0) break;
      ::EnumWindows(&FindBox, reinterpret_cast<LPARAM>(&seen));
    }
    ASSERT_NE(nullptr, seen.box) << "no error box appeared";
    wchar_t caption[32] = {};
    ::GetWindowTextW(seen.box, caption, 32);
    EXPECT_STREQ(L"SkinUI", caption);
    std::wstring texts;
    ::EnumChildWindows(seen.box, &CollectText, reinterpret_cast<LPARAM>(&texts));
    // The children's text must contain the expected load-failure message.
    EXPECT_NE(std::wstring::npos, texts.find(L"加载资源文件失败"));

    ::PostMessageW(seen.box, WM_COMMAND, IDOK, 0);
    ASSERT_EQ(WAIT_OBJECT_0, ::WaitForSingleObject(process.hProcess, 10000));
    DWORD code = 0;
    ::GetExitCodeProcess(process.hProcess, &code);
    // Exit code 1 is the frame's own; the probe's wWinMain would return 0 if Create came back.
    EXPECT_EQ(1u, code);
  }
}

}  // namespace
}  // namespace WindowsTest
