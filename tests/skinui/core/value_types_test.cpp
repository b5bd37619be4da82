// The toolkit's value types: string storage, rectangles, pointer array
// growth, the string map's hash and buckets, and the delegate list.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "skinui/base/ui_delegate.h"
#include "skinui/base/ui_geometry.h"
#include "skinui/base/ui_ptr_array.h"
#include "skinui/base/ui_string.h"
#include "skinui/base/ui_string_map.h"

using namespace SkinUI;

namespace {

// The text is inline when the data pointer falls inside the object's own bytes; a heap buffer
// always lies outside them.
bool StoredInline(const CUIString& s) {
  auto object = reinterpret_cast<const char*>(&s);
  auto data = reinterpret_cast<const char*>(s.GetData());
  return data >= object && data < object + sizeof(CUIString);
}

// ---- CUIString ---------------------------------------------------------------

TEST(UIString, InlineUpTo63CharactersHeapFrom64) {
  struct Case {
    int length;
    bool inlined;
  };
  for (Case c : {Case{0, true}, Case{1, true}, Case{63, true}, Case{64, false}, Case{200, false}}) {
    std::wstring text(static_cast<size_t>(c.length), L'x');
    CUIString s(text.c_str());
    EXPECT_EQ(c.inlined, StoredInline(s)) << c.length;
    EXPECT_EQ(c.length, s.GetLength());
    EXPECT_EQ(text, s.GetData());
    CUIString copy(s);
    EXPECT_EQ(text, copy.GetData());
    // Both storage forms are covered, so moving must hand over a heap buffer as well as copy
    // inline text.
    CUIString moved(std::move(copy));
    EXPECT_EQ(text, moved.GetData());
    EXPECT_STREQ(L"", copy.GetData()) << "moved-from is empty, never null";
  }
}

// Appending one character to 63 crosses into heap storage; the later short assignment must return
// to inline storage.
TEST(UIString, GrowsAcrossTheBoundaryAndBack) {
  CUIString s(std::wstring(63, L'a').c_str());
  s += L'b';
  EXPECT_EQ(64, s.GetLength());
  EXPECT_FALSE(StoredInline(s));
  EXPECT_EQ(L'b', s.GetAt(63));
  // An index equal to the length reads the terminator, and a negative index answers 0 instead of
  // reading before the buffer.
  EXPECT_EQ(0, s.GetAt(64));
  EXPECT_EQ(0, s.GetAt(-1));
  s = L"short";
  EXPECT_TRUE(StoredInline(s));
  EXPECT_STREQ(L"short", s);
}

// Lengths on both sides of the 63/64 boundary; in each step the source points into the
// destination's own buffer, so the string must not release or overwrite that buffer before it has
// read the source.
TEST(UIString, SelfAssignmentAndSelfAppendKeepTheText) {
  for (int length : {5, 40, 63, 64, 100}) {
    std::wstring text;
    // Letters cycle a to z, so a shifted copy differs from the original and the tail check below
    // can see the shift.
    for (int i = 0; i < length; ++i) text += static_cast<wchar_t>(L'a' + i % 26);
    CUIString s(text.c_str());
    const CUIString& alias = s;
    s = alias;
    EXPECT_EQ(text, s.GetData());
    s = s.GetData();
    EXPECT_EQ(text, s.GetData());
    // For length 5, "abcde" becomes "bcde".
    s.Assign(s.GetData() + 1);  // a tail of itself
    EXPECT_EQ(text.substr(1), s.GetData());
    s = text.c_str();
    s.Append(s.GetData());
    EXPECT_EQ(text + text, s.GetData()) << length;
    // After the append the text is there twice, so GetData() + length points at the second copy;
    // for length 5 the result is "abcde" three times.
    s += s.GetData() + length;  // its own second half
    EXPECT_EQ(text + text + text, s.GetData());
  }
}

TEST(UIString, NullAndLimitedLengths) {
  EXPECT_STREQ(L"", CUIString(nullptr).GetData());
  EXPECT_STREQ(L"ab", CUIString(L"abcdef", 2).GetData());
  EXPECT_STREQ(L"ab", CUIString(L"ab\0cd", 5).GetData()) << "stops at a terminator inside";
  EXPECT_STREQ(L"", CUIString(L'\0').GetData());
  CUIString s(L"x");
  s.Append(nullptr);
  EXPECT_STREQ(L"x", s);
  EXPECT_TRUE(s == L"x");
  // A default string compares equal to a null pointer, the same as to an empty string.
  EXPECT_TRUE(CUIString() == nullptr);
}

TEST(UIString, SearchCompareAndPieces) {
  CUIString s(L"Hello World");
  EXPECT_EQ(4, s.Find(L'o'));
  // Starting at index 5 skips the 'o' at 4 and finds the one in "World" at 7.
  EXPECT_EQ(7, s.Find(L'o', 5));
  EXPECT_EQ(-1, s.Find(L'z'));
  EXPECT_EQ(-1, s.Find(L'o', 50));
  EXPECT_EQ(6, s.Find(L"World"));
  // "World" begins at 6, so a search starting at 7 cannot find it.
  EXPECT_EQ(-1, s.Find(L"World", 7));
  EXPECT_EQ(0, s.CompareNoCase(L"hello world"));
  EXPECT_NE(0, s.Compare(L"hello world"));
  EXPECT_STREQ(L"Hello", s.Left(5));
  EXPECT_STREQ(L"Hello World", s.Left(99));
  EXPECT_STREQ(L"", s.Left(-1));
  EXPECT_STREQ(L"World", s.Mid(6));
  EXPECT_STREQ(L"Wo", s.Mid(6, 2));
  EXPECT_STREQ(L"", s.Mid(20));
  EXPECT_STREQ(L"rld", s.Right(3));
  EXPECT_STREQ(L"Hello World", s.Right(99));
  EXPECT_STREQ(L"Hello World!", s + L"!");
}

TEST(UIString, ReplaceCountsEveryOccurrence) {
  struct Case {
    const wchar_t* text;
    const wchar_t* from;
    const wchar_t* to;
    const wchar_t* result;
    int count;
  };
  // "aaaa" with "aa" to "a" gives two replacements and "aa": matches don't overlap and replaced
  // text is not searched again. An empty search string replaces nothing, and a null replacement
  // deletes the match.
  const Case cases[] = {
      {L"a<n>b<n>c", L"<n>", L"\r\n", L"a\r\nb\r\nc", 2},
      {L"aaaa", L"aa", L"a", L"aa", 2},
      {L"abc", L"x", L"y", L"abc", 0},
      {L"abc", L"", L"y", L"abc", 0},
      {L"abc", L"b", nullptr, L"ac", 1},
  };
  for (const Case& c : cases) {
    CUIString s(c.text);
    EXPECT_EQ(c.count, s.Replace(c.from, c.to)) << c.text;
    EXPECT_STREQ(c.result, s) << c.text;
  }
  // 100 characters, where each of the 50 'a's becomes three: 50 * 3 + 50 = 200, well past inline
  // storage.
  std::wstring longText;
  for (int i = 0; i < 50; ++i) longText += L"ab";
  CUIString s(longText.c_str());
  EXPECT_EQ(50, s.Replace(L"a", L"xyz"));
  EXPECT_EQ(200, s.GetLength());
}

TEST(UIString, FormatUsesWideStringsAndAnyLength) {
  EXPECT_STREQ(L"7 abc 0x1F", CUIString::Format(L"%d %s 0x%X", 7, L"abc", 31));
  std::wstring longText(300, L'q');
  // A 300-character argument checks that formatting is not cut off at a fixed-size buffer.
  EXPECT_EQ(longText + L"!", CUIString::Format(L"%s!", longText.c_str()).GetData());
}

// ---- Geometry ----------------------------------------------------------------

TEST(UIRect, IntersectJoinAndContain) {
  // Intersect changes the rectangle in place: (0,0,10,10) with (5,5,20,20) leaves (5,5,10,10).
  CUIRect a(0, 0, 10, 10);
  EXPECT_TRUE(a.Intersect(CUIRect(5, 5, 20, 20)));
  EXPECT_EQ(CUIRect(5, 5, 10, 10).left, a.left);
  EXPECT_EQ(10, a.right);
  CUIRect b(0, 0, 10, 10);
  EXPECT_FALSE(b.Intersect(CUIRect(10, 0, 20, 10))) << "touching edges do not meet";
  EXPECT_TRUE(b.IsNull());

  // Starting from an empty rectangle, the first join takes (5,5,6,6) as it is, and the second
  // widens it to (0,2,6,6). Had the zero-width rectangle counted, right would be 50.
  CUIRect joined;
  joined.Join(CUIRect(5, 5, 6, 6));
  joined.Join(CUIRect(0, 2, 3, 3));
  joined.Join(CUIRect(50, 50, 50, 60));  // empty: ignored
  EXPECT_EQ(0, joined.left);
  EXPECT_EQ(2, joined.top);
  EXPECT_EQ(6, joined.right);
  EXPECT_EQ(6, joined.bottom);

  CUIRect c(0, 0, 10, 10);
  EXPECT_TRUE(c.Contains(POINT{0, 0}));
  EXPECT_FALSE(c.Contains(POINT{10, 5})) << "right edge is outside";
  CUIRect r(10, 10, 0, 0);
  r.Normalize();
  EXPECT_EQ(0, r.left);
  EXPECT_EQ(10, r.bottom);
  // MAKELPARAM stores -3 as 0xFFFD in the low word, so CUIPoint must sign-extend it to get -3.
  EXPECT_EQ(CUIPoint(MAKELPARAM(-3, 7)).x, -3) << "signed coordinates from a mouse message";
}

// ---- Pointer array -----------------------------------------------------------

TEST(UIPtrArray, GrowsToElevenThenDoubles) {
  CUIPtrArray array;
  std::vector<int> capacities;
  int values[50];
  for (int i = 0; i < 50; ++i) {
    ASSERT_TRUE(array.Add(&values[i]));
    // A capacity is recorded only when it changes, so the vector lists each growth step once.
    if (capacities.empty() || capacities.back() != array.GetCapacity()) capacities.push_back(array.GetCapacity());
  }
  EXPECT_EQ((std::vector<int>{11, 22, 44, 88}), capacities);
  EXPECT_EQ(&values[49], array[49]);
  // An index equal to the size answers null rather than reading past the items.
  EXPECT_EQ(nullptr, array[50]);
  EXPECT_EQ(nullptr, array.GetAt(-1));
}

TEST(UIPtrArray, InsertAndRemoveKeepTheOrder) {
  int v[5];
  CUIPtrArray array;
  array.Add(&v[0]);
  array.Add(&v[2]);
  // Inserting at 1 shifts v[2] right, giving v0 v1 v2; an index of 3, equal to the size, appends,
  // while 5 and -1 are refused.
  EXPECT_TRUE(array.InsertAt(1, &v[1]));
  EXPECT_TRUE(array.InsertAt(3, &v[3])) << "at the size appends";
  EXPECT_FALSE(array.InsertAt(5, &v[4]));
  EXPECT_FALSE(array.InsertAt(-1, &v[4]));
  // Removing index 0 leaves v1 v2 v3, so index 3 is now out of range.
  EXPECT_TRUE(array.Remove(0));
  EXPECT_FALSE(array.Remove(3));
  ASSERT_EQ(3, array.GetSize());
  EXPECT_EQ(&v[1], array[0]);
  EXPECT_EQ(&v[2], array[1]);
  EXPECT_EQ(&v[3], array[2]);
  EXPECT_EQ(2, array.Find(&v[3]));
  EXPECT_EQ(-1, array.Find(&v[0]));
  EXPECT_FALSE(array.SetAt(3, &v[0]));
  array.Empty();
  EXPECT_TRUE(array.IsEmpty());
  // Empty releases the storage as well as the items, so the capacity falls to 0.
  EXPECT_EQ(0, array.GetCapacity());
}

// ---- String map --------------------------------------------------------------

TEST(UIStringMap, HashRunsFromTheLastCharacter) {
  EXPECT_EQ(0u, CUIStringMap<int>::Hash(L""));
  EXPECT_EQ(0u, CUIStringMap<int>::Hash(nullptr));
  // Hash starts at 0 and folds h = h * 33 + c from the last character to the first, so a single
  // character hashes to its own code.
  EXPECT_EQ(97u, CUIStringMap<int>::Hash(L"a"));
  // "ab": 'b' first, then 'a': 98 * 33 + 97.
  EXPECT_EQ(98u * 33 + 97, CUIStringMap<int>::Hash(L"ab"));
  EXPECT_EQ((99u * 33 + 98) * 33 + 97, CUIStringMap<int>::Hash(L"abc"));
  // Wraps at 32 bits.
  unsigned h = 0;
  std::wstring key(20, L'z');
  for (size_t i = key.size(); i > 0; --i) h = h * 33 + key[i - 1];
  EXPECT_EQ(h, CUIStringMap<int>::Hash(key.c_str()));
}

TEST(UIStringMap, BucketCountIsAtLeastSixteen) {
  // Requests below 16, negative ones included, are raised to 16; the default map has 83 buckets.
  EXPECT_EQ(16, CUIStringMap<int>(3).GetBucketCount());
  EXPECT_EQ(16, CUIStringMap<int>(-1).GetBucketCount());
  EXPECT_EQ(83, CUIStringMap<int>().GetBucketCount());
}

TEST(UIStringMap, InsertFindSetRemove) {
  CUIStringMap<CUIString> map;
  EXPECT_TRUE(map.Insert(L"name", L"first"));
  EXPECT_FALSE(map.Insert(L"name", L"second"));
  // Insert refuses a present key and keeps its value, whereas Set replaces the value or adds the
  // key.
  EXPECT_STREQ(L"first", *map.Find(L"name")) << "a present key stays unchanged";
  EXPECT_EQ(nullptr, map.Find(L"Name")) << "keys are case-sensitive";
  EXPECT_STREQ(L"third", *map.Set(L"name", L"third"));
  EXPECT_STREQ(L"new", *map.Set(L"other", L"new"));
  EXPECT_EQ(2, map.GetSize());
  EXPECT_TRUE(map.Remove(L"name"));
  EXPECT_FALSE(map.Remove(L"name"));
  EXPECT_EQ(1, map.GetSize());
  map.RemoveAll();
  EXPECT_EQ(0, map.GetSize());
  EXPECT_EQ(nullptr, map.Find(L"other"));
}

// Keys of one bucket: found entries move to its front, which ForEach shows.
TEST(UIStringMap, FindMovesTheEntryToTheFrontOfItsBucket) {
  CUIStringMap<int> map(16);
  std::vector<std::wstring> keys;
  // Single-character keys hash to their own codes: 'A', 'Q' and 'a' are 65, 81 and 97, all 1
  // modulo 16, so all three share one bucket.
  for (wchar_t c = L'A'; keys.size() < 3; c = static_cast<wchar_t>(c + 16)) keys.push_back(std::wstring(1, c));
  ASSERT_EQ(CUIStringMap<int>::Hash(keys[0].c_str()) % 16, CUIStringMap<int>::Hash(keys[2].c_str()) % 16);
  for (size_t i = 0; i < keys.size(); ++i) map.Insert(keys[i].c_str(), static_cast<int>(i));
  auto order = [&map] {
    std::wstring seen;
    map.ForEach([&seen](const CUIString& key, int&) { seen += key.GetData(); });
    return seen;
  };
  EXPECT_EQ(keys[2] + keys[1] + keys[0], order()) << "inserted at the front";
  // A find with false leaves the bucket order unchanged, as the next check shows.
  map.Find(keys[0].c_str(), false);
  EXPECT_EQ(keys[2] + keys[1] + keys[0], order());
  EXPECT_EQ(0, *map.Find(keys[0].c_str()));
  EXPECT_EQ(keys[0] + keys[2] + keys[1], order());
  EXPECT_TRUE(map.Remove(keys[2].c_str()));
  EXPECT_EQ(keys[0] + keys[1], order());
}

// 5000 keys in 16 buckets give chains of about 312 entries; a sample taken every 97th key must
// still find its own value.
TEST(UIStringMap, ManyKeysInFewBuckets) {
  CUIStringMap<int> map(16);
  for (int i = 0; i < 5000; ++i) ASSERT_TRUE(map.Insert(std::to_wstring(i).c_str(), i));
  EXPECT_EQ(5000, map.GetSize());
  for (int i = 0; i < 5000; i += 97) EXPECT_EQ(i, *map.Find(std::to_wstring(i).c_str()));
}

// ---- Delegates ---------------------------------------------------------------

struct Recorder {
  std::vector<int>* log = nullptr;
  int id = 0;
  bool answer = true;
  // A false answer stops the source from calling later delegates.
  bool OnEvent(void* param) {
    log->push_back(id);
    return answer;
  }
  bool Other(void* param) {
    log->push_back(-id);
    return true;
  }
};

std::vector<int>* g_staticLog = nullptr;
// Reads an int through param, so each call of a source that holds this hook must pass an int.
bool StaticHook(void* param) {
  g_staticLog->push_back(*static_cast<int*>(param));
  return true;
}

TEST(EventSource, CallsInOrderAndStopsAtFirstFalse) {
  std::vector<int> log;
  Recorder a{&log, 1};
  Recorder b{&log, 2, false};
  Recorder c{&log, 3};
  CEventSource source;
  EXPECT_TRUE(source(nullptr)) << "empty answers true";
  source += MakeDelegate(&a, &Recorder::OnEvent);
  source += MakeDelegate(&b, &Recorder::OnEvent);
  source += MakeDelegate(&c, &Recorder::OnEvent);
  // b answers false, so c is never called and the log is {1, 2}; removing a delegate equal to b's
  // then lets a and c both run.
  EXPECT_FALSE(source(nullptr));
  EXPECT_EQ((std::vector<int>{1, 2}), log);
  source -= MakeDelegate(&b, &Recorder::OnEvent);
  log.clear();
  EXPECT_TRUE(source(nullptr));
  EXPECT_EQ((std::vector<int>{1, 3}), log);
}

TEST(EventSource, EqualDelegateIsAddedOnce) {
  std::vector<int> log;
  Recorder a{&log, 1};
  Recorder b{&log, 2};
  CEventSource source;
  source += MakeDelegate(&a, &Recorder::OnEvent);
  source += MakeDelegate(&a, &Recorder::OnEvent);
  source += MakeDelegate(&a, &Recorder::Other);  // same object, other function
  source += MakeDelegate(&b, &Recorder::OnEvent);  // same function, other object
  g_staticLog = &log;
  source += MakeDelegate(&StaticHook);
  source += MakeDelegate(&StaticHook);
  // Equality is object plus function: a/OnEvent once, a/Other, b/OnEvent and StaticHook once make
  // 4, called in the order they were added.
  EXPECT_EQ(4, source.GetSize());
  int value = 9;
  EXPECT_TRUE(source(&value));
  EXPECT_EQ((std::vector<int>{1, -1, 2, 9}), log);
}

// Removes its own delegate from the source while that source is calling it.
struct SelfRemover {
  CEventSource* source = nullptr;
  int calls = 0;
  bool OnEvent(void* param) {
    ++calls;
    *source -= MakeDelegate(this, &SelfRemover::OnEvent);
    return true;
  }
};

TEST(EventSource, DelegateMayRemoveItselfWhileCalled) {
  CEventSource source;
  SelfRemover remover{&source};
  std::vector<int> log;
  Recorder after{&log, 5};
  source += MakeDelegate(&remover, &SelfRemover::OnEvent);
  source += MakeDelegate(&after, &Recorder::OnEvent);
  // `after` must still run on the first call, so removing the current entry must not make the call
  // loop skip the next one; the log {5, 5} shows it ran both times.
  EXPECT_TRUE(source(nullptr));
  EXPECT_TRUE(source(nullptr));
  EXPECT_EQ(1, remover.calls);
  EXPECT_EQ((std::vector<int>{5, 5}), log);
}

}  // namespace
