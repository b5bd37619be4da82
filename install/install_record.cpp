/*
 * Sets the install record's fields from the package's path, uninstaller and page reports; the
 * caller keeps any other code's report.
 */
#include "install/install_record.h"

#include "download/stage.h"
#include "utils/text.h"

bool ApplyRecordReport(int32_t code, const std::wstring& text, InstallRecord* record) {
  switch (code) {
    case IST_INFO_INST_PATH: {
      const std::wstring folder = Utils::TrimRight(text);
      // A folder that trims to nothing keeps the earlier installPath; the other three fields take
      // even an empty text.
      if (!folder.empty()) record->installPath = folder;
      return true;
    }
    case IST_INFO_EXE_PATH:
      record->productExePath = Utils::TrimRight(text);
      return true;
    case IST_INFO_UNINST_EP:
      record->uninstallerPath = Utils::TrimRight(text);
      return true;
    case IST_INFO_START_URL:
      record->pageUrl = Utils::TrimRight(text);
      return true;
    default:
      return false;
  }
}
