// The child runner against the real stand-in package: how the child is
// started, how its output is cut into chunks, and that nothing stays open.
#include <gtest/gtest.h>

#include <thread>

#include "install/child_process.h"
#include "tests/install/stand_in.h"
#include "utils/exception.h"

using StandInTest::HandleCount;
using StandInTest::NamedEvent;
using StandInTest::StandIn;

namespace {
// Reads until ReadChunk returns no value, which happens once the child's end of the pipe is gone,
// and only then waits for the child. Draining first matters because a child writing into a full
// pipe cannot end, so a Wait before the reads could hang. The codePage is handed to every
// ReadChunk call unchanged.
std::vector<std::wstring> ReadAll(ChildProcess& child, unsigned codePage = 0) {
  std::vector<std::wstring> chunks;
  while (auto chunk = child.ReadChunk(codePage)) chunks.push_back(*chunk);
  child.Wait();
  return chunks;
}

// Glues the chunks back together, so a test can check the whole text apart from where the reader
// chose to cut it.
std::wstring Joined(const std::vector<std::wstring>& chunks) {
  std::wstring all;
  for (const auto& c : chunks) all += c;
  return all;
}

// Each scenario command given to StandIn ends at a real line feed, so a line feed inside a "write"
// payload has to travel as the two characters backslash and n.
std::string Escaped(const std::string& raw) {  // for "write" lines
  std::string out;
  for (char c : raw) out += c == '\n' ? std::string("\\n") : std::string(1, c);
  return out;
}

// StandIn's record is what the started child noted about itself, so these checks see the launch
// from the child's side.
TEST(ChildProcess, StartsHiddenWithPipesAndDiscardedErrors) {
  StandIn standIn(L"stand_in_package", "write hello\\n\n");
  ChildProcess child;
  // The argument with a blank inside quotes must reach the child exactly as written, quotes
  // included.
  child.Launch(TestSupport::Quote(standIn.Path()) + L" -x \"two words\"");
  EXPECT_EQ(std::vector<std::wstring>{L"hello\n"}, ReadAll(child));
  // A scenario that only writes ends normally, so the exit code read after Wait is 0.
  EXPECT_EQ(0u, child.ExitCode());

  auto record = standIn.Record();
  EXPECT_EQ(TestSupport::Quote(standIn.Path()) + L" -x \"two words\"", record[L"cmdline"]);
  EXPECT_EQ(L"101", record[L"flags"]) << "standard handles and show-window";
  EXPECT_EQ(L"0", record[L"show"]) << "SW_HIDE";
  EXPECT_EQ(L"pipe", record[L"stdin"]);
  EXPECT_EQ(L"pipe", record[L"stdout"]);
  EXPECT_EQ(L"char", record[L"stderr"]) << "the null device: nobody reads standard error";
}

TEST(ChildProcess, LongBurstArrivesInWholeLines) {
  // About 3 KB in one write: the reads are cut at 1024 bytes, the lines are not.
  std::string lines;
  for (int i = 0; lines.size() < 3000; ++i) lines += "Message=line " + std::to_string(i) + " of the burst\n";
  StandIn standIn(L"stand_in_package", "write " + Escaped(lines) + "\n");
  ChildProcess child;
  child.Launch(TestSupport::Quote(standIn.Path()));
  const auto chunks = ReadAll(child);
  // More than one chunk shows that the 1024-byte read size really did split the write.
  EXPECT_GT(chunks.size(), 1u);
  // The part of a line that a read cut off is carried into the next chunk, so no chunk ends in the
  // middle of a line.
  for (const auto& c : chunks) EXPECT_EQ(L'\n', c.back()) << "cut line: " << testing::PrintToString(c);
  // The text is plain ASCII, so widening it byte by byte gives the expected wide string.
  EXPECT_EQ(std::wstring(lines.begin(), lines.end()), Joined(chunks));
}

// A line far longer than the carry limit: once the carried text reaches kMaxCarry it is handed
// over as a chunk of exactly that size, and the rest, ending in the line feed, comes as the second
// chunk.
TEST(ChildProcess, EndlessLineIsHandedOverInBoundedPieces) {
  // The "\\n" is written already escaped, so Escaped is not needed here.
  const std::string line = "Message=" + std::string(10000, 'q') + "\\n";
  StandIn standIn(L"stand_in_package", "write " + line + "\n");
  ChildProcess child;
  child.Launch(TestSupport::Quote(standIn.Path()));
  const auto chunks = ReadAll(child);
  ASSERT_EQ(2u, chunks.size());
  EXPECT_EQ(ChildProcess::kMaxCarry, chunks[0].size());
  EXPECT_EQ(L"Message=" + std::wstring(10000, L'q') + L"\n", Joined(chunks));
}

TEST(ChildProcess, MultiByteCharacterAcrossTheReadSize) {
  // UTF-8 "帕洛" (3 bytes each) laid over the 1024th byte of one write.
  const std::string filler = "Foo=" + std::string(1018, 'x') + "\n";  // 1023 bytes
  const std::string text = "Message=\xE5\xB8\x95\xE6\xB4\x9B\n";
  // The first 1014 filler bytes plus "\n" make 1015 bytes, and "Message=" fills bytes 1015 to
  // 1022. The first 3-byte character therefore takes bytes 1023 to 1025, which straddles the end
  // of the first 1024-byte read.
  const std::string bytes = filler.substr(0, 1023 - 8 - 1) + "\n" + text;  // the 3-byte character starts at byte 1023
  StandIn standIn(L"stand_in_package", "write " + Escaped(bytes) + "\n");
  ChildProcess child;
  child.Launch(TestSupport::Quote(standIn.Path()));
  // 65001 is the Windows code page for UTF-8. Decoding is right only if the reader keeps an
  // incomplete character back for the next read.
  const std::wstring all = Joined(ReadAll(child, 65001));
  // The test searches the joined text, because where the chunks are cut is not what it checks.
  EXPECT_NE(std::wstring::npos, all.find(L"Message=帕洛\n")) << testing::PrintToString(all);
}

TEST(ChildProcess, SmallWritesStayAsTheyCame) {
  NamedEvent next;
  // The child stops at "wait" until the event is set, so the two writes are sure to come as
  // separate reads. A doubled backslash in the scenario comes out as a single one.
  StandIn standIn(L"stand_in_package", "write InstPath=C:\\\\a\nwait " + next.Name() + "\nwrite b\\n\n");
  ChildProcess child;
  child.Launch(TestSupport::Quote(standIn.Path()));
  EXPECT_EQ(std::wstring(L"InstPath=C:\\a"), child.ReadChunk(0).value_or(L"(none)"))
      << "a short read without a line feed is handed over as it is";
  // Setting the event releases the child for its second write.
  next.Set();
  EXPECT_EQ(std::wstring(L"b\n"), child.ReadChunk(0).value_or(L"(none)"));
  // After the child has ended and nothing is carried, ReadChunk returns an empty optional rather
  // than an empty string.
  EXPECT_FALSE(child.ReadChunk(0).has_value()) << "ended: the broken pipe gives nothing";
}

// A zero byte ends the chunk, and everything after it in that read, including "State=Fail" and its
// line feed, never shows up as a chunk.
TEST(ChildProcess, ZeroByteEndsTheChunk) {
  StandIn standIn(L"stand_in_package", "write Progress=0.5\\0State=Fail\\n\n");
  ChildProcess child;
  child.Launch(TestSupport::Quote(standIn.Path()));
  EXPECT_EQ(std::vector<std::wstring>{L"Progress=0.5"}, ReadAll(child));
}

// 8 + 1016 = 1024 bytes fill exactly one read with no line feed. The carried text must be handed
// over when the pipe ends, or it would be lost.
TEST(ChildProcess, UnfinishedLineLeftAtTheEndIsHandedOver) {
  // Exactly one full read without a line feed, then the child ends.
  const std::string bytes = "Message=" + std::string(1016, 'z');
  StandIn standIn(L"stand_in_package", "write " + bytes + "\n");
  ChildProcess child;
  child.Launch(TestSupport::Quote(standIn.Path()));
  EXPECT_EQ(std::vector<std::wstring>{std::wstring(bytes.begin(), bytes.end())}, ReadAll(child));
}

TEST(ChildProcess, CrashedChildEndsTheReads) {
  StandIn standIn(L"stand_in_package", "write Progress=0.3\\n\ncrash\n");
  ChildProcess child;
  child.Launch(TestSupport::Quote(standIn.Path()));
  EXPECT_EQ(std::vector<std::wstring>{L"Progress=0.3\n"}, ReadAll(child));
  // 0xC0000005 is the Windows status of an access violation. ExitCode passes on the child's raw
  // status.
  EXPECT_EQ(0xC0000005u, child.ExitCode());
}

TEST(ChildProcess, RefusedLaunchesThrowAndCloseEverything) {
  const std::wstring refused[] = {
      L"\"C:\\no such folder\\nothing.exe\" /S",
      TestSupport::Quote(TestSupport::BinDir() + L"\\stand_in_package.exe") + L" " + std::wstring(1000, L'a'),
  };
  // The ChildProcess lives on the heap inside the lambda, so it is destroyed within each attempt
  // before the handles are counted. Printing line.size() tells the two refused lines apart in a
  // failure.
  const auto refuse = [](const std::wstring& line) {
    auto child = std::make_unique<ChildProcess>();
    EXPECT_THROW(child->Launch(line), Utils::Exception) << line.size();
  };
  // Wine keeps a few handles of its own from the first refused start on.
  refuse(refused[0]);
  // The count is taken only after one refused start, so what Wine keeps from then on is not
  // counted as a leak.
  const DWORD before = HandleCount();
  for (int round = 0; round < 3; ++round)
    for (const auto& line : refused) refuse(line);
  // Six more refused launches must leave the count unchanged, so any handle a refused Launch
  // opened has to be closed before it throws.
  EXPECT_EQ(before, HandleCount());
}

TEST(ChildProcess, ProgramHeldByAnotherIsStartedOnceReleased) {
  // A scanner that opens a new package without sharing it holds the start
  // up for a moment; one that never lets go makes it fail with its refusal.
  const struct {
    const char* name;
    DWORD heldMs;  // INFINITE: held beyond the last attempt
  } cases[] = {{"released after a moment", 150}, {"never released", INFINITE}};
  for (const auto& c : cases) {
    StandIn standIn(L"stand_in_package", "write started\\n\n");
    // Share mode 0 opens the package without sharing it, so starting it meets a sharing violation
    // for as long as this handle is open.
    Utils::UniqueFile held(
        CreateFileW(standIn.Path().c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    ASSERT_TRUE(held) << c.name;
    std::thread releaser;
    // The thread closes the handle after 150 ms, so Launch has to keep trying at least that long
    // to pass the first case.
    if (c.heldMs != INFINITE) releaser = std::thread([&] {
        Sleep(c.heldMs);
        held.Reset();
      });
    ChildProcess child;
    try {
      child.Launch(TestSupport::Quote(standIn.Path()));
      // Each branch checks that its outcome fits the case: a start only when the file was
      // released, and a refusal only when it was held throughout.
      EXPECT_NE(INFINITE, c.heldMs) << c.name << ": started while held";
      EXPECT_EQ(std::vector<std::wstring>{L"started\n"}, ReadAll(child)) << c.name;
    } catch (const Utils::Exception& e) {
      EXPECT_EQ(INFINITE, c.heldMs) << c.name << ": refused with " << e.Code();
      EXPECT_EQ(static_cast<unsigned long>(ERROR_SHARING_VIOLATION), e.Code()) << c.name;
    }
    // A std::thread destroyed while still joinable calls std::terminate, and the thread also
    // refers to this iteration's locals.
    if (releaser.joinable()) releaser.join();
  }
}

TEST(ChildProcess, FullRunLeavesNoHandles) {
  StandIn standIn(L"stand_in_package", "write State=Success\\n\n");
  const DWORD before = HandleCount();
  {
    // This proves that HandleCount moves by exactly one for a single handle, so the equality at
    // the end would show even a single leaked handle.
    Utils::UniqueHandle probe(CreateEventW(nullptr, FALSE, FALSE, nullptr));
    ASSERT_EQ(before + 1, HandleCount()) << "the count must see a single handle";
  }
  {
    ChildProcess child;
    child.Launch(TestSupport::Quote(standIn.Path()));
    ReadAll(child);
    // CloseAll is called before the destructor runs at the end of the scope, so both paths closing
    // the same handles are exercised.
    child.CloseAll();
  }
  EXPECT_EQ(before, HandleCount());
}

}  // namespace
