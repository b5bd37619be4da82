// The log line format, seen for real through the debugger channel of a probe
// process, and the bounded formatter.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <regex>

#include "tests/support/debuggee.h"
#include "tests/support/process.h"
#include "utils/log.h"

using namespace TestSupport;

namespace {
// Fields pulled from one log line; the Text members keep the digits exactly as printed so zero
// padding can be checked, while the numeric members hold their parsed values.
struct Parsed {
  unsigned pid = 0, tid = 0, line = 0;
  std::wstring function, message, pidText, tidText, lineText;
};

// Matches the whole line against the prefix <P pid><T tid><date time.ms>(function)<line>: message
// and fills p only on a match. The date and time groups are checked for shape but not stored. The
// message group accepts any character, line ends included, so a message ending in \r\n is kept
// whole.
bool ParseLine(const std::wstring& s, Parsed* p) {
  static const std::wregex re(
      LR"(^<P(\d{5,})><T(\d{5,})><(\d{4})-(\d{2})-(\d{2}) (\d{2}):(\d{2}):(\d{2})\.(\d{3})>\(([^)]*)\)<(\d{4,})>: ([\s\S]*)$)");
  std::wsmatch m;
  if (!std::regex_match(s, m, re)) return false;
  p->pidText = m[1];
  p->tidText = m[2];
  p->pid = std::stoul(m[1]);
  p->tid = std::stoul(m[2]);
  p->function = m[10];
  p->lineText = m[11];
  p->line = std::stoul(m[11]);
  p->message = m[12];
  return true;
}

// Left-pads v with zeros up to width digits and never cuts: Padded(42, 5) gives "00042",
// Padded(123456, 5) gives "123456".
std::wstring Padded(unsigned v, size_t width) {
  std::wstring s = std::to_wstring(v);
  return s.size() >= width ? s : std::wstring(width - s.size(), L'0') + s;
}

class LogChannel : public ::testing::Test {
 protected:
  // Runs the probe once for the whole suite under the debugger, so every case reads the same
  // captured strings, thread names and exit code.
  static void SetUpTestSuite() {
    run_ = std::make_unique<DebugRun>(RunUnderDebugger(Quote(BinDir() + L"\\log_probe.exe")));
  }
  static void TearDownTestSuite() { run_.reset(); }
  // Pairs each parsable output string with the thread id the debugger reported for it; strings
  // that do not match the prefix are dropped here.
  static std::vector<std::pair<DWORD, Parsed>> Lines() {
    std::vector<std::pair<DWORD, Parsed>> out;
    for (const auto& s : run_->strings) {
      Parsed p;
      if (ParseLine(s.text, &p)) out.emplace_back(s.threadId, p);
    }
    return out;
  }
  // Returns the first line whose message equals message exactly, or nullptr. The pointer points
  // into a static vector that each call refills, so use it before the next call to Find.
  static const Parsed* Find(const std::wstring& message) {
    static std::vector<std::pair<DWORD, Parsed>> lines;
    lines = Lines();
    for (const auto& l : lines)
      if (l.second.message == message) return &l.second;
    return nullptr;
  }
  static std::unique_ptr<DebugRun> run_;  // one probe run serves every case
};
std::unique_ptr<DebugRun> LogChannel::run_;

TEST_F(LogChannel, EveryLineCarriesTheFullPrefixOfItsProcessAndThread) {
  ASSERT_TRUE(run_->started);
  ASSERT_FALSE(run_->timedOut);
  EXPECT_EQ(3u, run_->exitCode);
  // Six lines from wmain plus the framed lines of both workers clear this floor.
  ASSERT_GE(run_->strings.size(), 10u);
  for (const auto& s : run_->strings) {
    Parsed p;
    ASSERT_TRUE(ParseLine(s.text, &p)) << "unparsable line: " << testing::PrintToString(s.text);
    EXPECT_EQ(run_->processId, p.pid);
    EXPECT_EQ(s.threadId, p.tid) << "the prefix names the thread that wrote the line";
    // Comparing the printed digits with the padded number checks two things: pid and tid are
    // zero-padded to at least five digits, and a longer number carries no extra leading zeros.
    EXPECT_EQ(Padded(p.pid, 5), p.pidText);
    EXPECT_EQ(Padded(p.tid, 5), p.tidText);
    EXPECT_EQ(Padded(p.line, 4), p.lineText);
  }
}

TEST_F(LogChannel, MessagesKeepTheirOwnLineEndsAndConversions) {
  struct Case {
    const wchar_t* message;
    const wchar_t* function;
  } cases[] = {
      {L"plain message\r\n", L"wmain"},
      {L"no line end", L"wmain"},
      {L"wide text and 42%\r\n", L"wmain"},
      {L"Widget n=7\r\n", L"Probe::Widget::Report"},
      {L"from lambda\r\n", L"wmain::<lambda>"},
      {L"high line\r\n", L"wmain"},
  };
  // Each probe message must appear under the qualified name of the function that wrote it; the
  // lambda inside wmain shows as wmain::<lambda>.
  for (const auto& c : cases) {
    const Parsed* p = Find(c.message);
    ASSERT_NE(nullptr, p) << testing::PrintToString(std::wstring(c.message));
    EXPECT_EQ(c.function, p->function);
  }
  const Parsed* high = Find(L"high line\r\n");
  ASSERT_NE(nullptr, high);
  EXPECT_EQ(12345u, high->line) << "line numbers beyond four digits print whole";
}

TEST_F(LogChannel, WorkerThreadsAreFramedAndNamed) {
  // Both workers: BEGIN and END from the worker itself, around its work.
  std::map<DWORD, std::vector<std::wstring>> byThread;
  // Keeps the framing lines written from Utils::Thread::CallBack and the named worker's own line,
  // grouped by the id of the writing thread.
  for (const auto& l : Lines())
    if (l.second.function == L"Utils::Thread::CallBack" || l.second.message == L"worker says hi\r\n")
      byThread[l.first].push_back(l.second.message);
  ASSERT_EQ(2u, byThread.size());
  // The map orders by thread id, not by creation, so the check below accepts the named and unnamed
  // sequences in either order.
  std::vector<std::vector<std::wstring>> sequences;
  for (const auto& t : byThread) sequences.push_back(t.second);
  const std::vector<std::wstring> named = {L"THREAD BEGIN\r\n", L"worker says hi\r\n", L"THREAD END\r\n"};
  const std::vector<std::wstring> plain = {L"THREAD BEGIN\r\n", L"THREAD END\r\n"};
  EXPECT_TRUE((sequences[0] == named && sequences[1] == plain) || (sequences[0] == plain && sequences[1] == named));

  // The debugger saw the naming record of each worker: "ABDEF", and "t<id>"
  // for the one created without a name.
  ASSERT_EQ(2u, run_->threadNames.size());
  // Naming records are compared in the order the debugger saw them: the named worker first, then
  // the unnamed one, which gets "t" followed by its decimal thread id.
  EXPECT_EQ("ABDEF", run_->threadNames[0].name);
  EXPECT_EQ("t" + std::to_string(run_->threadNames[1].threadId), run_->threadNames[1].name);
  for (const auto& n : run_->threadNames) EXPECT_TRUE(byThread.count(n.threadId)) << n.name;
}

TEST(QualifiedName, ReducesSignaturesToQualifiedNames) {
  struct Case {
    const char* signature;
    const wchar_t* expected;
  } cases[] = {
      {"void CurlClient::Head(const string&)", L"CurlClient::Head"},
      {"static unsigned int Utils::Thread::CallBack(void*)", L"Utils::Thread::CallBack"},
      {"int wmain()", L"wmain"},
      {"CDownloadInstaller::Start()::<lambda(int32_t, double, const wchar_t*)>", L"CDownloadInstaller::Start::<lambda>"},
      {"std::map<int, int> Utils::Make(int) const", L"Utils::Make"},
      {"", L""},
  };
  // QualifiedName drops the return type, static, parameter lists and a trailing const, and
  // shortens a lambda signature to <lambda>; an empty signature gives an empty name.
  for (const auto& c : cases) EXPECT_EQ(c.expected, Log::QualifiedName(c.signature)) << c.signature;
}

TEST(FormatBounded, FitsOrFailsWithAnEmptyBuffer) {
  wchar_t buf[8];
  // The result counts the characters written, without the terminator.
  EXPECT_EQ(5, FormatBounded(buf, 8, L"%s-%d", L"ab", 12));
  EXPECT_STREQ(L"ab-12", buf);
  EXPECT_EQ(7, FormatBounded(buf, 8, L"%d", 1234567));  // exactly fills with its terminator
  EXPECT_STREQ(L"1234567", buf);
  // Eight digits plus the terminator need nine slots. On overflow the result is -1 and the buffer
  // is left as an empty string.
  EXPECT_EQ(-1, FormatBounded(buf, 8, L"%d", 12345678));
  EXPECT_STREQ(L"", buf);
  // A zero-size buffer fails even for a one-character format.
  EXPECT_EQ(-1, FormatBounded(buf, 0, L"x"));
  EXPECT_EQ(0, FormatBounded(buf, 8, L""));
  // The count is in wide characters: four CJK characters give 4.
  EXPECT_EQ(4, FormatBounded(buf, 8, L"%s", L"汉字测试"));
}

}  // namespace
