/*
 * Adapts the download orchestrator to the window's InstallChain interface and turns installer
 * settings into a job. The window builds the job with JobFromSettings, passes it to Configure and
 * then calls Start. The chain forwards both calls to one CDownloadInstaller, which receives the
 * stage callback when it is constructed.
 */
#include "app/install_chain.h"

#include <utility>

#include "app/settings.h"
#include "install/download_installer.h"

namespace {

class OrchestratorChain : public InstallChain {
 public:
  // The callback is moved into the orchestrator, so reports reach the window only through it.
  explicit OrchestratorChain(StageCallback reports) : orchestrator_(std::move(reports)) {}

  void Configure(const InstallJob& job) override { orchestrator_.Configure(job); }
  void Start() override { orchestrator_.Start(); }

 private:
  CDownloadInstaller orchestrator_;
};

}  // namespace

InstallJob JobFromSettings(const InstallerSettings& settings) {
  InstallJob job;
  job.packageUrl = settings.downloadUrl;
  job.mirrorUrls = settings.mirrorUrls;
  job.offlineFolder = ExecutableFolder();
  job.downloadType = settings.downloadType;
  job.downloadScale = settings.downloadScale;
  job.packageArguments = settings.instCmd;
  job.installOverRunningProduct = settings.insNew;
  job.curlReady = settings.curlReady;
  job.proxySetting = settings.proxy;
  return job;
}

std::unique_ptr<InstallChain> MakeOrchestratorChain(StageCallback reports) {
  return std::make_unique<OrchestratorChain>(std::move(reports));
}
