// The product skin as the installer carries it (the archive resource 147 of
// this program): the controls the main window and the prompts look up, with
// their classes, pages and texts; every image a skin names is in the archive
// and decodes; and pictures of the four main pages and the five prompts, each
// with its shadow, in test-output/skin-pages for people to look at.
#include <windows.h>
// WIN32_LEAN_AND_MEAN leaves out what GDI+ needs from COM.
#include <objidl.h>

#include <gdiplus.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <cwchar>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "app/language.h"
#include "skinui/archive/archive_resource.h"
#include "skinui/controls/button.h"
#include "skinui/core/control.h"
#include "skinui/render/image_decode.h"
#include "skinui/core/layouts.h"
#include "skinui/controls/option.h"
#include "skinui/controls/progress.h"
#include "skinui/controls/sequence.h"
#include "skinui/archive/skin_archive.h"
#include "skinui/archive/skin_file.h"
#include "skinui/archive/skin_source.h"
#include "skinui/core/ui_manager.h"
#include "skinui/markup/xml_markup.h"
#include "tests/skin_pages/picture.h"
#include "tests/skin_pages/product_frame.h"
#include "tests/skinui/window/window_fixture.h"
#include "utils/gdi.h"

namespace {

using SkinPages::ProductFrame;
using SkinUI::CControlUI;

// The six skin files the tests open. The image and shadow checks go over all of them.
const wchar_t* const kSkins[] = {L"MainWnd.xml",        L"MessageBox1Wnd.xml", L"MessageBox2Wnd.xml",
                                 L"InstalledPathTipWnd.xml", L"NetworkTipWnd.xml", L"ExitTipWnd.xml"};

// Once per suite, the skin archive resource of this module is installed and shadows are registered
// before any window opens. Language 1's texts are loaded so the expected strings below are in that
// language.
class ProductSkin : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    SkinUI::CUIManager::SetInstance(::GetModuleHandleW(nullptr));
    SkinUI::CUIManager::SetResourceArchive7z(true);
    SkinPages::EnableShadows();
    ASSERT_TRUE(SkinUI::InstallSkinArchiveResource(::GetModuleHandleW(nullptr), kSkinArchiveResourceId));
    ASSERT_NE(nullptr, SkinUI::CUIManager::GetResourceArchive()) << "the skin archive does not decode";
    // The skin's texts in Chinese, as "-language=1" gives them.
    ASSERT_EQ(1, LoadLanguage(1, L""));
  }
};

// The index, among the pages of the tab layout `tab`, of the page holding
// `control`; -1 when it is not below that tab layout.
int PageOf(CControlUI* control, const wchar_t* tab) {
  // Walks up from the control and stops at the root. The page index is taken for the ancestor
  // sitting directly under the named tab layout.
  for (CControlUI* child = control; child && child->GetParent(); child = child->GetParent()) {
    CControlUI* parent = child->GetParent();
    // The cast holds because the table pairs each tab name with a TabLayout, which the class check
    // also asserts.
    if (parent->GetName() == tab) return static_cast<SkinUI::CTabLayoutUI*>(parent)->GetItemIndex(child);
  }
  return -1;
}

// What the control shows: its text with the text table's numbers replaced.
std::wstring Text(const CControlUI* control) {
  return SkinUI::CUIManager::ReplaceLanguageTokens(control->GetText().GetData()).GetData();
}
std::wstring ToolTip(const CControlUI* control) {
  return SkinUI::CUIManager::ReplaceLanguageTokens(control->GetToolTip().GetData()).GetData();
}

bool IsSelected(CControlUI* control) {
  // Controls that are not options count as unselected.
  auto* option = static_cast<SkinUI::COptionUI*>(control->GetInterface(L"Option"));
  return option && option->IsSelected();
}

// ---- The main window's controls ---------------------------------------------------

