#pragma once
// Runs the downloaded product package silently and follows it to its end
// through the console protocol, on a worker thread of its own:
//
//   report 2001, 2002 0.0; start the package hidden (2004 value 2.0 when it
//   cannot be started); read and parse its output until it reports a final
//   state, or until it has ended (then what is left in the pipe, and 2003
//   value 1.0 for exit code 0, 2004 value 3.0 for any other code).
//
// Every report goes synchronously through the callback on the worker thread;
// when the worker thread cannot be had, Start itself reports 2004 value 2.0.
// Output is read as fast as the package writes it; the run pauses only while
// the package runs with its output closed.
#include <memory>
#include <string>

#include "download/stage.h"
#include "install/child_process.h"
#include "utils/file_lock.h"
#include "utils/thread.h"

struct PackageVersion {
  int major = 0;
  int minor = 0;
  int build = 0;
};

struct InstallerOptions {
  std::wstring installFolder;     // empty: the package chooses (no -instdir, no /D)
  bool desktopShortcut = false;   // -dsc=
  bool quickLaunchShortcut = false;  // -ssc=
  bool consoleUserAdmin = false;  // -adminact=: the console user's account is an administrator
  bool processAdmin = true;       // -authorizationact=: this process runs with administrator rights
  std::wstring language;          // -inslang=, left out when empty
  std::wstring packageArguments;  // extra arguments after a blank, left out when empty
};

class CInstaller {
 public:
  // Value of the 2004 report for a package that ended without a final state
  // and with an exit code other than 0 (a crash, or a package that failed
  // without telling).
  static constexpr double kEndedWithoutStateValue = 3.0;

  // Runs with default options until SetOptions gives others.
  CInstaller(StageCallback callback, std::wstring quotedPackagePath);
  // Waits for the worker thread of the last run.
  ~CInstaller();
  CInstaller(const CInstaller&) = delete;
  CInstaller& operator=(const CInstaller&) = delete;

  // The owner sets the folder, all four flags and the language before every
  // Start. Not to be called while a run is going.
  void SetOptions(const InstallerOptions& options);
  const InstallerOptions& Options() const { return options_; }

  // Waits for an earlier run's thread, builds the command line and starts a
  // new run; returns once the run's thread is going. `package`: the package
  // file as its check held it (download/package_gate.h); it stays held until
  // the package's process exists, or the start has failed, and is let go
  // before the run's end is reported. Nothing held: the package is started
  // by its path alone.
  void Start(Utils::FileLock package = Utils::FileLock());

  // The package's command line as Start builds it: the quoted package path,
  // " /S -console=show -version=1.0.0", " -adminact=", " -authorizationact=",
  // " -dsc=", " -ssc=" (each "true" or "false"), then " -inslang=\"...\""
  // with a language, the extra package arguments after a blank,
  // and with an install folder " -instdir=\"...\"" and last " /D=" with the
  // folder unquoted.
  std::wstring BuildCommandLine() const;
  const std::wstring& CommandLine() const { return commandLine_; }

  // Parses one chunk of the package's output (sixteen keys) and reports what
  // it finds; returns the chunk's run result (ConsoleProtocol::RunResult).
  int Parse(const std::wstring& chunk);

  // Code page of the package's output; set by "Encode=" and kept for later runs.
  int CodePage() const { return codePage_; }
  const PackageVersion& Version() const { return version_; }

 private:
  void Run();
  void Report(int32_t code, double value, const wchar_t* text = L"");

  StageCallback callback_;
  std::wstring quotedPackagePath_;
  std::wstring commandLine_;
  InstallerOptions options_;
  int codePage_ = 0;
  PackageVersion version_;
  Utils::FileLock package_;  // from Start to the run's launch
  std::unique_ptr<ChildProcess> child_;
  std::unique_ptr<Utils::Thread> thread_;  // last: ended before anything it uses goes
};
