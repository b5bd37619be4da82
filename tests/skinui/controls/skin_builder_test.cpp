// The skin builder from small XML texts: declarations, window attributes,
// includes, covers, unknown and custom element names, the order of children
// and attributes.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "controls_fixture.h"
#include "skinui/core/container.h"
#include "skinui/controls/label.h"
#include "skinui/controls/option.h"
#include "skinui/render/render_types.h"
#include "skinui/base/ui_ptr_array.h"
#include "skinui/controls/skin_builder.h"
#include "skinui/core/ui_manager.h"
#include "tests/skinui/core/test_window.h"

namespace {

using namespace SkinUI;
using ControlsTest::SkinFolderTest;

// Records what it was asked for and makes containers for "Sparkle" and
// "Probe"; a Probe notes its child count when its name is set, and the init
// size of the window at its creation.
class Callback : public IDialogBuilderCallback {
 public:
  // With no manager the init size is never read, and initSizeAtCreation stays at -1,-1.
  explicit Callback(CUIManager* manager = nullptr) : manager_(manager) {}
  CControlUI* CreateCustomControl(const wchar_t* className) override;

  // Every class name the builder passed to the callback, in order, including those it answered
  // with null.
  std::vector<std::wstring> asked;
  // Stays -1 until a Probe receives its name attribute.
  int childrenWhenNamed = -1;
  SIZE initSizeAtCreation = {-1, -1};

 private:
  CUIManager* manager_;
};

// Notes its child count when the name attribute arrives. That shows whether the builder added the
// children before it applied the parent's attributes.
class ProbeContainer : public CContainerUI {
 public:
  explicit ProbeContainer(Callback* owner) : owner_(owner) {}
  void SetAttribute(const wchar_t* name, const wchar_t* value) override {
    if (wcscmp(name, L"name") == 0) owner_->childrenWhenNamed = GetCount();
    // The attribute is passed on, so the container's own handling of the name still happens.
    CContainerUI::SetAttribute(name, value);
  }

 private:
  Callback* owner_;
};

// Sparkle gets a plain container and Probe a ProbeContainer. Any other name gets null, which the
// builder treats as an unknown element.
CControlUI* Callback::CreateCustomControl(const wchar_t* className) {
  asked.push_back(className);
  if (wcscmp(className, L"Sparkle") == 0) return new CContainerUI;
  if (wcscmp(className, L"Probe") == 0) {
    // Reading the init size here shows whether the Window's size attribute was applied before the
    // first control was made.
    if (manager_) initSizeAtCreation = manager_->GetInitSize();
    return new ProbeContainer(this);
  }
  return nullptr;
}

IContainerUI* AsContainer(CControlUI* control) {
  // A null control, or one without the IContainer interface, gives null.
  return control ? static_cast<IContainerUI*>(control->GetInterface(L"IContainer")) : nullptr;
}

std::vector<std::wstring> ChildClasses(CControlUI* control) {
  std::vector<std::wstring> classes;
  IContainerUI* container = AsContainer(control);
  // Empty for a control that is no container.
  for (int i = 0; container && i < container->GetCount(); ++i) classes.push_back(container->GetItemAt(i)->GetClass());
  return classes;
}

using Names = std::vector<std::wstring>;

class SkinBuilderTest : public SkinFolderTest {
 protected:
  // Built trees are owned here until the test ends, before the manager goes.
  CControlUI* Build(const wchar_t* xml, IDialogBuilderCallback* callback = nullptr, CUIManager* manager = nullptr) {
    CSkinBuilder builder;
    // The root goes into trees_ so that it is deleted at the end. A null result is not stored.
    CControlUI* root = builder.Create(xml, nullptr, callback, manager);
    if (root) trees_.emplace_back(root);
    return root;
  }
  ~SkinBuilderTest() override { DeleteTrees(); }
  void DeleteTrees() {
    // Each tree is taken out of its unique_ptr and destroyed through the control's Delete call, so
    // the unique_ptr never deletes it a second time.
    for (auto& tree : trees_) tree.release()->Delete();
    trees_.clear();
  }

