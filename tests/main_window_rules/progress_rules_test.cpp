// The progress page's arithmetic: the download's share of the bar, the
// package's steps, the text and its change after a minute, and the numbers
// the package's information lines give the window.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "app/main_window_progress.h"

namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

TEST(DownloadShare, FractionTimesScale) {
  struct Case {
    double fraction, scale;
    int percent;
  } cases[] = {
      {0.0, 0.7, 0},    {0.5, 0.7, 35},  {0.999, 0.7, 69}, {1.0, 0.7, 70},  {1.0, 0.5, 50},
      {0.25, 1.0, 25},  {1.0, 0.0, 0},
      // Figures nobody range-checked on the way still give a bar of 0 to 100.
      {kNaN, 0.7, 0},   {-0.5, 0.7, 0},  {50.0, 0.7, 70},  {1.0, 1.5, 100}, {1.0, -0.3, 0},
      {1.0, kNaN, 0},   {kInf, 0.7, 70},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.percent, DownloadPercent(c.fraction, c.scale)) << c.fraction << " x " << c.scale;
  }
}

std::vector<int> Feed(InstallProgress& progress, const std::vector<double>& reports, double scale) {
  std::vector<int> shown;
  for (double r : reports) shown.push_back(progress.Report(r, scale));
  return shown;
}

TEST(InstallShare, EveryLineMovesTheBarByAtLeastAStepUpToTheCeiling) {
  struct Case {
    const char* what;
    double scale;
    std::vector<double> reports;
    std::vector<int> shown;
  } cases[] = {
      {"a package that reports only zero", 0.7, {0, 0, 0, 0, 0, 0, 0, 0}, {74, 78, 83, 88, 92, 97, 98, 98}},
      {"half the bar for the download", 0.5, {0, 0, 0, 0, 0, 0, 0}, {57, 65, 72, 80, 87, 95, 97}},
      {"the package's own figure wins when larger", 0.7, {0.5, 0.0, 0.9, 1.0}, {85, 89, 97, 100}},
      {"a smaller figure than shown is not taken back", 0.7, {0.6, 0.2}, {88, 92}},
      {"no download share", 0.0, {0.0, 0.5}, {15, 50}},
      {"odd figures count as nothing or everything", 0.7, {kNaN, -3.0, 50.0}, {74, 78, 100}},
  };
  for (const Case& c : cases) {
    InstallProgress progress;
    EXPECT_EQ(c.shown, Feed(progress, c.reports, c.scale)) << c.what;
  }
}

// Once the package has reported all of it, a further line (a trailing
// "Progress=0", say) must not take the bar back below what it showed.
TEST(InstallShare, NeverGoesBackAfterTheWholeWasReported) {
  InstallProgress progress;
  EXPECT_EQ(100, progress.Report(1.0, 0.7));
  EXPECT_EQ(100, progress.Report(0.0, 0.7));
  EXPECT_EQ(100, progress.Report(0.2, 0.7));
  EXPECT_DOUBLE_EQ(1.0, progress.Highest());
}

TEST(InstallShare, ResetStartsAnotherAttemptFromTheBottom) {
  InstallProgress progress;
  Feed(progress, {0, 0, 0, 0}, 0.7);
  progress.Reset();
  EXPECT_EQ(74, progress.Report(0.0, 0.7));
}

TEST(ProgressText, PatienceAfterAMinuteOfDownload) {
  struct Case {
    const wchar_t* userData;
    bool clockRunning;
    uint32_t elapsedMs;
    const wchar_t* format;
  } cases[] = {
      {nullptr, false, 0, kProgressTextFormat},
      {L"", true, 60000, kProgressTextFormat},  // exactly a minute is not more than one
      {L"", true, 60001, kProgressTextFormatPatient},
      {L"", false, 600000, kProgressTextFormat},  // no download timed: no patience asked
      {L"进度 %d%%", true, 90000, L"进度 %d%%"},   // the skin's own format wins
      {L"%3d of 100", false, 0, L"%3d of 100"},
      // Formats that would read another argument are never used.
      {L"%s", false, 0, kProgressTextFormat},
      {L"%d %d", true, 90000, kProgressTextFormatPatient},
      {L"%n", false, 0, kProgressTextFormat},
  };
  for (const Case& c : cases) {
    EXPECT_STREQ(c.format, ProgressTextFormat(c.userData, c.clockRunning, c.elapsedMs))
        << (c.userData ? "user data" : "none") << " " << c.elapsedMs;
  }
}

TEST(ProgressText, PercentGoesIntoTheFormat) {
  EXPECT_EQ(L"正在安装中:74%，请稍候...", FormatProgressText(kProgressTextFormat, 74));
  EXPECT_EQ(L"正在安装中:100%，请耐心等待...", FormatProgressText(kProgressTextFormatPatient, 100));
  EXPECT_EQ(std::wstring(kProgressTextInitial), FormatProgressText(kProgressTextFormat, 0));
  // The label holds at most 249 characters; a longer text is not cut in the middle.
  const std::wstring fits(246, L'x'), tooLong(250, L'x');
  EXPECT_EQ(fits + L"100", FormatProgressText((fits + L"%d").c_str(), 100));
  EXPECT_EQ(L"", FormatProgressText((tooLong + L"%d").c_str(), 1));
}

TEST(PackageInformation, StartupStyleIsTheValueCutToAnInteger) {
  struct Case {
    double value;
    int style;
  } cases[] = {
      {1.0, 1}, {2.0, 2}, {2.9, 2}, {-1.5, -1}, {0.0, 0},
      {kNaN, 0}, {kInf, 0}, {-kInf, 0}, {3e9, 0}, {-3e9, 0},
  };
  for (const Case& c : cases) EXPECT_EQ(c.style, StartupStyleFromReport(c.value)) << c.value;
}

TEST(PackageInformation, DelaysAreUnsigned32BitMilliseconds) {
  struct Case {
    double value;
    uint32_t delay;
  } cases[] = {
      {3000.0, 3000u}, {3000.9, 3000u}, {0.0, 0u}, {-5.0, 0u}, {kNaN, 0u},
      {4294967295.0, 0xFFFFFFFFu}, {5e9, 0xFFFFFFFFu}, {kInf, 0xFFFFFFFFu},
  };
  for (const Case& c : cases) EXPECT_EQ(c.delay, DelayFromReport(c.value)) << c.value;
}

}  // namespace
