// Opens a frame over a skin that cannot be built, from the test skin folder
// beside it: skin_failure_probe.exe <skin file>. The installer's frame shows
// its error box and ends the process with 1; any other exit code means it
// did not.
#include <windows.h>

#include <string>

#include "app/skin_frame.h"
#include "skinui/core/ui_manager.h"

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR commandLine, int) {
  SkinUI::CUIManager::SetInstance(instance);
  SkinUI::CUIManager::SetResourcePath((SkinUI::CUIManager::GetInstancePath() + L"skinui-windows\\skin").c_str());
  FrameDescription description;
  description.skinSourceKind = SkinUI::kSkinFromFolder;
  description.skinFile = commandLine;
  description.className = L"ProbeFrame";
  CSkinFrame frame(description);
  frame.Create(nullptr, L"probe", WS_OVERLAPPEDWINDOW, 0);
  return 0;
}
