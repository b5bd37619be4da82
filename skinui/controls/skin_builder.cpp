/*
 * Turns a skin document into a tree of controls. The first Create loads markup_ from a resource
 * id, from XML text or from a file; the second walks it. The walk first hands root-level Image,
 * Font, Default and MultiLanguage declarations, and a Window root's attributes, to the manager.
 * Parse then recurses over the elements, building each control's children before inserting it into
 * its parent and applying its attributes. An Include element runs a fresh nested builder that
 * shares this builder's include budget, and LentManager lends the manager to a control only while
 * its attributes are set.
 */
#include "skinui/controls/skin_builder.h"

#include <cwchar>

#include "skinui/base/attribute_values.h"
#include "skinui/controls/button.h"
#include "skinui/core/container.h"
#include "skinui/controls/edit.h"
#include "skinui/controls/label.h"
#include "skinui/core/layouts.h"
#include "skinui/controls/option.h"
#include "skinui/controls/progress.h"
#include "skinui/archive/skin_file.h"
#include "skinui/core/ui_manager.h"

namespace SkinUI {
namespace {

// Bounds that keep a hostile or broken skin from exhausting the stack or
// building forever: nesting of elements, nesting of includes (a skin that
// includes itself), and repetitions of one include.
constexpr int kMaxDepth = 256;
constexpr int kMaxIncludeDepth = 16;
constexpr int kMaxIncludeCount = 1000;
// Unlike kMaxIncludeCount, which caps one Include element, this caps the included skins of a whole
// build, counted through the includeBudget_ shared by the top builder and every nested one.
constexpr int kMaxIncludesPerBuild = 1000;

// A null name never matches, and the comparison ignores case, so "vbox" and "VBox" are the same
// name.
bool NameIs(const wchar_t* name, const wchar_t* known) { return name && _wcsicmp(name, known) == 0; }

// The value of an attribute whose name matches case-insensitively; null
// when absent.
const wchar_t* FindAttribute(const CXmlElement& element, const wchar_t* name) {
  // When a name appears twice, in any mix of case, the first occurrence wins.
  const int count = element.GetAttributeCount();
  for (int i = 0; i < count; ++i) {
    if (NameIs(element.GetAttributeName(i), name)) return element.GetAttributeValue(i);
  }
  return nullptr;
}

bool IsDeclaration(const wchar_t* name) {
  return NameIs(name, L"Image") || NameIs(name, L"Font") || NameIs(name, L"Default") ||
         NameIs(name, L"MultiLanguage");
}

// Only an absent attribute yields the fallback; a present one, even an empty one, goes to
// AttributeInt.
int IntOr(const wchar_t* value, int fallback) { return value ? AttributeInt(value) : fallback; }

// The manager lent to a control while its attributes are applied; the
// control's own manager (none for a fresh control under an unattached
// parent) and its parent come back afterwards.
class LentManager {
 public:
  // Passes false for init, so the control gets the manager without being initialised by it; the
  // destructor puts back the earlier manager under the same parent, at the end of the scope in
  // Parse.
  LentManager(CControlUI* control, CUIManager* manager)
      : control_(control), previous_(control->GetManager()), parent_(control->GetParent()) {
    control_->SetManager(manager, parent_, false);
  }
  ~LentManager() { control_->SetManager(previous_, parent_, false); }
  LentManager(const LentManager&) = delete;
  LentManager& operator=(const LentManager&) = delete;

