// Paint speed of the toolkit on a window-sized tree (run by scripts/bench-ui).
//
// A 600 x 400 tree of about 60 controls: a nine-grid panel as background,
// rows of icons with alpha, labels and nine-grid buttons, and a floating
// 150 x 150 animation whose 30 frames are swapped by hand. The images are
// made at run time as PNG files and read through the toolkit's image cache.
//
// Prints the full layout time, the full repaint of 600 x 400 next to the same
// area painted by plain GDI calls (the same bitmaps through AlphaBlend, the
// same texts through DrawTextW, no toolkit), the repaint of one animation
// frame, and the GDI object count before and after 10,000 frames; once at
// 96 DPI and once with the tree at 192 DPI (1200 x 800, every skin length
// scaled by the toolkit; the reference paints the same pieces where the
// toolkit placed them).
//
// Usage: bench_ui [frames]
#include <windows.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#define STB_IMAGE_WRITE_IMPLEMENTATION
#define STBI_WRITE_NO_STDIO
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wsign-compare"
#pragma GCC diagnostic ignored "-Wunused-function"
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#include <stb_image_write.h>
#pragma GCC diagnostic pop

#include "tests/support/object_counts.h"
#include "tests/support/process.h"
#include "skinui/base/dpi_scale.h"
#include "skinui/core/container.h"
#include "skinui/core/control.h"
#include "skinui/core/layouts.h"
#include "skinui/render/renderer.h"
#include "skinui/core/ui_manager.h"
#include "utils/gdi.h"

namespace {

using SkinUI::CControlUI;
using SkinUI::CHorizontalLayoutUI;
using SkinUI::CRenderer;
using SkinUI::CUIManager;
using SkinUI::CUIString;
using SkinUI::CVerticalLayoutUI;

constexpr int kWidth = 600;
constexpr int kHeight = 400;
constexpr int kFrames = 30;
constexpr int kAnimationSize = 150;
constexpr RECT kAnimationRect = {420, 200, 420 + kAnimationSize, 200 + kAnimationSize};
constexpr DWORD kTextColor = 0xFF333333;
constexpr UINT kTextStyle = DT_SINGLELINE | DT_VCENTER | DT_LEFT | DT_END_ELLIPSIS;

// ---- images made at run time ------------------------------------------------

void WritePng(const std::wstring& path, int width, int height, const std::vector<unsigned char>& rgba) {
  std::string png;
  stbi_write_png_to_func(
      [](void* context, void* data, int size) {
        static_cast<std::string*>(context)->append(static_cast<const char*>(data), static_cast<size_t>(size));
      },
      &png, width, height, 4, rgba.data(), width * 4);
  TestSupport::WriteFileBytes(path, png);
}

// A picture with soft round edges: alpha falls off towards the border.
std::vector<unsigned char> Blob(int width, int height, int seed, double edge) {
  std::vector<unsigned char> rgba;
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      const double dx = std::min(x, width - 1 - x), dy = std::min(y, height - 1 - y);
      const double alpha = std::min(1.0, std::min(dx, dy) / edge);
      rgba.push_back(static_cast<unsigned char>((x * 255 / width + seed * 37) & 0xFF));
      rgba.push_back(static_cast<unsigned char>((y * 255 / height + seed * 11) & 0xFF));
      rgba.push_back(static_cast<unsigned char>(160 + (seed * 13) % 90));
      rgba.push_back(static_cast<unsigned char>(alpha * 255));
    }
  }
  return rgba;
}

// One frame of a turning spinner: a ring of dots, the bright one moving.
std::vector<unsigned char> SpinnerFrame(int frame) {
  std::vector<unsigned char> rgba(kAnimationSize * kAnimationSize * 4, 0);
  const double c = kAnimationSize / 2.0;
  for (int dot = 0; dot < 12; ++dot) {
    const double angle = (dot + frame * 12.0 / kFrames) * 2 * 3.14159265358979 / 12;
    const double px = c + std::cos(angle) * 55, py = c + std::sin(angle) * 55;
    const int shade = 255 - dot * 18;
    for (int y = 0; y < kAnimationSize; ++y) {
      for (int x = 0; x < kAnimationSize; ++x) {
        const double d = std::hypot(x - px, y - py);
        if (d > 12) continue;
        unsigned char* p = &rgba[(y * kAnimationSize + x) * 4];
        const int a = static_cast<int>(std::min(1.0, 12 - d) * shade);
        if (a <= p[3]) continue;
        p[0] = 30, p[1] = 111, p[2] = 217, p[3] = static_cast<unsigned char>(a);
      }
    }
  }
  return rgba;
}

std::wstring FrameName(int frame) {
  wchar_t name[32] = {};
  swprintf(name, 32, L"frame%02d.png", frame);
  return name;
}

