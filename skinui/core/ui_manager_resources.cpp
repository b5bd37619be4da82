// The resource settings as the paint manager offers them: kept by SkinSource.
#include "skinui/archive/skin_source.h"
#include "skinui/core/ui_manager.h"

namespace SkinUI {

// Every method here forwards to SkinSource's process-wide setting, so one instance, resource path
// and archive serve all managers; a change made through any manager applies to every window.
void CUIManager::SetInstance(HINSTANCE instance) { SkinSource::SetInstance(instance); }
HINSTANCE CUIManager::GetInstance() { return SkinSource::GetInstance(); }
HINSTANCE CUIManager::GetResourceModule() { return SkinSource::GetResourceModule(); }
std::wstring CUIManager::GetInstancePath() { return SkinSource::GetInstancePath(); }
void CUIManager::SetResourcePath(const wchar_t* path) { SkinSource::SetResourcePath(path); }
const std::wstring& CUIManager::GetResourcePath() { return SkinSource::GetResourcePath(); }
void CUIManager::SetResourceArchiveFromMemory(const void* bytes, size_t size) {
  SkinSource::SetResourceArchiveFromMemory(bytes, size);
}
// The cached flag goes with the name, and IsResourceArchiveCached reads it back from SkinSource.
void CUIManager::SetResourceArchive(const wchar_t* name, bool cached) { SkinSource::SetResourceArchive(name, cached); }
const std::wstring& CUIManager::GetResourceArchiveName() { return SkinSource::GetResourceArchiveName(); }
bool CUIManager::IsResourceArchiveCached() { return SkinSource::IsResourceArchiveCached(); }
SkinArchive* CUIManager::GetResourceArchive() { return SkinSource::GetResourceArchive(); }
// The 7z flag is likewise SkinSource's, shared by all managers.
void CUIManager::SetResourceArchive7z(bool is7z) { SkinSource::SetResourceArchive7z(is7z); }
bool CUIManager::IsResourceArchive7z() { return SkinSource::IsResourceArchive7z(); }

}  // namespace SkinUI