 private:
  CControlUI* control_;
  CUIManager* previous_;
  CControlUI* parent_;
};

}  // namespace

// VBox and HBox are aliases of the two linear layouts. The caller owns the new control; null sends
// Parse on to the callback.
CControlUI* CSkinBuilder::CreateKnownControl(const wchar_t* name) {
  if (!name) return nullptr;
  if (NameIs(name, L"Control")) return new CControlUI;
  if (NameIs(name, L"Container")) return new CContainerUI;
  if (NameIs(name, L"VerticalLayout") || NameIs(name, L"VBox")) return new CVerticalLayoutUI;
  if (NameIs(name, L"HorizontalLayout") || NameIs(name, L"HBox")) return new CHorizontalLayoutUI;
  if (NameIs(name, L"TabLayout")) return new CTabLayoutUI;
  if (NameIs(name, L"Label")) return new CLabelUI;
  if (NameIs(name, L"Button")) return new CButtonUI;
  if (NameIs(name, L"Option")) return new COptionUI;
  if (NameIs(name, L"CheckBox")) return new CCheckBoxUI;
  if (NameIs(name, L"Progress")) return new CProgressUI;
  if (NameIs(name, L"Edit")) return new CEditUI;
  return nullptr;
}

// Clears the resource type first, so a builder reused for a file skin does not read later Include
// sources as resource ids. An IS_INTRESOURCE value is looked up in the resource module with
// `type`, text starting with '<' is parsed as XML, and anything else is a file name.
CControlUI* CSkinBuilder::Create(const wchar_t* skin, const wchar_t* type, IDialogBuilderCallback* callback,
                                 CUIManager* manager, CControlUI* parent) {
  resourceType_ = nullptr;
  resourceTypeText_.Empty();
  if (!skin) {
    markup_.Load(nullptr);  // releases the document and sets the message
    return nullptr;
  }
  if (IS_INTRESOURCE(skin)) {
    if (!type) {
      markup_.Load(nullptr);
      return nullptr;
    }
    DWORD size = 0;
    // Resource bytes are always read as UTF-8.
    const void* bytes = LockModuleResource(CUIManager::GetResourceModule(), skin, type, &size);
    if (!bytes) {
      markup_.Load(nullptr);
      return nullptr;
    }
    if (!markup_.LoadFromMemory(bytes, size, kXmlEncodingUtf8)) return nullptr;
    // A text type is copied into resourceTypeText_ because the caller's string need not outlive
    // the build, and nested Include calls keep passing resourceType_ on.
    if (IS_INTRESOURCE(type)) {
      resourceType_ = type;
    } else {
      resourceTypeText_ = type;
      resourceType_ = resourceTypeText_.GetData();
    }
  } else if (*skin == L'<') {
    if (!markup_.Load(skin)) return nullptr;
  } else if (!markup_.LoadFromFile(skin, kXmlEncodingUtf8)) {
    return nullptr;
  }
  return Create(callback, manager, parent);
}

CControlUI* CSkinBuilder::Create(IDialogBuilderCallback* callback, CUIManager* manager, CControlUI* parent) {
  callback_ = callback;
  // Only a builder that owns its counter resets it; a nested builder points at its parent's
  // counter, so the cap covers the whole build.
  if (includeBudget_ == &includeBudgetOwn_) includeBudget_ = nullptr;  // a new build, a new budget
  const CXmlElement root = markup_.GetRoot();
  if (!root.IsValid()) return nullptr;
  // Without a manager no declaration or window attribute is applied, yet Parse still skips
  // declaration elements at the root level.
  if (manager) {
    ApplyDeclarations(root, manager);
    if (NameIs(root.GetName(), L"Window") && manager->GetPaintWindow()) {
      const int count = root.GetAttributeCount();
      for (int i = 0; i < count; ++i) manager->SetWindowAttribute(root.GetAttributeName(i), root.GetAttributeValue(i));
    }
  }
  // Starts at the root's children with depth 0, so the root element itself never becomes a
  // control.
  return Parse(root, parent, manager, 0);
}

void CSkinBuilder::ApplyDeclarations(const CXmlElement& root, CUIManager* manager) {
  for (CXmlElement node = root.GetFirstChild(); node.IsValid(); node = node.GetNextSibling()) {
    const wchar_t* name = node.GetName();
    // An image without a name is skipped, an empty restype is passed as null, and an absent mask
    // becomes 0.
    if (NameIs(name, L"Image")) {
      const wchar_t* imageName = FindAttribute(node, L"name");
      const wchar_t* resType = FindAttribute(node, L"restype");
      const wchar_t* mask = FindAttribute(node, L"mask");
      const bool shared = AttributeIsTrue(FindAttribute(node, L"shared"));
      if (imageName) {
        manager->AddImage(imageName, resType && *resType ? resType : nullptr, mask ? AttributeColor(mask, false) : 0,
                          false, shared);
      }
    } else if (NameIs(name, L"Font")) {
      // A font needs a non-negative id and a face; size defaults to 12, and default="true" also
      // makes it the manager's default font.
      const int id = IntOr(FindAttribute(node, L"id"), -1);
      const wchar_t* face = FindAttribute(node, L"name");
      const int size = IntOr(FindAttribute(node, L"size"), 12);
      const bool bold = AttributeIsTrue(FindAttribute(node, L"bold"));
      const bool underline = AttributeIsTrue(FindAttribute(node, L"underline"));
      const bool italic = AttributeIsTrue(FindAttribute(node, L"italic"));
      const bool isDefault = AttributeIsTrue(FindAttribute(node, L"default"));
      const bool shared = AttributeIsTrue(FindAttribute(node, L"shared"));
      if (id >= 0 && face) {
        manager->AddFont(id, face, size, bold, underline, italic, shared);
        if (isDefault) manager->SetDefaultFont(face, size, bold, underline, italic, shared);
      }
    } else if (NameIs(name, L"Default")) {
      const wchar_t* className = FindAttribute(node, L"name");
      const wchar_t* value = FindAttribute(node, L"value");
      const bool shared = AttributeIsTrue(FindAttribute(node, L"shared"));
      // An absent value registers an empty attribute list for the class.
      if (className) manager->AddDefaultAttributeList(className, value ? value : L"", shared);
    } else if (NameIs(name, L"MultiLanguage")) {
      const int id = IntOr(FindAttribute(node, L"id"), -1);
      const wchar_t* value = FindAttribute(node, L"value");
      // Goes through the static AddLanguageString, not through this manager instance.
      if (id >= 0 && value) CUIManager::AddLanguageString(id, value);
    }
  }
}

void CSkinBuilder::Include(const CXmlElement& element, CControlUI* parent, CUIManager* manager, int depth) {
  if (!element.HasAttributes()) return;
  const wchar_t* source = FindAttribute(element, L"source");
  if (!source) return;
  // Example: count="5000" is cut to 1000, and the shared budget may stop the loop sooner; a count
  // of 0 or less builds nothing.
  int count = IntOr(FindAttribute(element, L"count"), 1);
  if (count > kMaxIncludeCount) count = kMaxIncludeCount;
  // An include chain 16 levels deep stops here silently.
  if (includeDepth_ >= kMaxIncludeDepth) return;
  // The first Include of a build starts the top builder's own counter at 1000.
  if (!includeBudget_) {
    includeBudgetOwn_ = kMaxIncludesPerBuild;
    includeBudget_ = &includeBudgetOwn_;
  }
  // Each repetition spends one unit. Example: three Include elements with count="500" at the root:
  // the first takes 500, the second 500, the third builds nothing.
  for (int i = 0; i < count && *includeBudget_ > 0; ++i) {
    --*includeBudget_;
    CSkinBuilder nested;
    nested.includeDepth_ = includeDepth_ + 1;
    nested.includeBudget_ = includeBudget_;
    CControlUI* built = nullptr;
    // In a resource build the source must be a numeric id; an id out of range ends the whole
    // Include, not just this repetition.
    if (resourceType_) {
      const int id = AttributeInt(source);
      // Only the 16-bit ids MAKEINTRESOURCE can carry.
      if (id <= 0 || id > 0xFFFF) return;
      built = nested.Create(MAKEINTRESOURCEW(id), resourceType_, callback_, manager, parent);
    } else {
      // Otherwise the source is passed on as it stands, so it may be a file name or XML text.
      built = nested.Create(source, nullptr, callback_, manager, parent);
    }
    // With a parent the included controls are its children. Without one
    // nothing would own them: an include adds no control at its level.
    if (!parent && built) built->Delete();
  }
}

// Returns the first control made at this level. At depth 256 it returns null and builds nothing
// below.
CControlUI* CSkinBuilder::Parse(const CXmlElement& level, CControlUI* parent, CUIManager* manager, int depth) {
  if (depth >= kMaxDepth) return nullptr;
  // The parent's container interface is looked up lazily, once for the whole level.
  IContainerUI* container = nullptr;
  bool containerLooked = false;
  CControlUI* first = nullptr;
  for (CXmlElement node = level.GetFirstChild(); node.IsValid(); node = node.GetNextSibling()) {
    const wchar_t* name = node.GetName();
    // Declarations count only directly below the root; deeper they are
    // unknown control names.
    if (depth == 0 && IsDeclaration(name)) continue;
    if (NameIs(name, L"Include")) {
      Include(node, parent, manager, depth);
      continue;
    }
    // Built-in names are tried first, so the callback cannot replace a known control; an element
    // nobody can create is skipped together with its subtree.
    CControlUI* control = CreateKnownControl(name);
    if (!control && callback_) control = callback_->CreateCustomControl(name);
    if (!control) continue;

    // The children first, so that a layout's own attributes find them in place.
    if (node.HasChildren()) Parse(node, control, manager, depth + 1);

    if (parent) {
      // A cover bypasses the container entirely, so even a parent that is not a container can take
      // one.
      const wchar_t* cover = FindAttribute(node, L"cover");
      if (AttributeIsTrue(cover)) {
        parent->SetCover(control);
      } else {
        if (!containerLooked) {
          container = static_cast<IContainerUI*>(parent->GetInterface(L"IContainer"));
          containerLooked = true;
        }
        // A parent that is not a container ends the whole level: the remaining siblings are never
        // built, while earlier ones stay where they were placed.
        if (!container) {
          control->Delete();
          return nullptr;
        }
        // A child the container refuses is destroyed, and the walk moves on to the next sibling.
        if (!container->Add(control)) {
          control->Delete();
          continue;
        }
      }
    }

    // The default list goes in before the element's own attributes, so the element overrides the
    // defaults.
    if (manager) {
      LentManager lent(control, manager);
      // Element names compare case-insensitively, so a list declared under
      // "Button" also serves <button>: the class name is the second try.
      const wchar_t* defaults = manager->GetDefaultAttributeList(name);
      if (!defaults) defaults = manager->GetDefaultAttributeList(control->GetClass());
      if (defaults) control->ApplyAttributeList(defaults);
      const int count = node.GetAttributeCount();
      for (int i = 0; i < count; ++i) control->SetAttribute(node.GetAttributeName(i), node.GetAttributeValue(i));
    } else {
      const int count = node.GetAttributeCount();
      for (int i = 0; i < count; ++i) control->SetAttribute(node.GetAttributeName(i), node.GetAttributeValue(i));
    }
    // With a parent, every control stays with that parent, and only the first one is reported
    // back.
    if (!first) {
      first = control;
    } else if (!parent) {
      // Without a parent nothing would own a second top-level control: the
      // caller receives the first one only.
      control->Delete();
    }
  }
  return first;
}

}  // namespace SkinUI
