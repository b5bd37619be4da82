// Skins with extreme numbers (INT_MAX, INT_MIN, 1e300, -1e300) in every
// attribute that feeds geometry, built from text, laid out and painted. The
// toolkit in this program traps on signed overflow and on out-of-range
// float-to-int conversions, so a case that reaches one dies with an illegal
// instruction: the last "[ RUN ]" line names it.
#include <gtest/gtest.h>

#include <windows.h>

#include <climits>
#include <cmath>
#include <cstdio>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "skinui/core/control.h"
#include "skinui/core/layouts.h"
#include "skinui/base/saturating.h"
#include "skinui/controls/skin_builder.h"
#include "skinui/core/ui_manager.h"
#include "tests/skinui/render/render_fixture.h"

using namespace SkinUI;

namespace {

// A trap ends the program at once, saying so, instead of waiting in the
// system's crash dialog until the test times out.
LONG WINAPI ReportTrap(EXCEPTION_POINTERS* info) {
  std::fprintf(stderr, "\ntrapped: exception 0x%08lx at %p\n", info->ExceptionRecord->ExceptionCode,
               info->ExceptionRecord->ExceptionAddress);
  std::fflush(stderr);
  TerminateProcess(GetCurrentProcess(), 3);
  return EXCEPTION_EXECUTE_HANDLER;
}

const bool kTrapsReported = (SetUnhandledExceptionFilter(ReportTrap), true);

struct Number {
  const char* name;
  const wchar_t* text;
};

const Number kNumbers[] = {
    {"IntMax", L"2147483647"},
    {"IntMin", L"-2147483648"},
    {"Huge", L"1e300"},
    {"NegativeHuge", L"-1e300"},
};

// "$" in the texts stands for the number. The container's attributes and
// its children; the container is one of kContainers.
struct Body {
  const char* name;
  const wchar_t* containerAttributes;
  const wchar_t* children;
};

const Body kBodies[] = {
    {"Sizes", L"childpadding=\"$\"",
     L"<Control width=\"$\" height=\"$\" maxwidth=\"$\" maxheight=\"$\" bkcolor=\"#FF2040F0\"/>"
     L"<Control minwidth=\"$\" minheight=\"$\" bkcolor=\"#802040F0\"/>"
     L"<Control bkcolor=\"#FF00FF00\"/><Control width=\"5\" height=\"5\"/>"},
    {"Padding", L"childpadding=\"$\"",
     L"<Control padding=\"$,$,$,$\" bkcolor=\"#FF2040F0\"/>"
     L"<Control padding=\"3,3,$,$\" maxwidth=\"$\" maxheight=\"$\" bkcolor=\"#FF00FF00\"/>"
     L"<Control padding=\"-7,-7,$,$\" width=\"$\" height=\"$\"/><Control/>"},
    {"Inset", L"inset=\"$,$,$,$\"",
     L"<Control bkcolor=\"#FF2040F0\"/><Control width=\"5\" height=\"5\" maxwidth=\"$\" maxheight=\"$\"/>"},
    {"InsetMixed", L"inset=\"-7,-7,$,$\" childalign=\"center\" childvalign=\"vcenter\"",
     L"<Control bkcolor=\"#FF2040F0\" maxwidth=\"$\" maxheight=\"$\"/><Control width=\"$\" height=\"$\"/>"},
    {"AlignedFar", L"childalign=\"right\" childvalign=\"bottom\" inset=\"$,$,-7,-7\"",
     L"<Control width=\"$\" height=\"$\" maxwidth=\"$\" maxheight=\"$\" bkcolor=\"#FF2040F0\"/>"},
    {"Pos", L"",
     L"<Control float=\"true\" pos=\"-7,-7,$,$\" bkcolor=\"#FF2040F0\"/>"
     L"<Control float=\"true\" pos=\"7,7,$,$\" bkcolor=\"#802040F0\"/>"
     L"<Control float=\"true\" pos=\"$,$,-7,-7\"/>"
     L"<Control pos=\"-7,-7,$,$\" maxwidth=\"$\" maxheight=\"$\" bkcolor=\"#FF00FF00\"/>"
     L"<Control pos=\"7,7,$,$\"/>"},
    {"FloatPercents", L"",
     L"<Control float=\"$,$,$,$\" pos=\"1,1,5,5\" bkcolor=\"#FF2040F0\"/>"
     L"<Control float=\"0.5,$,0.5,$\" pos=\"-7,-7,$,$\" bkcolor=\"#802040F0\"/>"
     L"<Control float=\"$,0.5,$,0.5\" pos=\"7,7,$,$\"/>"},
    {"Cover", L"",
     L"<Control cover=\"true\" float=\"$,$,$,$\" pos=\"-7,-7,$,$\" bkcolor=\"#FF2040F0\"/><Control/>"},
    {"CoverSized", L"width=\"$\" height=\"$\" maxwidth=\"$\" maxheight=\"$\"",
     L"<Control cover=\"true\" width=\"$\" height=\"$\" minwidth=\"$\" minheight=\"$\" bkcolor=\"#FF2040F0\"/>"},
    {"ImageDest", L"",
     L"<Control bkimage=\"file='a.png' dest='$,$,$,$'\"/>"
     L"<Control bkimage=\"file='a.png' dest='-7,-7,$,$'\"/>"
     L"<Control bkimage=\"file='a.png' dest='7,7,$,$' fade='128'\"/>"},
    {"ImageCorners", L"",
     L"<Control bkimage=\"file='a.png' corner='$,$,$,$'\"/>"
     L"<Control bkimage=\"file='a.png' corner='-7,-7,$,$' fade='128'\"/>"
     L"<Control bkimage=\"file='a.png' scale9='$,2,$,2' hole='true'\"/>"
     L"<Control bkimage=\"file='a.png' corner='2,2,2,2' xtiled='true' ytiled='true' dest='1,1,$,$'\"/>"},
    {"ImageSource", L"",
     L"<Control bkimage=\"file='a.png' source='$,$,$,$'\"/>"
     L"<Control bkimage=\"file='a.png' source='-7,-7,$,$' corner='2,2,2,2' xtiled='true'\"/>"
     L"<Control bkimage=\"file='a.png' source='1,1,$,$' ytiled='true' fade='128'\"/>"},
    {"Gradients", L"bkcolor=\"#FF102030\" bkcolor2=\"#FF405060\" bkcolor3=\"#FF708090\"",
     L"<Control height=\"$\" width=\"$\" maxheight=\"$\" maxwidth=\"$\" bkcolor=\"#FF102030\" "
     L"bkcolor2=\"#FF405060\" bkcolor3=\"#FF708090\"/>"
     L"<Control float=\"true\" pos=\"5,5,$,$\" bkcolor=\"#FF102030\" bkcolor2=\"#80405060\"/>"},
    {"Nested", L"childpadding=\"$\"",
     L"<VerticalLayout height=\"$\" maxheight=\"$\" childpadding=\"$\" inset=\"$,3,$,3\">"
     L"<HorizontalLayout width=\"$\" maxwidth=\"$\" childpadding=\"$\" padding=\"$,$,$,$\">"
     L"<Control bkcolor=\"#FF2040F0\"/><Control width=\"$\" height=\"$\"/></HorizontalLayout>"
     L"<Control minheight=\"$\"/></VerticalLayout><TabLayout inset=\"3,$,3,$\"><Control padding=\"$,$,$,$\"/>"
     L"</TabLayout>"},
    {"Separator", L"sepheight=\"$\" sepwidth=\"$\" minwidth=\"3\" minheight=\"3\" maxwidth=\"$\" maxheight=\"$\"",
     L"<Control bkcolor=\"#FF2040F0\"/>"},
};

const wchar_t* const kContainers[] = {L"Container", L"VerticalLayout", L"HorizontalLayout", L"TabLayout"};

std::wstring Substitute(const wchar_t* text, const wchar_t* number) {
  std::wstring out;
  for (const wchar_t* p = text; *p; ++p) {
    if (*p == L'$') {
      out += number;
    } else {
      out += *p;
    }
  }
  return out;
}

// The container under test sits inside a layout with an inset, so that its
// own edges are not at 0 and sums with them can reach past the ends.
std::wstring Skin(const Body& body, const wchar_t* container, const wchar_t* number) {
  std::wstring skin = L"<Window><HorizontalLayout inset=\"5,5,5,5\" bkcolor=\"#FFFFFFFF\"><";
  skin += container;
  skin += L" ";
  skin += Substitute(body.containerAttributes, number);
  skin += L">";
  skin += Substitute(body.children, number);
  skin += L"</";
  skin += container;
  skin += L"></HorizontalLayout></Window>";
  return skin;
}

void SendEvent(CControlUI& control, int kind, POINT at) {
  ControlEvent event;
  event.kind = kind;
  event.sender = &control;
  event.mouse = at;
  control.Event(event);
}

// Every control of the tree, depth first, covers included.
void Collect(CControlUI* control, std::vector<CControlUI*>& out) {
  if (!control) return;
  out.push_back(control);
  Collect(control->GetCover(), out);
  auto* container = static_cast<IContainerUI*>(control->GetInterface(L"IContainer"));
  for (int i = 0; container && i < container->GetCount(); ++i) Collect(container->GetItemAt(i), out);
}

class HostileNumbers : public ::testing::TestWithParam<std::tuple<Body, const wchar_t*, Number>> {
 protected:
  HostileNumbers() {
    CUIManager::SetResourceArchive(L"", false);
    CUIManager::SetResourcePath(folder_.Path().c_str());
    folder_.Write(L"a.png", RenderTest::MakePng(6, 6, std::vector<DWORD>(36, 0xFFC02040)));
  }
  ~HostileNumbers() override { CUIManager::SetResourcePath(L""); }