  std::vector<std::unique_ptr<CControlUI>> trees_;
};

TEST_F(SkinBuilderTest, ElementNamesAreCaseInsensitive) {
  // The Window element is not a control, so its first child becomes the root.
  CControlUI* root = Build(
      L"<Window><verticallayout><label/><LABEL/><Label/><checkbox/><VBOX/><hbox/><Progress/><option/>"
      L"<TabLayout/><container/><control/><bUtToN/><edit/></verticallayout></Window>");
  ASSERT_NE(nullptr, root);
  EXPECT_STREQ(L"VerticalLayout", root->GetClass());
  // Element names are matched in any case, and vbox and hbox make the vertical and horizontal
  // layouts.
  EXPECT_EQ((Names{L"Label", L"Label", L"Label", L"CheckBox", L"VerticalLayout", L"HorizontalLayout", L"Progress",
                   L"Option", L"TabLayout", L"Container", L"Control", L"Button", L"Edit"}),
            ChildClasses(root));
}

TEST_F(SkinBuilderTest, UnknownNamesDropTheirSubtreeUnlessTheCallbackMakesThem) {
  const wchar_t* xml =
      L"<Window><HorizontalLayout><Sparkle name=\"s\"><Label/><Label/></Sparkle><Nothing><Label/></Nothing>"
      L"<Label name=\"after\"/></HorizontalLayout></Window>";
  CControlUI* bare = Build(xml);
  ASSERT_NE(nullptr, bare);
  // Without a callback, Sparkle and Nothing are dropped together with their labels, leaving only
  // the last label.
  EXPECT_EQ((Names{L"Label"}), ChildClasses(bare));

  Callback callback;
  CControlUI* custom = Build(xml, &callback);
  ASSERT_NE(nullptr, custom);
  // With the callback, Sparkle becomes a container holding its two labels. Nothing is still
  // answered with null, so its subtree is still dropped.
  EXPECT_EQ((Names{L"Container", L"Label"}), ChildClasses(custom));
  EXPECT_EQ(2, AsContainer(AsContainer(custom)->GetItemAt(0))->GetCount());
  EXPECT_EQ((Names{L"Sparkle", L"Nothing"}), callback.asked) << "known names never reach the callback";
}

TEST_F(SkinBuilderTest, ChildrenAreInPlaceBeforeTheParentsAttributes) {
  Callback callback;
  ASSERT_NE(nullptr, Build(L"<Window><Probe name=\"p\"><Label/><Button/></Probe></Window>", &callback));
  // The count was 2 when the name arrived: both children were in place before the Probe's
  // attributes were applied.
  EXPECT_EQ(2, callback.childrenWhenNamed);
}

TEST_F(SkinBuilderTest, CoverNeedsTheExactTrue) {
  CControlUI* root =
      Build(L"<Window><HorizontalLayout><Label name=\"c\" cover=\"true\"/><Button cover=\"TRUE\"/></HorizontalLayout></Window>");
  ASSERT_NE(nullptr, root);
  // Only the exact value "true" makes a control the cover. The first label becomes the root's
  // cover instead of a child, while cover="TRUE" leaves the button an ordinary child.
  ASSERT_NE(nullptr, root->GetCover());
  EXPECT_STREQ(L"c", root->GetCover()->GetName().GetData());
  EXPECT_EQ((Names{L"Button"}), ChildClasses(root));
}

TEST_F(SkinBuilderTest, NonContainerParentEndsItsLevel) {
  // A Label cannot hold children. Its buttons are not added, and it comes back as the root without
  // a cover.
  CControlUI* root = Build(L"<Window><Label name=\"l\"><Button/><Button/></Label></Window>");
  ASSERT_NE(nullptr, root);
  EXPECT_STREQ(L"Label", root->GetClass());
  EXPECT_EQ(nullptr, root->GetCover());
}

TEST_F(SkinBuilderTest, OnlyTheFirstTopLevelControlIsReturned) {
  CControlUI* root = Build(L"<Window><Label name=\"one\"/><Button name=\"two\"/></Window>");
  ASSERT_NE(nullptr, root);
  EXPECT_STREQ(L"one", root->GetName().GetData());
  // With no known control at the top, or with none at all, the result is null.
  EXPECT_EQ(nullptr, Build(L"<Window><Nothing/></Window>"));
  EXPECT_EQ(nullptr, Build(L"<Window></Window>"));
}

TEST_F(SkinBuilderTest, LoadFailuresGiveNone) {
  CSkinBuilder builder;
  // An unclosed Label fails the load and leaves a non-empty error message. A missing file does the
  // same.
  EXPECT_EQ(nullptr, builder.Create(L"<Window><Label></Window>"));
  EXPECT_NE(L'\0', builder.GetLastErrorMessage()[0]);
  EXPECT_EQ(nullptr, builder.Create(L"absent.xml"));
  EXPECT_NE(L'\0', builder.GetLastErrorMessage()[0]);
  // A null text gives null, and so does the resource request below.
  EXPECT_EQ(nullptr, builder.Create(static_cast<const wchar_t*>(nullptr)));
  EXPECT_EQ(nullptr, builder.Create(MAKEINTRESOURCEW(4711), L"XML"));
}

TEST_F(SkinBuilderTest, IncludeRepeatsAnotherSkinFile) {
  WriteText(L"row.xml", "<Window><Label name=\"inc\"/><Button/></Window>");
  CControlUI* root = Build(
      L"<Window><HorizontalLayout><Include source=\"row.xml\" count=\"3\"/><Include count=\"2\"/><Include/>"
      L"<Option/></HorizontalLayout></Window>");
  ASSERT_NE(nullptr, root);
  // count repeats the included file's controls, so count 3 gives three Label-Button pairs. An
  // Include without a source adds nothing, whatever its count.
  EXPECT_EQ((Names{L"Label", L"Button", L"Label", L"Button", L"Label", L"Button", L"Option"}), ChildClasses(root));
}

// Counts its instances, so that a test sees controls nobody deleted.
class CountedControl : public CControlUI {
 public:
  // Raises the shared counter when made and lowers it when destroyed. A count above zero after the
  // trees are deleted shows controls that were never freed.
  explicit CountedControl(int* live) : live_(live) { ++*live_; }
  ~CountedControl() override { --*live_; }

