#pragma once
// CSkinBuilder turns one skin (XML) into a tree of controls for a window:
//
//   CSkinBuilder builder;
//   CControlUI* root = builder.Create(L"mainWnd.xml", nullptr, this, &manager);
//   if (!root) Fail(builder.GetLastErrorMessage());
//   manager.AttachRoot(root);
//
// With a paint manager, the declarations directly below the root element
// (Image, Font, Default, MultiLanguage) go to the manager and the attributes
// of a "Window" root become window attributes, all before the first control
// is made. Every other element is a control (element names compare
// case-insensitively); names the toolkit does not know are offered to the
// callback. A control's children are created and inserted before its own
// attributes are applied. "Include" inserts another skin file "count" times;
// cover="true" makes a control its parent's cover.
//
// The caller owns the returned tree until it attaches it; while it is not
// attached it must go before the paint manager it was built with.
#include <windows.h>

#include "skinui/base/ui_string.h"
#include "skinui/markup/xml_markup.h"

namespace SkinUI {

class CControlUI;
class CUIManager;

class IDialogBuilderCallback {
 public:
  // A new control for an element name the toolkit does not know, or null.
  virtual CControlUI* CreateCustomControl(const wchar_t* className) = 0;

 protected:
  ~IDialogBuilderCallback() = default;
};

class CSkinBuilder {
 public:
  CSkinBuilder() = default;
  CSkinBuilder(const CSkinBuilder&) = delete;
  CSkinBuilder& operator=(const CSkinBuilder&) = delete;

  // skin: a skin file name, XML text beginning with '<', or MAKEINTRESOURCE(id)
  // with `type`. Null when the skin cannot be loaded or makes no control.
  // Without a parent the first top-level control is the result and any
  // further top-level control is discarded; with one, all become its
  // children (or its cover).
  CControlUI* Create(const wchar_t* skin, const wchar_t* type = nullptr, IDialogBuilderCallback* callback = nullptr,
                     CUIManager* manager = nullptr, CControlUI* parent = nullptr);
  // From the document already loaded.
  CControlUI* Create(IDialogBuilderCallback* callback = nullptr, CUIManager* manager = nullptr,
                     CControlUI* parent = nullptr);
  CXmlMarkup* GetMarkup() { return &markup_; }
  // The markup reader's message after a failed load.
  const wchar_t* GetLastErrorMessage() const { return markup_.GetLastErrorMessage(); }

  // The control class for an element name the toolkit knows (compared
  // case-insensitively), or null.
  static CControlUI* CreateKnownControl(const wchar_t* elementName);

 private:
  CControlUI* Parse(const CXmlElement& level, CControlUI* parent, CUIManager* manager, int depth);
  void ApplyDeclarations(const CXmlElement& root, CUIManager* manager);
  void Include(const CXmlElement& element, CControlUI* parent, CUIManager* manager, int depth);

  CXmlMarkup markup_;
  IDialogBuilderCallback* callback_ = nullptr;
  // The resource type when the skin came from the executable's resources;
  // an include then names a resource id of the same type.
  const wchar_t* resourceType_ = nullptr;
  CUIString resourceTypeText_;  // owns a text type; resourceType_ points at it
  int includeDepth_ = 0;
  // Included skins left for the whole build, shared with nested builders, so
  // that includes repeated at every level cannot multiply without end.
  int includeBudgetOwn_ = 0;
  int* includeBudget_ = nullptr;
};

}  // namespace SkinUI
