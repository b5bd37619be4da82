/*
 * Returns the language table's text for an id, or the caller's fallback when the table has none.
 */
#include "app/ui_texts.h"

#include "skinui/core/ui_manager.h"

namespace UiText {

const wchar_t* Get(Id id, const wchar_t* fallback) {
  const wchar_t* text = SkinUI::CUIManager::GetLanguageString(id);
  return text ? text : fallback;
}

}  // namespace UiText