 private:
  int* live_;
};

class CountingCallback : public IDialogBuilderCallback {
 public:
  CControlUI* CreateCustomControl(const wchar_t* className) override {
    // Only Counted is made here; every other name returns null.
    return wcscmp(className, L"Counted") == 0 ? new CountedControl(&live) : nullptr;
  }
  int live = 0;
};

TEST_F(SkinBuilderTest, IncludeBelowTheRootAddsNothingAndLeavesNothing) {
  WriteText(L"counted.xml", "<Window><Counted/><Counted/></Window>");
  CountingCallback callback;
  CControlUI* root =
      Build(L"<Window><Include source=\"counted.xml\" count=\"2\"/><VBox><Counted/></VBox></Window>", &callback);
  ASSERT_NE(nullptr, root);
  EXPECT_STREQ(L"VerticalLayout", root->GetClass()) << "an include adds no control at its level";
  EXPECT_EQ(1, callback.live) << "only the VBox's child may be alive: nothing owns the included controls";
  DeleteTrees();
  // Once the built tree is deleted, no counted control is left alive.
  EXPECT_EQ(0, callback.live);
}

TEST_F(SkinBuilderTest, IncludeOfItselfEnds) {
  // loop.xml includes itself twice, so the expansion would never end without a bound. The count
  // between 2 and 1001 checks that it stops.
  WriteText(L"loop.xml", "<Window><Label/><Include source=\"loop.xml\" count=\"2\"/></Window>");
  CControlUI* root = Build(L"<Window><VerticalLayout><Include source=\"loop.xml\"/></VerticalLayout></Window>");
  ASSERT_NE(nullptr, root);
  const int count = AsContainer(root)->GetCount();
  EXPECT_GT(count, 1);
  EXPECT_LE(count, 1001) << "one label per included copy, and the includes of one build are bounded";
}

TEST_F(SkinBuilderTest, DeepNestingIsBounded) {
  std::wstring xml = L"<Window>";
  // Two thousand nested VBoxes. The walk below must end before depth 2000, so the builder stopped
  // nesting somewhere.
  for (int i = 0; i < 2000; ++i) xml += L"<VBox>";
  for (int i = 0; i < 2000; ++i) xml += L"</VBox>";
  xml += L"</Window>";
  CControlUI* root = Build(xml.c_str());
  ASSERT_NE(nullptr, root);
  int depth = 0;
  // The walk relies on GetItemAt returning null on the deepest, empty container.
  for (CControlUI* c = root; c; c = AsContainer(c)->GetItemAt(0)) ++depth;
  EXPECT_LT(depth, 2000);
}

// ---- With a paint manager ---------------------------------------------------

class SkinBuilderWindow : public SkinBuilderTest {
 protected:
  SkinBuilderWindow() : window_(60, 60, 200, 100) {}
  // Unattached trees go before the manager they were built with.
  ~SkinBuilderWindow() override { DeleteTrees(); }
  CUIManager& manager() { return window_.manager(); }