  RenderTest::ScratchFolder folder_;
  CUIManager manager_;
};

TEST_P(HostileNumbers, BuildLayOutAndPaint) {
  const auto& [body, container, number] = GetParam();
  const std::wstring skin = Skin(body, container, number.text);
  CSkinBuilder builder;
  std::unique_ptr<CControlUI> root(builder.Create(skin.c_str(), nullptr, nullptr, &manager_));
  ASSERT_NE(nullptr, root) << builder.GetLastErrorMessage();
  root->SetManager(&manager_, nullptr, false);

  RenderTest::Canvas canvas(120, 80, 0xFF000000);
  ASSERT_TRUE(canvas.Valid());
  std::vector<CControlUI*> controls;
  Collect(root.get(), controls);
  // Unknown element names are dropped without a word: every element of the
  // skin must have become a control, or the case tests less than it says.
  const std::wstring children = Substitute(body.children, number.text);
  size_t elements = 2;  // the outer layout and the container
  for (size_t i = 0; i + 1 < children.size(); ++i) elements += children[i] == L'<' && children[i + 1] != L'/';
  ASSERT_EQ(elements, controls.size());
  // Twice, and floating controls again from their relative place, as the
  // paint manager re-places them.
  for (int pass = 0; pass < 2; ++pass) {
    root->SetPos(CUIRect(0, 0, canvas.Width(), canvas.Height()), false);
    for (CControlUI* control : controls) {
      if (control->IsFloat()) control->SetPos(control->GetRelativePos(), false);
    }
    EXPECT_TRUE(root->DoPaint(canvas.DC(), CUIRect(0, 0, canvas.Width(), canvas.Height()), nullptr));
  }
  // A separator drag across the container, where there is one.
  CControlUI* target = controls.size() > 1 ? controls[1] : root.get();
  const CUIRect& pos = target->GetPos();
  const POINT inside = {pos.left + (pos.right > pos.left ? 1 : 0), pos.top + (pos.bottom > pos.top ? 1 : 0)};
  SendEvent(*target, kEventSetCursor, inside);
  SendEvent(*target, kEventButtonDown, inside);
  SendEvent(*target, kEventMouseMove, POINT{inside.x + 30, inside.y + 30});
  SendEvent(*target, kEventMouseMove, POINT{inside.x - 30, inside.y - 30});
  SendEvent(*target, kEventButtonUp, inside);
  root->SetPos(CUIRect(0, 0, canvas.Width(), canvas.Height()), false);
  EXPECT_TRUE(root->DoPaint(canvas.DC(), CUIRect(0, 0, canvas.Width(), canvas.Height()), nullptr));
  // The white frame round the container is the outer layout's own paint.
  EXPECT_EQ(0xFFFFFFu, canvas.At(1, 1) & 0xFFFFFF);
}

std::string CaseName(const ::testing::TestParamInfo<HostileNumbers::ParamType>& info) {
  const auto& [body, container, number] = info.param;
  std::string name = body.name;
  name += '_';
  for (const wchar_t* p = container; *p; ++p) name += static_cast<char>(*p);
  name += '_';
  name += number.name;
  return name;
}

// Where the plain result fits, it is the result; past the ends, the end.
TEST(Saturating, HoldsAtTheEnds) {
  struct IntCase {
    const char* what;
    int got;
    int want;
  };
  const IntCase cases[] = {
      {"sum in range", SatAdd(-7, 3, 2), -2},
      {"sum past the top", SatAdd(INT_MAX, 1), INT_MAX},
      {"sum past the bottom", SatAdd(INT_MIN, -1), INT_MIN},
      {"terms summed exactly before the clamp", SatAdd(INT_MAX, 5, -5), INT_MAX},
      {"difference in range", SatSub(10, 3, 4), 3},
      {"negated INT_MIN", SatSub(0, INT_MIN), INT_MAX},
      {"difference past the bottom", SatSub(INT_MIN, 1), INT_MIN},
      {"product in range", SatMul(-6, 7), -42},
      {"product past the top", SatMul(INT_MIN, -1), INT_MAX},
      {"product past the bottom", SatMul(INT_MAX, -2), INT_MIN},
      {"double truncated toward zero", SatFromDouble(-2.9), -2},
      {"double just below the top", SatFromDouble(2147483647.9), INT_MAX},
      {"huge double", SatFromDouble(1e300), INT_MAX},
      {"huge negative double", SatFromDouble(-1e300), INT_MIN},
      {"infinity", SatFromDouble(HUGE_VAL), INT_MAX},
      {"NaN", SatFromDouble(std::nan("")), 0},
  };
  for (const IntCase& c : cases) EXPECT_EQ(c.want, c.got) << c.what;
}

// What extreme attribute values leave in the control: the sizes they meant,
// held at INT_MAX, rather than a wrapped value that the setters refuse.
TEST(HostileAttributes, SizesHoldAtTheEnd) {
  struct SizeCase {
    const wchar_t* attributes;
    int width;
    int height;
  };
  const SizeCase cases[] = {
      {L"pos=\"-5,-5,2147483647,2147483647\"", INT_MAX, INT_MAX},
      {L"pos=\"2147483647,2147483647,-2147483648,-2147483648\"", 0, 0},
      {L"pos=\"1,2,11,22\"", 10, 20},
  };
  for (const SizeCase& c : cases) {
    CControlUI control;
    control.ApplyAttributeList(c.attributes);
    EXPECT_EQ(c.width, control.GetFixedWidth()) << c.attributes;
    EXPECT_EQ(c.height, control.GetFixedHeight()) << c.attributes;
  }
}

INSTANTIATE_TEST_SUITE_P(Skins, HostileNumbers,
                         ::testing::Combine(::testing::ValuesIn(kBodies), ::testing::ValuesIn(kContainers),
                                            ::testing::ValuesIn(kNumbers)),
                         CaseName);

}  // namespace