TEST_F(ProductSkin, MainWindowHasEveryControlOfItsTableWhereTheWindowLooksForIt) {
  struct Case {
    const wchar_t* name;
    const wchar_t* cls;
    const wchar_t* tab;  // the tab layout whose page holds it, or null
    int page;
    // Null fields are not checked: the text, the tab and page, and the tooltip are each compared
    // only when given.
    const wchar_t* text;  // the visible text, or null for none
    const wchar_t* tooltip;
  } cases[] = {
      {L"winCtn", L"VerticalLayout", nullptr, -1, nullptr, nullptr},
      {L"titleTabLt", L"TabLayout", nullptr, -1, nullptr, nullptr},
      {L"mainTabLt", L"TabLayout", nullptr, -1, nullptr, nullptr},
      {L"titleGrpCtn", L"HorizontalLayout", nullptr, -1, nullptr, nullptr},
      {L"minbtn", L"Button", nullptr, -1, nullptr, L"最小化"},
      {L"closebtn", L"Button", nullptr, -1, nullptr, L"关闭"},
      {L"backBtn", L"Button", L"titleTabLt", 1, nullptr, L"返回"},
      {L"defaultInstallBtn", L"Button", L"mainTabLt", 0, L"立即安装", nullptr},
      {L"tipLbl", L"Label", L"mainTabLt", 0, L"请先阅读并同意《用户许可协议》", nullptr},
      {L"treatyCb", L"CheckBox", L"mainTabLt", 0, L"已同意", nullptr},
      {L"treatyBtn", L"CheckBox", L"mainTabLt", 0, L"《用户许可协议》", nullptr},
      {L"customeBtn", L"Button", L"mainTabLt", 0, L"自定义安装", nullptr},
      {L"installDirEdit", L"Edit", L"mainTabLt", 1, nullptr, nullptr},
      {L"chDirBtn", L"Button", L"mainTabLt", 1, L"更改目录", nullptr},
      {L"createDSCb", L"CheckBox", L"mainTabLt", 1, L"创建桌面快捷方式", nullptr},
      {L"createQSCb", L"CheckBox", L"mainTabLt", 1, L"添加到快速启动栏", nullptr},
      {L"customeInstallBtn", L"Button", L"mainTabLt", 1, L"立即安装", nullptr},
      {L"progressAnLb", L"SequenceLabel", L"mainTabLt", 2, nullptr, nullptr},
      {L"progressLb", L"Label", L"mainTabLt", 2, L"正在安装中:0%，请稍候...", nullptr},
      {L"installPrg", L"Progress", L"mainTabLt", 2, nullptr, nullptr},
      {L"openProduceBtn", L"Button", L"mainTabLt", 3, L"立即体验", nullptr},
      {L"languageCombo", L"Combo", nullptr, -1, nullptr, L"语言"},
  };
  ProductFrame frame(L"MainWnd.xml");
  ASSERT_TRUE(frame.Open());
  for (const Case& c : cases) {
    // Every failure inside this loop is tagged with the control's name.
    SCOPED_TRACE(testing::Message() << "control " << c.name);
    CControlUI* control = frame.Find(c.name);
    // A missing control ends the test, since every check after this needs the control.
    ASSERT_NE(nullptr, control);
    EXPECT_STREQ(c.cls, control->GetClass());
    if (c.tab) {
      EXPECT_EQ(c.page, PageOf(control, c.tab));
    }
    if (c.text) {
      EXPECT_EQ(c.text, Text(control));
    }
    if (c.tooltip) {
      EXPECT_EQ(c.tooltip, ToolTip(control));
    }
  }
  // Controls the skin leaves out on purpose; the window handles their absence.
  for (const wchar_t* absent : {L"serviceCb", L"finishedLbl", L"softNameLbl", L"installLogo"}) {
    // Each name here must be absent from the skin.
    EXPECT_EQ(nullptr, frame.Find(absent)) << absent;
  }
}