// The images in a folder of their own below the temporary folder, removed
// with them.
class ImageFolder {
 public:
  ImageFolder() : path_(folder_.Path() + L"\\") {
    Write(L"panel.png", 64, 64, Blob(64, 64, 1, 10));
    Write(L"button.png", 80, 28, Blob(80, 28, 2, 4));
    for (int i = 0; i < 4; ++i) Write(L"icon" + std::to_wstring(i) + L".png", 24, 24, Blob(24, 24, 3 + i, 6));
    for (int i = 0; i < kFrames; ++i) Write(FrameName(i), kAnimationSize, kAnimationSize, SpinnerFrame(i));
  }
  const std::wstring& Path() const { return path_; }  // with a final backslash

 private:
  void Write(const std::wstring& name, int width, int height, const std::vector<unsigned char>& rgba) {
    WritePng(path_ + name, width, height, rgba);
  }
  TestSupport::TempDir folder_;
  std::wstring path_;
};

// ---- the tree ------------------------------------------------------------------

// A control with a text: the label and (with a nine-grid background) the
// button of this benchmark.
class TextControl : public CControlUI {
 public:
  void PaintText(HDC dc) override {
    CUIString text = GetText();
    RECT rc = GetPos();
    rc.left += 4;
    CRenderer::DrawPlainText(dc, GetManager(), rc, text, kTextColor, -1, kTextStyle);
  }
};

// What the plain GDI reference paints, found from the laid-out tree.
struct Piece {
  RECT rc = {};
  const SkinUI::ImageEntry* image = nullptr;
  RECT corners = {};
  std::wstring text;
};

struct Tree {
  CVerticalLayoutUI* root = nullptr;
  CControlUI* animation = nullptr;
  int controls = 0;
  std::vector<std::pair<CControlUI*, std::wstring>> images;  // background image of each control that has one

  void SetImage(CControlUI* control, const std::wstring& description) {
    control->SetBkImage(description.c_str());
    for (auto& known : images) {
      if (known.first == control) {
        known.second = description;
        return;
      }
    }
    images.emplace_back(control, description);
  }
};

template <class T>
T* Make(Tree& tree) {
  ++tree.controls;
  return new T();
}

Tree BuildTree(CUIManager& manager) {
  Tree tree;
  tree.root = Make<CVerticalLayoutUI>(tree);
  tree.root->SetBkColor(0xFFF4F7FB);
  tree.SetImage(tree.root, L"file='panel.png' corner='12,12,12,12'");
  tree.root->SetInset({16, 10, 16, 10});
  tree.root->SetChildPadding(4);

  auto* title = Make<TextControl>(tree);
  title->SetText(L"Parlomind setup: choose what to install");
  title->SetFixedHeight(30);
  tree.root->Add(title);

  for (int row = 0; row < 10; ++row) {
    auto* line = Make<CHorizontalLayoutUI>(tree);
    line->SetFixedHeight(24);
    line->SetChildPadding(8);
    tree.root->Add(line);
    auto* icon = Make<CControlUI>(tree);
    icon->SetFixedWidth(24);
    tree.SetImage(icon, L"file='icon" + std::to_wstring(row % 4) + L".png'");
    line->Add(icon);
    auto* label = Make<TextControl>(tree);
    label->SetText((L"Component " + std::to_wstring(row + 1) + L" & its files").c_str());
    label->SetFixedWidth(200);
    line->Add(label);
    auto* button = Make<TextControl>(tree);
    tree.SetImage(button, L"file='button.png' corner='6,6,6,6'");
    button->SetText(L"Options");
    button->SetFixedWidth(90);
    line->Add(button);
    auto* note = Make<TextControl>(tree);
    note->SetText(L"12.5 MB");
    line->Add(note);
  }

  auto* footer = Make<CHorizontalLayoutUI>(tree);
  footer->SetChildPadding(10);
  tree.root->Add(footer);
  auto* space = Make<TextControl>(tree);
  space->SetText(L"Free space: 41.2 GB");
  footer->Add(space);
  for (const wchar_t* text : {L"Back", L"Install", L"Cancel"}) {
    auto* button = Make<TextControl>(tree);
    tree.SetImage(button, L"file='button.png' corner='6,6,6,6'");
    button->SetText(text);
    button->SetFixedWidth(90);
    button->SetFixedHeight(30);
    footer->Add(button);
  }

  tree.animation = Make<CControlUI>(tree);
  tree.animation->SetFloat(true);
  tree.animation->SetFixedXY({kAnimationRect.left, kAnimationRect.top});
  tree.animation->SetFixedWidth(kAnimationSize);
  tree.animation->SetFixedHeight(kAnimationSize);
  tree.root->Add(tree.animation);
  manager.AttachRoot(tree.root);
  tree.SetImage(tree.animation, FrameName(0));
  return tree;
}