  // The window is destroyed after this class's destructor body runs, so DeleteTrees runs there,
  // before the manager is gone, and not only in the base destructor.
  SkinUITest::TestWindow window_;
};

TEST_F(SkinBuilderWindow, DeclarationsAndWindowAttributesComeFirst) {
  WriteSolid(L"logo.png", 3, 2, ControlsTest::kRed);
  Callback callback(&manager());
  CControlUI* root = Build(
      L"<Window size=\"320,240\" caption=\"0,0,0,30\">"
      L"<Probe name=\"p\"><Button name=\"b\"/><Label name=\"l\"/></Probe>"
      L"<font id=\"1\" name=\"Tahoma\" size=\"20\" bold=\"true\"/>"
      L"<Font id=\"2\" size=\"9\"/>"
      L"<Font id=\"-1\" name=\"Courier New\" default=\"true\"/>"
      L"<Font ID=\"3\" NAME=\"Arial\"/>"
      L"<Image name=\"logo.png\"/>"
      L"<Default name=\"Button\" value=\"textcolor=&quot;#FF112233&quot; text=&quot;default&quot;\"/>"
      L"<MultiLanguage id=\"7107\" value=\"Hello\"/>"
      L"</Window>",
      &callback, &manager());
  ASSERT_NE(nullptr, root);
  // Declarations after the controls in the text still come first.
  EXPECT_EQ(320, callback.initSizeAtCreation.cx);
  EXPECT_EQ(240, callback.initSizeAtCreation.cy);
  // caption="0,0,0,30" sets the manager's caption rectangle, whose bottom is 30.
  EXPECT_EQ(30, manager().GetCaptionRect().bottom);

  FontEntry* tahoma = manager().GetFontInfo(1);
  ASSERT_NE(nullptr, tahoma);
  EXPECT_STREQ(L"Tahoma", tahoma->faceName.GetData());
  EXPECT_EQ(20, tahoma->size);
  EXPECT_TRUE(tahoma->bold);
  // Font 2 has no name, so asking for id 2 returns the same font as id -1.
  EXPECT_EQ(manager().GetFont(-1), manager().GetFont(2)) << "a font without a name is ignored";
  ASSERT_NE(nullptr, manager().GetFontInfo(3));
  EXPECT_EQ(12, manager().GetFontInfo(3)->size) << "attribute names of declarations ignore case; size defaults to 12";
  EXPECT_STRNE(L"Courier New", manager().GetDefaultFontInfo()->faceName.GetData())
      << "a negative id is ignored, default or not";

  const ImageEntry* logo = manager().GetImage(L"logo.png");
  ASSERT_NE(nullptr, logo);
  EXPECT_EQ(3, logo->width);
  // MultiLanguage stores the string in a table read through the class, not through this manager.
  ASSERT_NE(nullptr, CUIManager::GetLanguageString(7107));
  EXPECT_STREQ(L"Hello", CUIManager::GetLanguageString(7107));

  auto* button = static_cast<CLabelUI*>(AsContainer(root)->GetItemAt(0));
  // The Default element's value is an attribute list applied to each Button. The label beside it
  // gets none and keeps colour 0.
  EXPECT_EQ(0xFF112233u, button->GetTextColor()) << "the class's default list";
  EXPECT_STREQ(L"default", button->GetText().GetData());
  auto* label = static_cast<CLabelUI*>(AsContainer(root)->GetItemAt(1));
  EXPECT_EQ(0u, label->GetTextColor());
  // The builder lends the manager only while it applies attributes.
  EXPECT_EQ(nullptr, root->GetManager());
  EXPECT_EQ(nullptr, button->GetManager());
  // The button is still linked under the root, even though no manager is kept.
  EXPECT_EQ(root, button->GetParent());
}

TEST_F(SkinBuilderWindow, DefaultFontDeclaration) {
  ASSERT_NE(nullptr, Build(L"<Window><Font id=\"4\" name=\"Arial\" size=\"17\" default=\"true\"/><Label/></Window>",
                           nullptr, &manager()));
  // default="true" on a font with a non-negative id makes it the manager's default font.
  EXPECT_EQ(17, manager().GetDefaultFontInfo()->size);
}

TEST_F(SkinBuilderWindow, DeclarationsBelowAControlAreUnknownControls) {
  Callback callback(&manager());
  CControlUI* root = Build(
      L"<Window><HorizontalLayout><Font id=\"5\" name=\"Arial\" size=\"30\"/><Label/></HorizontalLayout></Window>",
      &callback, &manager());
  ASSERT_NE(nullptr, root);
  // A Font below a control is treated as a class and offered to the callback. The callback returns
  // null, so font 5 is never declared and the element adds no child.
  EXPECT_EQ((Names{L"Font"}), callback.asked);
  EXPECT_EQ(manager().GetFont(-1), manager().GetFont(5));
  EXPECT_EQ((Names{L"Label"}), ChildClasses(root));
}

TEST_F(SkinBuilderWindow, AttachedTreeWorksAndGroupsHold) {
  CControlUI* root = Build(
      L"<Window><HorizontalLayout><Option name=\"a\" group=\"g\" selected=\"true\" width=\"50\"/>"
      L"<Option name=\"b\" group=\"g\" selected=\"true\" width=\"50\"/></HorizontalLayout></Window>",
      nullptr, &manager());
  ASSERT_NE(nullptr, root);
  // Selecting b while building took the selection from a.
  auto* a = static_cast<COptionUI*>(AsContainer(root)->GetItemAt(0));
  auto* b = static_cast<COptionUI*>(AsContainer(root)->GetItemAt(1));
  EXPECT_FALSE(a->IsSelected());
  EXPECT_TRUE(b->IsSelected());
  // AttachRoot takes ownership, so the pointer is released from trees_ and its empty slot is
  // removed.
  ASSERT_TRUE(manager().AttachRoot(trees_.back().release()));
  trees_.pop_back();
  // Once the tree is attached, selecting a clears b through the group.
  a->Select(true);
  EXPECT_FALSE(b->IsSelected());
  ASSERT_NE(nullptr, manager().GetOptionGroup(L"g"));
  // The group g holds both options.
  EXPECT_EQ(2, manager().GetOptionGroup(L"g")->GetSize());
}

// The builder lends its manager while it sets a control's name. A control
// that dies before its tree is attached must leave no name behind: the name
// would answer with freed memory and hide a live control of that name.
TEST_F(SkinBuilderWindow, DeletedControlsLeaveNoNameBehind) {
  WriteText(L"named.xml", "<Window><Button name=\"x\"/></Window>");
  struct Case {
    const char* what;
    const wchar_t* xml;
    bool callerDeletes;
  } cases[] = {
      {"below a parent that is no container", L"<Window><Label><VBox><Button name=\"x\"/></VBox></Label></Window>",
       false},
      {"a second top-level control", L"<Window><VBox/><Button name=\"x\"/></Window>", false},
      {"an include directly below the root", L"<Window><Include source=\"named.xml\"/><VBox/></Window>", false},
      {"an unattached tree the caller deletes", L"<Window><VBox><Button name=\"x\"/></VBox></Window>", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_NE(nullptr, Build(c.xml, nullptr, &manager()));
    // Only the last case keeps the button in the returned tree, and the caller deletes that tree
    // before it is attached. In the other three cases the button named x never ends up in the
    // returned tree.
    if (c.callerDeletes) DeleteTrees();
    EXPECT_EQ(nullptr, manager().FindControl(L"x"));

    // A fresh tree with a live x shows that the name table still works after the case. Attached,
    // the lookup finds this label; AttachRoot(nullptr) then clears the name again.
    CControlUI* live = Build(L"<Window><HBox><Label name=\"x\"/></HBox></Window>", nullptr, &manager());
    ASSERT_NE(nullptr, live);
    ASSERT_TRUE(manager().AttachRoot(trees_.back().release()));
    trees_.pop_back();
    EXPECT_EQ(AsContainer(live)->GetItemAt(0), manager().FindControl(L"x")) << "the attached control has the name";
    manager().AttachRoot(nullptr);
    EXPECT_EQ(nullptr, manager().FindControl(L"x"));
    // Deletes the case's own tree, so the next case starts with no tree built on this manager.
    DeleteTrees();
  }
}

TEST_F(SkinBuilderWindow, IncludedSkinGetsTheSameParentAndManager) {
  WriteText(L"part.xml", "<Window><Font id=\"9\" name=\"Arial\" size=\"25\"/><Label name=\"x\"/></Window>");
  CControlUI* root =
      Build(L"<Window><VBox><Include source=\"part.xml\" count=\"2\"/></VBox></Window>", nullptr, &manager());
  ASSERT_NE(nullptr, root);
  // Both copies of the included label go under the VBox, and the included file's font reaches the
  // same manager.
  EXPECT_EQ((Names{L"Label", L"Label"}), ChildClasses(root));
  ASSERT_NE(nullptr, manager().GetFontInfo(9));
  EXPECT_EQ(25, manager().GetFontInfo(9)->size);
}

// ---- Shared images -----------------------------------------------------------

// A shared image serves every window. When one window declares it again or
// removes it, the entry that another window's controls point at must stay
// until no window is left. Without a fixture, so that no other manager lives.
TEST(SkinBuilderSharedImage, ReplacedEntryLivesUntilTheLastManagerGoes) {
  RenderTest::ScratchFolder folder;
  folder.Write(L"shared.png", RenderTest::MakePng(2, 2, std::vector<DWORD>(4, ControlsTest::kRed)));
  CUIManager::SetResourceArchive(L"", false);
  // Image names resolve against the scratch folder. The path is reset at the end so later tests
  // start without it.
  CUIManager::SetResourcePath(folder.Path().c_str());
  const wchar_t* skin = L"<Window><Image name=\"shared.png\" shared=\"true\"/><Control bkimage=\"shared.png\"/></Window>";
  struct Case {
    const char* what;
    bool removes;   // else declares it again
    bool destroys;  // else is initialised again
  } cases[] = {
      {"declared again, then destroyed", false, true},
      {"declared again, then initialised again", false, false},
      {"removed, then destroyed", true, true},
      {"removed, then initialised again", true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto user = std::make_unique<CUIManager>();
    CSkinBuilder userBuilder;
    std::unique_ptr<CControlUI> shown(userBuilder.Create(skin, nullptr, nullptr, user.get()));
    ASSERT_NE(nullptr, shown);
    const ImageEntry* image = user->GetImage(L"shared.png");
    ASSERT_NE(nullptr, image);
    // The raw GDI handle is kept so that GetObjectType can still ask whether the bitmap exists
    // after the image entries may be gone.
    const HGDIOBJ bitmap = image->bitmap.Get();

    auto other = std::make_unique<CUIManager>();
    // The other manager either removes shared.png or builds the same skin, which declares the
    // image again.
    if (c.removes) {
      ASSERT_TRUE(other->RemoveImage(L"shared.png", true));
    } else {
      CSkinBuilder otherBuilder;
      std::unique_ptr<CControlUI> otherRoot(otherBuilder.Create(skin, nullptr, nullptr, other.get()));
      ASSERT_NE(nullptr, otherRoot);
    }
    // Then the other manager is either destroyed or initialised again without a window. In each
    // case the first manager's bitmap must survive.
    if (c.destroys) {
      other.reset();
    } else {
      other->Init(nullptr);
    }
    EXPECT_EQ(OBJ_BITMAP, static_cast<int>(::GetObjectType(bitmap))) << "the first window's control still shows it";

    // Control, other manager and user manager go in that order. After the last one the handle no
    // longer names a GDI object, so GetObjectType returns 0.
    shown.reset();
    other.reset();
    user.reset();
    EXPECT_EQ(0, static_cast<int>(::GetObjectType(bitmap))) << "freed once no manager is left";
  }
  CUIManager::SetResourcePath(L"");
}

}  // namespace