TEST_F(ProductSkin, MainWindowStartsAsTheWindowExpectsIt) {
  ProductFrame frame(L"MainWnd.xml");
  ASSERT_TRUE(frame.Open());
  SkinUI::CUIManager& manager = frame.Manager();
  // The skin's declared initial size, checked both as read and as the real window size below.
  EXPECT_EQ(600, manager.GetInitSize().cx);
  EXPECT_EQ(400, manager.GetInitSize().cy);
  // The caption band is 35 pixels; the title buttons must lie inside it, as the test below shows.
  EXPECT_EQ(35, manager.GetCaptionRect().bottom);
  EXPECT_EQ(1, manager.GetRoundCorner().cx);
  EXPECT_EQ(0, manager.GetRoundCorner().cy);
  RECT window = {};
  ::GetWindowRect(frame.GetHWND(), &window);
  EXPECT_EQ(600, window.right - window.left);
  EXPECT_EQ(400, window.bottom - window.top);

  // The window opens on the one-click page.
  EXPECT_EQ(0, static_cast<SkinUI::CTabLayoutUI*>(frame.Find(L"mainTabLt"))->GetCurSel());
  EXPECT_FALSE(frame.Find(L"tipLbl")->IsVisible()) << "the reminder shows only after a refused click";
  for (const wchar_t* box : {L"treatyCb", L"treatyBtn", L"createDSCb", L"createQSCb"}) {
    // These four start ticked.
    EXPECT_TRUE(IsSelected(frame.Find(box))) << box;
  }
  const wchar_t* role = frame.Find(L"treatyBtn")->GetCustomAttribute(L"accessiblerole");
  EXPECT_STREQ(L"link", role ? role : L"(none)");
  EXPECT_STREQ(L"res\\mainWnd\\bg1.png", frame.Find(L"winCtn")->GetBkImage().GetData());

  // Pattern, frame count and flags as the skin gives them. Only the first 30 of the 60 frames in
  // the archive are played.
  auto* animation = static_cast<SkinUI::CSequenceLabelUI*>(frame.Find(L"progressAnLb"));
  const SkinUI::FrameSequence& sequence = animation->GetSequence();
  EXPECT_STREQ(L"res\\mainWnd\\installBtnAnimate\\%.3d.png", sequence.pattern.GetData());
  EXPECT_EQ(30, sequence.frameCount);
  EXPECT_EQ(60, sequence.frameSpan);
  EXPECT_FALSE(sequence.roundTrip);
  EXPECT_TRUE(sequence.autoStart);
  EXPECT_TRUE(sequence.loop);

  auto* bar = static_cast<SkinUI::CProgressUI*>(frame.Find(L"installPrg"));
  EXPECT_EQ(0, bar->GetMinValue());
  EXPECT_EQ(100, bar->GetMaxValue());
  EXPECT_EQ(0, bar->GetValue());
}

// The title buttons sit in the caption band, where only buttons take clicks
// instead of dragging the window, and the window base acts on their names.
TEST_F(ProductSkin, TitleButtonsMinimiseAndClose) {
  ProductFrame frame(L"MainWnd.xml");
  ASSERT_TRUE(frame.Open());
  for (const wchar_t* name : {L"minbtn", L"closebtn"}) {
    const RECT rc = frame.Find(name)->GetPos();
    // A button whose bottom lies below the caption band would fail here.
    EXPECT_LE(rc.bottom, frame.Manager().GetCaptionRect().bottom) << name;
    EXPECT_GT(rc.right - rc.left, 0) << name;
  }
  frame.Manager().SendNotify(frame.Find(L"minbtn"), L"click");
  // Messages are pumped until the click has minimised the window; PumpUntil gives false if that
  // never happens.
  EXPECT_TRUE(WindowsTest::PumpUntil([&] { return ::IsIconic(frame.GetHWND()) != FALSE; }));
  ::ShowWindow(frame.GetHWND(), SW_RESTORE);
  frame.Manager().SendNotify(frame.Find(L"closebtn"), L"click");
  // Closing destroys the window, which IsWindow then reports.
  EXPECT_TRUE(WindowsTest::PumpUntil([&] { return !::IsWindow(frame.GetHWND()); }));
}

// ---- Prompts ---------------------------------------------------------------------------

