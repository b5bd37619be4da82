/*
 * Points the UI manager's resource path at a scratch folder for each test's life and clears it on
 * teardown. The Write helpers turn pixel buffers or UTF-8 bytes into files in that folder. Paint
 * attaches a control to the fixture's windowless manager, places it and paints it across the whole
 * canvas.
 */
#include "controls_fixture.h"

#include <vector>

namespace ControlsTest {

SkinFolderTest::SkinFolderTest() {
  SkinUI::CUIManager::SetResourceArchive(L"", false);
  SkinUI::CUIManager::SetResourcePath(folder_.Path().c_str());
}

SkinFolderTest::~SkinFolderTest() { SkinUI::CUIManager::SetResourcePath(L""); }

void SkinFolderTest::WriteSolid(const wchar_t* name, int width, int height, DWORD argb) {
  folder_.Write(name, RenderTest::MakePng(width, height, std::vector<DWORD>(width * height, argb)));
}

void SkinFolderTest::WriteStrip(const wchar_t* name, int stripeWidth, int height, const std::vector<DWORD>& colors) {
  // The width is one stripe per colour. Each pixel takes the colour of the stripe its column falls
  // in. For example, with stripeWidth 3 and two colours, columns 0 to 2 get the first colour and
  // columns 3 to 5 the second.
  const int width = stripeWidth * static_cast<int>(colors.size());
  std::vector<DWORD> pixels(width * height);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) pixels[y * width + x] = colors[x / stripeWidth];
  }
  folder_.Write(name, RenderTest::MakePng(width, height, pixels));
}

void SkinFolderTest::WriteText(const wchar_t* name, const std::string& utf8) {
  folder_.Write(name, std::vector<unsigned char>(utf8.begin(), utf8.end()));
}

void SkinFolderTest::Paint(SkinUI::CControlUI& control, RenderTest::Canvas& canvas, const RECT& rc) {
  // Attaches only when the control is on another manager or none, so painting the same control
  // again does not attach it again.
  if (control.GetManager() != &manager_) control.SetManager(&manager_, nullptr, false);
  control.SetPos(rc, false);
  control.DoPaint(canvas.DC(), SkinUI::CUIRect(0, 0, canvas.Width(), canvas.Height()), nullptr);
}

}  // namespace ControlsTest
