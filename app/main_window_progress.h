#pragma once
// The progress page's arithmetic, apart from the window so that it can be
// checked without one. One bar carries the whole installation: the download
// takes the first `downloadScale` of it, the package run the rest.
#include <cstdint>
#include <string>

// "正在安装中:%d%%，请稍候..." and, once the download has run for more than a
// minute, "正在安装中:%d%%，请耐心等待...".
extern const wchar_t kProgressTextFormat[];
extern const wchar_t kProgressTextFormatPatient[];
// What the progress label shows before anything has been installed.
extern const wchar_t kProgressTextInitial[];

// The download's percent for a reported fraction: the integer part of
// fraction x scale x 100.
int DownloadPercent(double fraction, double downloadScale);

// The package's share of the bar. Every report moves it by at least 15 % of
// the install share, up to 95 % of it, unless the package reports more; it
// never moves back.
class InstallProgress {
 public:
  // Takes one reported figure (a fraction of one) and answers the percent to
  // show: the integer part of ((1 - scale) x p + scale) x 100.
  int Report(double reported, double downloadScale);
  double Highest() const { return highest_; }
  void Reset() { highest_ = 0.0; }

 private:
  double highest_ = 0.0;  // the highest install fraction shown, 0 to 1
};

// The format of the progress text: the skin's own (the label's user data)
// when it has one that formats exactly one integer, otherwise the default
// one for the time the download has been running.
// More than a minute of download: the text asks for patience.
bool IsDownloadSlow(bool downloadClockRunning, uint32_t downloadElapsedMs);
const wchar_t* ProgressTextFormat(const wchar_t* userData, bool downloadClockRunning, uint32_t downloadElapsedMs);
// The text for `percent` in `format`, at most 249 characters; empty when it
// does not fit.
std::wstring FormatProgressText(const wchar_t* format, int percent);

// Package reports carry numbers as doubles; these give the window's fields a
// defined value for every report, however odd the package's number.
// StartupStyle: the value cut to an integer; anything that is not a finite
// number within the integer range gives 0 (open nothing).
int StartupStyleFromReport(double value);
// Delays in milliseconds: cut to an unsigned 32-bit number; negative and
// not-a-number give 0, anything beyond the range 0xFFFFFFFF.
uint32_t DelayFromReport(double value);