TEST_F(ProductSkin, PromptsCarryTheirSizesTextsAndButtons) {
  struct Button {
    const wchar_t* name;
    const wchar_t* text;
  };
  struct Case {
    const wchar_t* skin;
    int width;
    const wchar_t* caption;
    const wchar_t* text;
    std::vector<Button> buttons;
  } cases[] = {
      {L"MessageBox1Wnd.xml", 360, L"CAPTION", L"TEXT", {}},
      {L"MessageBox2Wnd.xml", 360, L"CAPTION", L"TEXT", {}},
      {L"InstalledPathTipWnd.xml", 400, L"温馨提示", L"检测到计算机中已存在此软件，是否为您更新为最新版本？",
       {{L"cancelBtn", L"打开软件"}, {L"okBtn", L"安装最新版本"}}},
      {L"NetworkTipWnd.xml", 360, L"温馨提示", L"当前网络环境较差，请在网络通畅时进行重试",
       {{L"cancelBtn", L"稍后再试"}, {L"okBtn", L"重新安装"}}},
      {L"ExitTipWnd.xml", 360, L"温馨提示", L"您确定要退出安装吗？", {{L"okBtn", L"是"}, {L"cancelBtn", L"否"}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "prompt " << c.skin);
    ProductFrame prompt(c.skin);
    ASSERT_TRUE(prompt.Open());
    // The widths differ per prompt, but the height of 180 and the caption band of 30 are the same
    // for all.
    EXPECT_EQ(c.width, prompt.Manager().GetInitSize().cx);
    EXPECT_EQ(180, prompt.Manager().GetInitSize().cy);
    EXPECT_EQ(30, prompt.Manager().GetCaptionRect().bottom);
    ASSERT_NE(nullptr, prompt.Find(L"captionLbl"));
    ASSERT_NE(nullptr, prompt.Find(L"textLbl"));
    EXPECT_EQ(c.caption, Text(prompt.Find(L"captionLbl")));
    EXPECT_EQ(c.text, Text(prompt.Find(L"textLbl")));
    CControlUI* close = prompt.Find(L"closebtn");
    ASSERT_NE(nullptr, close);
    EXPECT_STREQ(L"Button", close->GetClass());
    EXPECT_EQ(L"关闭", ToolTip(close));
    // Both button names are looked up for every prompt. A name the case does not list must be
    // absent, so the two message boxes must have neither button.
    for (const wchar_t* name : {L"okBtn", L"cancelBtn"}) {
      const Button* expected = nullptr;
      for (const Button& b : c.buttons) {
        if (std::wcscmp(b.name, name) == 0) expected = &b;
      }
      CControlUI* button = prompt.Find(name);
      if (!expected) {
        EXPECT_EQ(nullptr, button) << name;
        continue;
      }
      ASSERT_NE(nullptr, button) << name;
      EXPECT_STREQ(L"Button", button->GetClass()) << name;
      EXPECT_EQ(expected->text, Text(button)) << name;
    }
  }
}

TEST_F(ProductSkin, EveryWindowAsksForTheSameShadow) {
  // Values are compared as the exact strings the skin gives, so "6" and "06" differ.
  const std::map<std::wstring, std::wstring> expected = {
      {L"showshadow", L"true"},     {L"shadowsize", L"6"},         {L"shadowsharpness", L"10"},
      {L"shadowdarkness", L"20"},   {L"shadowposition", L"1,1"},   {L"shadowcolor", L"#26003B76"},
  };
  for (const wchar_t* skin : kSkins) {
    ProductFrame frame(skin);
    ASSERT_TRUE(frame.Open()) << skin;
    for (const auto& [name, value] : expected) {
      const wchar_t* actual = frame.Manager().GetWindowCustomAttribute(name.c_str());
      EXPECT_EQ(value, actual ? actual : L"(none)") << skin << " " << name;
    }
    // The computed shadow follows the window region, which "roundcorner" makes.
    Utils::UniqueRegion region(::CreateRectRgn(0, 0, 0, 0));
    // GetWindowRgn gives ERROR when the window has no region.
    EXPECT_NE(ERROR, ::GetWindowRgn(frame.GetHWND(), region.Get())) << skin << " has no window region";
  }
}

// ---- Images ------------------------------------------------------------------------------

// The image names of an image description: a bare name, or the file='...' of
// a key='value' list.
std::wstring ImageName(const std::wstring& description) {
  // For "file='a.png' dest='0,0,1,1'" this gives "a.png". A file=' with no closing quote gives an
  // empty name.
  const size_t file = description.find(L"file='");
  if (file == std::wstring::npos) return description;
  const size_t start = file + 6;
  const size_t end = description.find(L'\'', start);
  return end == std::wstring::npos ? std::wstring() : description.substr(start, end - start);
}

std::wstring Normalised(std::wstring name) {
  // Backslashes become slashes and letters lowercase, so "res\mainWnd\bg1.png" in a skin matches
  // "res/mainwnd/bg1.png" in the archive.
  for (wchar_t& ch : name) ch = ch == L'\\' ? L'/' : static_cast<wchar_t>(towlower(ch));
  return name;
}

void CollectImages(const SkinUI::CXmlElement& element, std::set<std::wstring>* names) {
  for (SkinUI::CXmlElement child = element.GetFirstChild(); child.IsValid(); child = child.GetNextSibling()) {
    int count = 0;
    std::wstring pattern;
    for (int i = 0; i < child.GetAttributeCount(); ++i) {
      const std::wstring name = child.GetAttributeName(i);
      const std::wstring value = child.GetAttributeValue(i);
      // "sequencebkimage" is compared in exact case here; in any other case it falls to the
      // "image" suffix branch below.
      if (name == L"sequencebkimage") {
        pattern = value;
      } else if (_wcsicmp(name.c_str(), L"sequencecount") == 0) {
        count = _wtoi(value.c_str());
      } else if (name.size() >= 5 && _wcsicmp(name.c_str() + name.size() - 5, L"image") == 0) {
        names->insert(Normalised(ImageName(value)));
      }
    }
    // Frames are named only when both a pattern and a count are given. Example: the pattern
    // "%.3d.png" with frame 7 gives "007.png".
    for (int frame = 0; frame < count && !pattern.empty(); ++frame) {
      wchar_t buffer[MAX_PATH] = {};
      std::swprintf(buffer, MAX_PATH, pattern.c_str(), frame);
      names->insert(Normalised(buffer));
    }
    // Child elements are walked after the element's own attributes, so every depth of the skin is
    // covered.
    CollectImages(child, names);
  }
}

bool Decodes(const std::wstring& name, SkinUI::DecodedImage* image) {
  std::vector<unsigned char> bytes;
  // The file must read with status Ok and then decode; failing either step gives false.
  return SkinUI::ReadSkinFile(name.c_str(), 1 << 22, bytes) == SkinUI::SkinFileStatus::Ok &&
         SkinUI::DecodeImage(bytes.data(), bytes.size(), *image);
}

TEST_F(ProductSkin, EveryImageTheSkinsNameIsInTheArchiveAndDecodes) {
  std::set<std::wstring> named;
  for (const wchar_t* skin : kSkins) {
    SkinUI::CXmlMarkup markup;
    ASSERT_TRUE(markup.LoadFromFile(skin)) << skin << ": " << markup.GetLastErrorMessage();
    CollectImages(markup.GetRoot(), &named);
  }
  // Named by the main window's code, not by a skin.
  named.insert(L"res/mainwnd/installprg3.png");
  for (int i = 1; i <= 4; ++i) named.insert(L"res/mainwnd/bg" + std::to_wstring(i) + L".png");
  for (const std::wstring& name : named) {
    SkinUI::DecodedImage image;
    EXPECT_TRUE(Decodes(name, &image)) << "missing or undecodable: " << std::string(name.begin(), name.end());
  }
  // And nothing in the archives is left unused, but for the frames the
  // installer does not play. The 1.5x and 2x images are used through the
  // name of their 1x image.
  const std::vector<SkinUI::SkinArchive*> archives = SkinUI::SkinSource::GetAllResourceArchives();
  // Four archives are expected: the XML and texts, and the 1x, 1.5x and 2x images.
  ASSERT_EQ(4u, archives.size()) << "the XML and texts, and the 1x, 1.5x and 2x images";
  for (const SkinUI::SkinArchive* archive : archives) {
    for (const SkinUI::SkinArchiveEntry& entry : archive->entries) {
      std::wstring name = Normalised(entry.name);
      // The scale folder prefix is stripped, so "@2x/res/x.png" is checked as "res/x.png".
      for (const wchar_t* set : {L"@1.5x/", L"@2x/"}) {
        if (name.compare(0, wcslen(set), set) == 0) name.erase(0, wcslen(set));
      }
      // Only PNG entries are checked.
      if (name.size() < 4 || name.compare(name.size() - 4, 4, L".png") != 0) continue;
      // Animation frames are left out here, since only the played ones are named.
      if (name.find(L"installbtnanimate/") != std::wstring::npos) continue;
      EXPECT_EQ(1u, named.count(name)) << "no skin uses " << std::string(name.begin(), name.end());
    }
  }
}

TEST_F(ProductSkin, TheAnimationHasSixtyFramesOfOneSizeThatMove) {
  std::vector<std::vector<unsigned char>> frames;
  int width = 0, height = 0;
  // Frames 0 to 59 must all decode at frame 0's size.
  for (int i = 0; i < 60; ++i) {
    wchar_t name[64] = {};
    std::swprintf(name, 64, L"res\\mainWnd\\installBtnAnimate\\%.3d.png", i);
    SkinUI::DecodedImage image;
    ASSERT_TRUE(Decodes(name, &image)) << "frame " << i;
    if (i == 0) {
      width = image.width;
      height = image.height;
    }
    EXPECT_EQ(width, image.width) << "frame " << i;
    EXPECT_EQ(height, image.height) << "frame " << i;
    // Each frame's pixels are kept as width * height * 4 bytes for the comparison below.
    frames.emplace_back(image.pixels.get(), image.pixels.get() + static_cast<size_t>(image.width) * image.height * 4);
  }
  // The 30 frames the installer plays are all different pictures.
  std::set<std::vector<unsigned char>> played(frames.begin(), frames.begin() + 30);
  // The set drops identical pixel buffers, so 30 entries means no two of the first 30 frames are
  // the same.
  EXPECT_EQ(30u, played.size());
}

// ---- Pictures -------------------------------------------------------------------------

// The composition the pictures rely on: the premultiplied shadow blended over
// the desktop at its own screen place, the window's pixels on top.
TEST(PictureComposition, ShadowGoesUnderTheWindowAtItsScreenPlace) {
  SkinPages::Picture window;
  window.width = 2;
  window.height = 2;
  window.pixels.assign(4, 0xFF102030u);
  SkinUI::ShadowImage shadow;
  shadow.width = 4;
  shadow.height = 3;
  shadow.origin = {99, 98};
  shadow.pixels.assign(12, 0x80400000u);  // half opaque, red 0x80 premultiplied to 0x40
  SkinPages::DesktopScene scene;
  scene.desktop = RGB(200, 100, 0);
  scene.margin = 1;
  const SkinPages::Picture out = SkinPages::Compose(window, {100, 100}, &shadow, scene);
  // From (98, 97) to (104, 103): the margin round window and shadow.
  ASSERT_EQ(6, out.width);
  ASSERT_EQ(6, out.height);
  auto at = [&](int x, int y) { return out.pixels[static_cast<size_t>(y - 97) * out.width + (x - 98)]; };
  EXPECT_EQ(0xFFC86400u, at(98, 97)) << "desktop";
  // 0x40 + 200 * 127 / 255 = 163; 100 * 127 / 255 = 49.
  EXPECT_EQ(0xFFA33100u, at(99, 98)) << "shadow over the desktop";
  // (101, 101) is the window's lower-right pixel, copied over the shadow unchanged.
  EXPECT_EQ(0xFF102030u, at(101, 101)) << "window over the shadow";
  // The shadow covers x from 99 to 102, so at 103 only the desktop shows.
  EXPECT_EQ(0xFFC86400u, at(103, 101)) << "beyond the shadow";
}


// The ProductSkin setup, plus GDI+ for saving PNG files and the output folders. Folder creation
// that fails because a folder exists is ignored.
class Pictures : public ProductSkin {
 protected:
  static void SetUpTestSuite() {
    ProductSkin::SetUpTestSuite();
    Gdiplus::GdiplusStartupInput input;
    Gdiplus::GdiplusStartup(&token_, &input, nullptr);
    ::CreateDirectoryW(L"..\\test-output", nullptr);
    ::CreateDirectoryW(kFolder, nullptr);
  }
  static void TearDownTestSuite() { Gdiplus::GdiplusShutdown(token_); }

  // The frame's picture with its shadow, saved as <name>.png.
  static SkinPages::Picture Take(ProductFrame& frame, const wchar_t* name) {
    SkinPages::Picture window;
    EXPECT_TRUE(SkinPages::ReadBitmap(frame.Manager().GetOffscreenBitmap(), &window)) << name;
    RECT rc = {};
    ::GetWindowRect(frame.GetHWND(), &rc);
    SkinUI::ShadowImage shadow;
    // Every skin asks for a shadow, so a shadow image should come back exactly when this build has
    // shadows.
    const bool withShadow = frame.RenderShadow(&shadow);
    EXPECT_EQ(SkinPages::ShadowsBuilt(), withShadow) << name << ": every skin asks for a shadow";
    // The window's screen position places its pixels relative to the shadow, whose origin is in
    // screen coordinates too.
    const SkinPages::Picture picture = SkinPages::Compose(window, {rc.left, rc.top}, withShadow ? &shadow : nullptr);
    const std::wstring path = std::wstring(kFolder) + L"\\" + name + L".png";
    EXPECT_TRUE(SkinPages::SavePng(picture, path)) << name;
    std::printf("%ls: %dx%d, %s\n", path.c_str(), picture.width, picture.height,
                withShadow ? "with its shadow" : "no shadow in this build");
    return picture;
  }

  static constexpr const wchar_t* kFolder = L"..\\test-output\\skin-pages";
  static ULONG_PTR token_;
};
ULONG_PTR Pictures::token_ = 0;

TEST_F(Pictures, MainWindowPages) {
  ProductFrame frame(L"MainWnd.xml");
  ASSERT_TRUE(frame.Open());
  static_cast<SkinUI::CProgressUI*>(frame.Find(L"installPrg"))->SetValue(42);
  frame.Find(L"progressLb")->SetText(L"正在安装中:42%，请稍候...");
  frame.Find(L"installDirEdit")->SetText(L"C:\\Program Files (x86)\\Parlomind");
  std::vector<SkinPages::Picture> pages;
  for (int page = 0; page < 4; ++page) {
    SkinPages::ShowMainPage(frame, page);
    // The progress page is pumped longer so its animation has moved past its first frames.
    WindowsTest::PumpFor(page == 2 ? 400 : 50);  // a few frames of the animation
    frame.Repaint();
    pages.push_back(Take(frame, (L"page" + std::to_wstring(page)).c_str()));
    // Gradients, anti-aliased art and text: a blank or flat picture has few.
    EXPECT_GT(SkinPages::DistinctColours(pages.back()), 400u) << "page " << page;
  }
  // Every pair of pages must differ in their pixels.
  for (int a = 0; a < 4; ++a) {
    for (int b = a + 1; b < 4; ++b) EXPECT_NE(pages[a].pixels, pages[b].pixels) << "pages " << a << " and " << b;
  }
}

TEST_F(Pictures, Prompts) {
  // The two message boxes with texts the main window gives them.
  struct Case {
    const wchar_t* skin;
    const wchar_t* text;
    const wchar_t* caption;
  } cases[] = {
      {L"MessageBox1Wnd.xml", L"安装程序检测到Parlomind\r\n正在运行，请退出程序后再安装", L"温馨提示"},
      {L"MessageBox2Wnd.xml", L"当前网络环境较差，请在网络通畅时进行安装", L"温馨提示"},
      {L"InstalledPathTipWnd.xml", nullptr, nullptr},
      {L"NetworkTipWnd.xml", nullptr, nullptr},
      {L"ExitTipWnd.xml", nullptr, nullptr},
  };
  for (const Case& c : cases) {
    ProductFrame prompt(c.skin);
    ASSERT_TRUE(prompt.Open()) << c.skin;
    if (c.text) {
      prompt.Find(L"textLbl")->SetText(c.text);
      prompt.Find(L"captionLbl")->SetText(c.caption);
      prompt.Repaint();
    }
    // The file name up to its first '.', for example "ExitTipWnd" for ExitTipWnd.xml.
    const std::wstring name(c.skin, static_cast<size_t>(std::wcschr(c.skin, L'.') - c.skin));
    // The prompts are smaller than the main window, so the bar here is 60 colours.
    EXPECT_GT(SkinPages::DistinctColours(Take(prompt, name.c_str())), 60u) << c.skin;
  }
}

}  // namespace
