// The skinned frame attaches its shadow from the Window element's attributes:
// "showshadow" decides whether there is one, the "shadow..." attributes how it
// looks; values the setters refuse leave their defaults.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "skinui/core/ui_manager.h"
#include "tests/skinui/render/render_fixture.h"
#include "tests/skinui/shadow/shadow_fixture.h"
#include "tests/skinui/window/window_fixture.h"

namespace ShadowTest {
namespace {

// The frame opens at kLeft, kTop, and kWidth, kHeight must match the size="200,120" that SkinText
// writes, because every expected picture size and origin below is worked out from them.
constexpr int kWidth = 200, kHeight = 120, kLeft = 150, kTop = 140;

// Builds a Window skin with roundcorner 8,8 and puts the case's attributes into its tag, returning
// the text as the bytes the scratch folder writes.
std::vector<unsigned char> SkinText(const std::string& windowAttributes) {
  const std::string text = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Window size=\"200,120\" roundcorner=\"8,8\" " +
                           windowAttributes + ">\n  <VerticalLayout bkcolor=\"#FFE0E8F0\" />\n</Window>\n";
  return std::vector<unsigned char>(text.begin(), text.end());
}

// Scales each channel of a COLORREF by alpha / 255 with integer division, as a premultiplied pixel
// stores it. For 0x003B76 at alpha 20: red 118 x 20 / 255 = 9, green 59 x 20 / 255 = 4, blue 0,
// giving 0x14090400.
uint32_t Premultiplied(COLORREF color, uint32_t alpha) {
  return (alpha << 24) | (GetRValue(color) * alpha / 255) << 16 | (GetGValue(color) * alpha / 255) << 8 |
         (GetBValue(color) * alpha / 255);
}

TEST(ShadowFrame, TheWindowElementsAttributesMakeTheShadow) {
  InitializeShadows();
  RenderTest::ScratchFolder folder;
  folder.Write(L"shadow.png", RenderTest::MakePng(24, 24, std::vector<DWORD>(24 * 24, 0x80102030)));
  SkinUI::CUIManager::SetInstance(::GetModuleHandleW(nullptr));
  SkinUI::CUIManager::SetResourcePath(folder.Path().c_str());
  SkinUI::CUIManager::SetResourceArchive(L"", false);

  struct Case {
    const char* name;
    std::string attributes;
    bool hasShadow;
    int grow;        // picture size less the window's, each way
    POINT shift;     // picture origin less the window's
    COLORREF color;  // of the darkest pixel
    int darkness;    // its alpha is at most this
  };
  const std::string installer =
      "shadowsize=\"6\" shadowsharpness=\"10\" shadowdarkness=\"20\" shadowposition=\"1,1\" shadowcolor=\"#26003B76\"";
  // Size 6 grows the picture 6 px each way, and position 1,1 moves its origin by -6 + 1 = -5. The
  // refused case expects what the untouched defaults give: no growth, origin moved 5,5, black,
  // alpha at most 150. The image case grows by its 8 px corner and ignores the position. Its
  // colour 0x302010 is the COLORREF of the image's 0x80102030 pixel.
  const Case cases[] = {
      {"the installer's attributes", "showshadow=\"true\" " + installer, true, 6, {-5, -5}, 0x003B76, 20},
      {"showshadow in capitals", "showshadow=\"TRUE\" " + installer, true, 6, {-5, -5}, 0x003B76, 20},
      {"the light prompt shadow", "showshadow=\"true\" shadowsize=\"6\" shadowsharpness=\"10\" shadowdarkness=\"10\" "
                                  "shadowposition=\"1,1\" shadowcolor=\"#FFEDF0F4\"",
       true, 6, {-5, -5}, 0xEDF0F4, 10},
      {"no showshadow", installer, false, 0, {}, 0, 0},
      {"showshadow not true", "showshadow=\"yes\" " + installer, false, 0, {}, 0, 0},
      {"refused and malformed values keep the defaults",
       "showshadow=\"true\" shadowsize=\"abc\" shadowsharpness=\"-3\" shadowdarkness=\"300\" shadowposition=\"99,1\"",
       true, 0, {5, 5}, 0, 150},
      {"an image shadow", "showshadow=\"true\" shadowimage=\"shadow.png\" shadowcorner=\"8,8,8,8\" "
                          "shadowholeoffset=\"2,2,2,2\" " + installer,
       true, 8, {-8, -8}, 0x302010, 0x80},
  };
  int index = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case writes a file of its own, so no frame opens a skin written for another case.
    const std::wstring file = L"shadow" + std::to_wstring(index++) + L".xml";
    folder.Write(file, SkinText(c.attributes));
    WindowsTest::TestFrame frame(file.c_str());
    ASSERT_TRUE(frame.Open(kLeft, kTop, nullptr, WS_POPUP));
    const HWND window = frame.Shadow().ShadowWindow();
    if (!c.hasShadow) {
      EXPECT_EQ(nullptr, window);
      continue;
    }
    ASSERT_NE(nullptr, window);
    EXPECT_TRUE(Visible(window));
    SkinUI::ShadowImage picture;
    ASSERT_TRUE(frame.Shadow().Render(frame.GetHWND(), &picture));
    EXPECT_EQ(kWidth + 2 * c.grow, picture.width);
    EXPECT_EQ(kHeight + 2 * c.grow, picture.height);
    EXPECT_EQ(kLeft + c.shift.x, picture.origin.x);
    EXPECT_EQ(kTop + c.shift.y, picture.origin.y);
    // Alpha is the top byte, so the largest value is a pixel with the highest alpha.
    const uint32_t darkest = *std::max_element(picture.pixels.begin(), picture.pixels.end());
    const uint32_t alpha = darkest >> 24;
    EXPECT_GT(alpha, 0u);
    EXPECT_LE(alpha, static_cast<uint32_t>(c.darkness));
    EXPECT_EQ(Premultiplied(c.color, alpha), darkest) << std::hex << darkest;
    frame.Close();
    // The pump lets the frame's closing finish before the check that the shadow window went with
    // it.
    WindowsTest::PumpUntil([&] { return !::IsWindow(frame.GetHWND()); });
    EXPECT_FALSE(::IsWindow(window)) << "gone with its frame";
  }
}

}  // namespace
}  // namespace ShadowTest