// The laid-out tree as a flat list, in paint order, for the reference.
void Collect(CUIManager& manager, const Tree& tree, CControlUI* control, std::vector<Piece>& pieces) {
  Piece piece;
  piece.rc = control->GetPos();
  std::wstring description;
  for (const auto& known : tree.images) {
    if (known.first == control) description = known.second;
  }
  if (!description.empty()) {
    SkinUI::ImageDrawInfo info;
    info.drawString = description.c_str();
    CRenderer::DrawImageSpec(nullptr, &manager, piece.rc, piece.rc, info);
    piece.image = info.image;
    piece.corners = info.corners;
    if (!info.dest.IsNull()) {
      piece.rc = {piece.rc.left + info.dest.left, piece.rc.top + info.dest.top, piece.rc.left + info.dest.right,
                  piece.rc.top + info.dest.bottom};
    }
  }
  if (dynamic_cast<TextControl*>(control)) piece.text = control->GetText().GetData();
  pieces.push_back(piece);
  if (auto* container = dynamic_cast<SkinUI::CContainerUI*>(control)) {
    for (int i = 0; i < container->GetCount(); ++i) Collect(manager, tree, container->GetItemAt(i), pieces);
  }
}

// ---- the plain GDI reference ------------------------------------------------------

void Blend(HDC dc, HDC source, int x, int y, int w, int h, int sx, int sy, int sw, int sh) {
  if (w <= 0 || h <= 0 || sw <= 0 || sh <= 0) return;
  const BLENDFUNCTION blend = {AC_SRC_OVER, 0, 255, AC_SRC_ALPHA};
  AlphaBlend(dc, x, y, w, h, source, sx, sy, sw, sh, blend);
}

void PaintReference(HDC dc, HDC imageDC, HFONT font, const std::vector<Piece>& pieces, const RECT& all) {
  Utils::UniqueBrush background(CreateSolidBrush(RGB(0xF4, 0xF7, 0xFB)));
  FillRect(dc, &all, background.Get());
  Utils::ScopedSelect selectedFont(dc, font);
  SetBkMode(dc, TRANSPARENT);
  SetTextColor(dc, RGB(0x33, 0x33, 0x33));
  for (const Piece& piece : pieces) {
    if (piece.image) {
      Utils::ScopedSelect selected(imageDC, piece.image->bitmap.Get());
      const RECT& r = piece.rc;
      const int w = piece.image->width, h = piece.image->height;
      const int l = piece.corners.left, t = piece.corners.top, rr = piece.corners.right, b = piece.corners.bottom;
      if (l == 0 && t == 0 && rr == 0 && b == 0) {
        Blend(dc, imageDC, r.left, r.top, r.right - r.left, r.bottom - r.top, 0, 0, w, h);
      } else {
        const int rw = r.right - r.left, rh = r.bottom - r.top;
        Blend(dc, imageDC, r.left + l, r.top + t, rw - l - rr, rh - t - b, l, t, w - l - rr, h - t - b);
        Blend(dc, imageDC, r.left, r.top, l, t, 0, 0, l, t);
        Blend(dc, imageDC, r.left + l, r.top, rw - l - rr, t, l, 0, w - l - rr, t);
        Blend(dc, imageDC, r.right - rr, r.top, rr, t, w - rr, 0, rr, t);
        Blend(dc, imageDC, r.left, r.top + t, l, rh - t - b, 0, t, l, h - t - b);
        Blend(dc, imageDC, r.right - rr, r.top + t, rr, rh - t - b, w - rr, t, rr, h - t - b);
        Blend(dc, imageDC, r.left, r.bottom - b, l, b, 0, h - b, l, b);
        Blend(dc, imageDC, r.left + l, r.bottom - b, rw - l - rr, b, l, h - b, w - l - rr, b);
        Blend(dc, imageDC, r.right - rr, r.bottom - b, rr, b, w - rr, h - b, rr, b);
      }
    }
    if (!piece.text.empty()) {
      RECT rc = piece.rc;
      rc.left += 4;
      DrawTextW(dc, piece.text.c_str(), -1, &rc, kTextStyle | DT_NOPREFIX);
    }
  }
}

// ---- timing ------------------------------------------------------------------

double Now() {
  static LARGE_INTEGER frequency = [] {
    LARGE_INTEGER f;
    QueryPerformanceFrequency(&f);
    return f;
  }();
  LARGE_INTEGER counter;
  QueryPerformanceCounter(&counter);
  return static_cast<double>(counter.QuadPart) * 1000.0 / static_cast<double>(frequency.QuadPart);
}

template <class F>
double MillisecondsPerRun(int runs, F f) {
  f();  // warm: caches, fonts, the first decode
  const double start = Now();
  for (int i = 0; i < runs; ++i) f();
  GdiFlush();
  return (Now() - start) / runs;
}

}  // namespace

