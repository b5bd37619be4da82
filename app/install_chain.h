#pragma once
// What the main window asks of the installation chain: take a job, start it.
// The window makes its chain once, when its skin is ready, and hears from it
// only through the StageCallback it gave; destroying the chain waits for its
// workers. The installer's chain is the orchestrator (CDownloadInstaller);
// tests put one of their own in its place.
#include <memory>
#include <string>

#include "download/stage.h"
#include "install/install_job.h"

class InstallChain {
 public:
  virtual ~InstallChain() = default;
  // The job the next Start() runs.
  virtual void Configure(const InstallJob& job) = 0;
  // Returns at once; what follows arrives through the chain's StageCallback.
  virtual void Start() = 0;
};

struct InstallerSettings;

// A job with what the settings decide (package URL and its mirrors, the
// executable's folder for a package beside it, download type, the
// download's progress share, extra package arguments, "-insnew", libcurl's
// readiness, the proxy setting); the caller adds the folders, the flags and
// the language. Only the window reads the progress share, from the job it
// built.
InstallJob JobFromSettings(const InstallerSettings& settings);

// The orchestrator behind the window's interface.
std::unique_ptr<InstallChain> MakeOrchestratorChain(StageCallback reports);
