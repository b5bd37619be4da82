#include "app/install_chain.h"

#include <utility>

namespace {

class OrchestratorChain : public InstallChain {
 public:
  OrchestratorChain(StageCallback reports, CDownloadInstaller::DownloaderFactory downloaderFactory)
      : orchestrator_(std::move(reports), L"", L"", L"", true, true, true) {
    if (downloaderFactory) orchestrator_.SetDownloaderFactory(std::move(downloaderFactory));
  }

  void Configure(const InstallJob& job) override {
    orchestrator_.SetParameters(job.packageUrl, job.oldInstallDir, job.oldUninstaller, job.installDir,
                                job.desktopShortcut, job.quickLaunchShortcut, job.consoleUserIsAdmin,
                                job.processIsAdmin, job.language);
    orchestrator_.SetCreatedFolder(job.createdFolder);
  }

  void Start() override { orchestrator_.Start(); }

 private:
  CDownloadInstaller orchestrator_;
};

}  // namespace

std::unique_ptr<InstallChain> MakeOrchestratorChain(StageCallback reports,
                                                    CDownloadInstaller::DownloaderFactory downloaderFactory) {
  return std::make_unique<OrchestratorChain>(std::move(reports), std::move(downloaderFactory));
}