// One run of every measure with the tree at `dpi`; 2 when the GDI object
// count moved over the frames.
int RunAt(UINT dpi, int frames) {
  const int width = SkinUI::ScaleByDpi(kWidth, dpi);
  const int height = SkinUI::ScaleByDpi(kHeight, dpi);
  const RECT animationRect = {SkinUI::ScaleByDpi(kAnimationRect.left, dpi), SkinUI::ScaleByDpi(kAnimationRect.top, dpi),
                              SkinUI::ScaleByDpi(kAnimationRect.right, dpi),
                              SkinUI::ScaleByDpi(kAnimationRect.bottom, dpi)};
  HWND window = CreateWindowExW(0, L"STATIC", L"bench_ui", WS_POPUP, 0, 0, width, height, nullptr, nullptr,
                                nullptr, nullptr);
  if (!window) {
    std::fprintf(stderr, "no window\n");
    return 1;
  }
  int code = 0;
  {
    CUIManager manager;
    manager.Init(window);
    manager.SetDpi(dpi);
    Tree tree = BuildTree(manager);
    const RECT all = {0, 0, width, height};

    // Two sizes in turn, so that every run lays the whole tree out anew.
    bool narrow = false;
    const double layout = MillisecondsPerRun(200, [&] {
      narrow = !narrow;
      tree.root->SetPos({0, 0, narrow ? width - 1 : width, height}, false);
    });
    tree.root->SetPos(all, false);

    Utils::UniqueWindowDC windowDC(window);
    Utils::UniqueMemoryDC memDC(CreateCompatibleDC(windowDC.Get()));
    Utils::UniqueBitmap offscreen(CreateCompatibleBitmap(windowDC.Get(), width, height));
    Utils::ScopedSelect selected(memDC.Get(), offscreen.Get());

    const int repaints = 200;
    const double toolkit = MillisecondsPerRun(repaints, [&] { tree.root->DoPaint(memDC.Get(), all, nullptr); });

    std::vector<Piece> pieces;
    Collect(manager, tree, tree.root, pieces);
    Utils::UniqueMemoryDC imageDC(CreateCompatibleDC(windowDC.Get()));
    HFONT font = manager.GetFont(-1);
    const double reference =
        MillisecondsPerRun(repaints, [&] { PaintReference(memDC.Get(), imageDC.Get(), font, pieces, all); });

    int frame = 0;
    auto animate = [&] {
      frame = (frame + 1) % kFrames;
      tree.animation->SetBkImage(FrameName(frame).c_str());
      tree.root->DoPaint(memDC.Get(), animationRect, nullptr);
    };
    for (int i = 0; i < kFrames; ++i) animate();  // every frame decoded once
    const DWORD before = TestSupport::GdiObjects();
    const double animation = MillisecondsPerRun(frames, animate);
    const DWORD after = TestSupport::GdiObjects();
    // The two halves of a frame on their own.
    const double swap = MillisecondsPerRun(1000, [&] {
      frame = (frame + 1) % kFrames;
      tree.animation->SetBkImage(FrameName(frame).c_str());
    });
    const double paint = MillisecondsPerRun(1000, [&] { tree.root->DoPaint(memDC.Get(), animationRect, nullptr); });

    std::printf("at %u DPI\n", dpi);
    std::printf("tree: %d controls, %dx%d\n", tree.controls, width, height);
    std::printf("full layout: %.3f ms\n", layout);
    std::printf("full repaint %dx%d: %.3f ms (plain GDI reference %.3f ms, ratio %.2f, target <= 1.50)\n", width,
                height, toolkit, reference, toolkit / reference);
    std::printf("animation frame %dx%d: %.3f ms (target <= 0.50; image swap %.3f ms, repaint %.3f ms)\n",
                static_cast<int>(animationRect.right - animationRect.left),
                static_cast<int>(animationRect.bottom - animationRect.top), animation, swap, paint);
    std::printf("GDI objects: %lu before, %lu after %d frames (target: equal)\n", static_cast<unsigned long>(before),
                static_cast<unsigned long>(after), frames + 1);
    if (after != before) code = 2;
  }
  DestroyWindow(window);
  return code;
}

int wmain(int argc, wchar_t** argv) {
  const int frames = argc > 1 ? _wtoi(argv[1]) : 10000;
  ImageFolder images;
  CUIManager::SetInstance(GetModuleHandleW(nullptr));
  CUIManager::SetResourceArchive(L"", false);
  CUIManager::SetResourcePath(images.Path().c_str());

  int code = 0;
  for (const UINT dpi : {96u, 192u}) {
    const int result = RunAt(dpi, frames);
    if (result != 0) code = result;
  }
  return code;
}
