/*
 * Maps four package report codes onto the fields of an InstallLocation and leaves every other code
 * to the caller.
 */
#include "app/install_record_reports.h"

#include "app/install_location.h"
#include "download/stage.h"
#include "utils/text.h"

bool ApplyRecordReport(int32_t code, const std::wstring& text, InstallLocation* location) {
  switch (code) {
    case IST_INFO_INST_PATH: {
      const std::wstring folder = Utils::TrimRight(text);
      // A blank folder keeps the path already held, while the other three fields accept empty
      // text.
      if (!folder.empty()) location->installPath = folder;
      return true;
    }
    case IST_INFO_EXE_PATH:
      location->productExePath = Utils::TrimRight(text);
      return true;
    case IST_INFO_UNINST_EP:
      location->uninstallerPath = Utils::TrimRight(text);
      return true;
    case IST_INFO_START_URL:
      location->pageUrl = Utils::TrimRight(text);
      return true;
    default:
      return false;
  }
}
