#include "app/main_window_progress.h"

#include <cmath>
#include <limits>

#include "skinui/controls/sequence.h"
#include "utils/log.h"

const wchar_t kProgressTextFormat[] = L"正在安装中:%d%%，请稍候...";
const wchar_t kProgressTextFormatPatient[] = L"正在安装中:%d%%，请耐心等待...";
const wchar_t kProgressTextInitial[] = L"正在安装中:0%，请稍候...";

namespace {
constexpr double kInstallStep = 0.15;
constexpr double kInstallCeiling = 0.95;
constexpr uint32_t kPatienceAfterMs = 60000;
constexpr size_t kProgressTextChars = 250;

// Reports and settings are not range-checked where they come from: a package
// that prints "Progress=50" or "Progress=nan", or a scale of 1.5, must still
// give a bar and a text between 0 and 100.
double Fraction(double value) {
  if (std::isnan(value) || value < 0.0) return 0.0;
  return value > 1.0 ? 1.0 : value;
}

int Percent(double share) { return static_cast<int>(share * 100.0); }
}  // namespace

int DownloadPercent(double fraction, double downloadScale) {
  return Percent(Fraction(fraction) * Fraction(downloadScale));
}

int InstallProgress::Report(double reported, double downloadScale) {
  const double scale = Fraction(downloadScale);
  const double value = Fraction(reported);
  double stepped = highest_ + kInstallStep;
  if (stepped > kInstallCeiling) stepped = kInstallCeiling;
  // Once the package has reported more than the ceiling, a later line (a
  // trailing "Progress=0") must not take the bar back.
  if (stepped < highest_) stepped = highest_;
  highest_ = value > stepped ? value : stepped;
  return Percent((1.0 - scale) * highest_ + scale);
}

bool IsDownloadSlow(bool downloadClockRunning, uint32_t downloadElapsedMs) {
  return downloadClockRunning && downloadElapsedMs > kPatienceAfterMs;
}

const wchar_t* ProgressTextFormat(const wchar_t* userData, bool downloadClockRunning, uint32_t downloadElapsedMs) {
  // The skin's format goes to a printf-style formatter with one int: anything
  // that would read another argument is not used.
  if (userData && *userData && SkinUI::IsFramePatternSafe(userData)) return userData;
  return IsDownloadSlow(downloadClockRunning, downloadElapsedMs) ? kProgressTextFormatPatient : kProgressTextFormat;
}

std::wstring FormatProgressText(const wchar_t* format, int percent) {
  wchar_t buffer[kProgressTextChars] = {};
  if (FormatBounded(buffer, kProgressTextChars, format, percent) < 0) return {};
  return buffer;
}

int StartupStyleFromReport(double value) {
  if (!std::isfinite(value) || value <= static_cast<double>(std::numeric_limits<int>::min()) - 1.0 ||
      value >= static_cast<double>(std::numeric_limits<int>::max()) + 1.0)
    return 0;
  return static_cast<int>(value);
}

uint32_t DelayFromReport(double value) {
  if (std::isnan(value) || value <= 0.0) return 0;
  if (value >= 4294967295.0) return 0xFFFFFFFFu;
  return static_cast<uint32_t>(value);
}
