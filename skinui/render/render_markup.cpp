// Text with inline tags. The text is read once into styled pieces (words,
// images, breaks, pen moves), the pieces are laid out into lines, and the
// lines are drawn or only measured. Tags that are not well formed are text;
// nothing reads beyond the terminator.
#include <algorithm>
#include <atomic>
#include <cwchar>
#include <string>
#include <utility>
#include <vector>

#include "skinui/base/attribute_values.h"
#include "skinui/render/image_attribute.h"
#include "skinui/render/render_types.h"
#include "skinui/render/renderer.h"
#include "skinui/base/language_strings.h"
#include "skinui/render/render_resources.h"
#include "utils/gdi.h"

namespace SkinUI {
namespace {

enum class VAlign { kBottom, kCenter, kTop };

// The state that tags change; each piece gets a copy, so later tags never alter pieces already
// read.
struct Style {
  HFONT font = nullptr;
  DWORD color = 0;
  // -1 means the piece is not part of a link.
  int link = -1;  // index into the links of the text
  bool selected = false;
  VAlign valign = VAlign::kBottom;
  int paragraphSpacing = 0;
  int lineHeight = 0;  // 0: from the content
};

// One unit of layout. Text pieces carry a run of characters, and image pieces carry the source
// rectangle of a single frame.
struct Piece {
  enum Kind { kText, kImage, kBreak, kMove } kind = kText;
  std::wstring text;
  Style style;
  const ImageEntry* image = nullptr;
  RECT source = {};
  int amount = 0;  // break: extra spacing before the next line; move: pixels
};

// Deeper nesting than this is treated as text, so a hostile text cannot grow
// the state stack without bound.
constexpr size_t kMaxNesting = 64;

// Font ids for the bold, italic, underlined and described fonts that markup
// creates in a manager; far above the ids skins use.
std::atomic<int> g_nextMarkupFontId{1 << 24};

// False for an empty word, so a missing size or index is never taken as a number.
bool IsDigits(const std::wstring& word) {
  return !word.empty() && std::all_of(word.begin(), word.end(), [](wchar_t c) { return c >= L'0' && c <= L'9'; });
}

std::wstring Lower(std::wstring text) {
  for (wchar_t& c : text) c = static_cast<wchar_t>(towlower(c));
  return text;
}

// Splits on spaces only; runs of spaces give no empty words, so "  a  b " yields "a" and "b".
std::vector<std::wstring> Words(const std::wstring& text) {
  std::vector<std::wstring> words;
  size_t i = 0;
  while (i < text.size()) {
    while (i < text.size() && text[i] == L' ') ++i;
    const size_t start = i;
    while (i < text.size() && text[i] != L' ') ++i;
    if (i > start) words.push_back(text.substr(start, i - start));
  }
  return words;
}

// Turns markup into pieces in one pass. Text collects in buffer_ until Flush, which is called
// before every style change so buffered text keeps the style it was read with, and saved_ is a
// stack of styles restored by closing tags.
class MarkupReader {
 public:
  MarkupReader(IRenderResources* resources, const Style& initial, bool singleLine)
      : resources_(resources), style_(initial), singleLine_(singleLine) {}

  // A newline always flushes and adds a break, even for single-line text, unlike the n tag, which
  // single-line mode ignores.
  void Read(const wchar_t* text) {
    const wchar_t* p = text;
    while (*p != L'\0') {
      if (*p == L'\n') {
        Flush();
        AddBreak(0);
        ++p;
        continue;
      }
      if (*p == L'<' || *p == L'{') {
        const wchar_t close = *p == L'<' ? L'>' : L'}';
        // "<{>", "<}>", "{<}", "{>}": the middle character as text.
        const wchar_t middle = p[1];
        // p[1] is checked for the terminator before p[2] is read, so a bracket at the end of the
        // text never reads past it.
        if (!raw_ && middle != L'\0' && p[2] == close &&
            ((close == L'>' && (middle == L'{' || middle == L'}')) ||
             (close == L'}' && (middle == L'<' || middle == L'>')))) {
          buffer_ += middle;
          p += 3;
          continue;
        }
        if (const wchar_t* next = TryTag(p, close)) {
          p = next;
          continue;
        }
      }
      // Anything that is not a recognised tag, including a rejected bracket, is kept as text.
      buffer_ += *p++;
    }
    Flush();
  }

  std::vector<Piece>& Pieces() { return pieces_; }
  std::vector<CUIString>& Links() { return links_; }
  void SetHoverLink(const CUIString& name) { hoverLink_ = name; }

 private:
  // The tag letter matched by its closing tag, and the style to restore when it closes.
  struct Saved {
    wchar_t letter;
    Style style;
  };

  // Reads the tag at `p` (an opening bracket); the position after it, or null
  // when it is not a tag and the bracket is text.
  const wchar_t* TryTag(const wchar_t* p, wchar_t close) {
    const wchar_t* q = p + 1;
    const bool closing = *q == L'/';
    if (closing) ++q;
    const wchar_t letter = *q;
    // A tag is one lowercase letter followed by a space or the close bracket, so "<b>" is a tag
    // and "<bold>" is text.
    if (letter < L'a' || letter > L'z') return nullptr;
    if (q[1] != L' ' && q[1] != close) return nullptr;
    const wchar_t* end = q + 1;
    while (*end != L'\0' && *end != close) ++end;
    // An unclosed bracket is text, and the scan stops at the terminator.
    if (*end != close) return nullptr;
    // Inside raw text, only the closing r tag is read as a tag.
    if (raw_ && !(closing && letter == L'r')) return nullptr;
    std::wstring argument(q + 1, end);
    // The argument is trimmed at both ends.
    const size_t first = argument.find_first_not_of(L' ');
    argument = first == std::wstring::npos ? std::wstring() : argument.substr(first);
    while (!argument.empty() && argument.back() == L' ') argument.pop_back();
    if (closing) {
      // A closing tag is always consumed, even one that matches nothing open.
      Close(letter);
    } else if (!Open(letter, argument)) {
      return nullptr;
    }
    return end + 1;
  }

  // Searches from the top of the stack for the most recent tag with this letter. Everything opened
  // after it is dropped as well, so in "<b><c red>x</b>y" the y is neither bold nor red.
  void Close(wchar_t letter) {
    for (size_t i = saved_.size(); i-- > 0;) {
      if (saved_[i].letter != letter) continue;
      Flush();
      style_ = saved_[i].style;
      saved_.resize(i);
      if (letter == L'r') raw_ = false;
      return;
    }
  }

  // Unknown letters, and an opening past the nesting limit, return false so the tag shows as text.
  // i with an argument is an image and without one is italic.
  bool Open(wchar_t letter, const std::wstring& argument) {
    static const wchar_t kKnown[] = L"abcfinprsuvxy";
    if (!wcschr(kKnown, letter)) return false;
    // Tags that stand alone change no state and keep none.
    if (letter == L'n') {
      Flush();
      if (!singleLine_) AddBreak(0);
      return true;
    }
    if (letter == L'x') {
      Flush();
      Piece move;
      move.kind = Piece::kMove;
      move.style = style_;
      // A non-numeric amount reads as 0; a negative one moves the pen left.
      move.amount = static_cast<int>(wcstol(argument.c_str(), nullptr, 10));
      pieces_.push_back(move);
      return true;
    }
    if (letter == L'i' && !argument.empty()) {
      Flush();
      AddImage(argument);
      return true;
    }
    if (saved_.size() >= kMaxNesting) return false;
    Flush();
    saved_.push_back({letter, style_});
    switch (letter) {
      case L'a': {
        // A link's index is its position in links_, which is how link names are filled in after
        // drawing.
        style_.link = static_cast<int>(links_.size());
        links_.push_back(CUIString(argument.c_str()));
        // The link under the mouse in the previous drawing gets the hover colour.
        const bool hover = !hoverLink_.IsEmpty() && hoverLink_ == argument.c_str();
        style_.color = hover ? resources_->GetDefaultLinkHoverFontColor() : resources_->GetDefaultLinkFontColor();
        break;
      }
      case L'b':
        style_.font = Variant(style_.font, true, false, false);
        break;
      case L'c':
        style_.color = AttributeColor(argument.c_str(), false);
        break;
      case L'f':
        style_.font = DescribedFont(argument);
        break;
      case L'i':
        style_.font = Variant(style_.font, false, false, true);
        break;
      case L'p':
        // A p tag adds its spacing in pixels before the next line and keeps the current style
        // until it closes.
        if (!singleLine_) AddBreak(static_cast<int>(wcstol(argument.c_str(), nullptr, 10)));
        break;
      case L'r':
        raw_ = true;
        break;
      case L's':
        style_.selected = true;
        break;
      case L'u':
        style_.font = Variant(style_.font, false, true, false);
        break;
      case L'v':
        // Any argument other than "center" or "top" aligns to the bottom.
        style_.valign = argument == L"center" ? VAlign::kCenter : argument == L"top" ? VAlign::kTop : VAlign::kBottom;
        break;
      case L'y':
        // Negative heights become 0, which takes the height from the content.
        style_.lineHeight = std::max(0, static_cast<int>(wcstol(argument.c_str(), nullptr, 10)));
        break;
      default:
        break;
    }
    return true;
  }

  // Reuses a matching font or adds one under a fresh id; if adding fails, the current font is
  // kept.
  HFONT FindOrAddFont(const wchar_t* face, int size, bool bold, bool underline, bool italic) {
    if (HFONT font = resources_->GetFont(face, size, bold, underline, italic)) return font;
    HFONT font = resources_->AddFont(g_nextMarkupFontId.fetch_add(1), face, size, bold, underline, italic);
    return font ? font : style_.font;
  }

  // The flags are added to the base font's own, so nested b and i tags give a bold italic font.
  // Unknown fonts fall back to the default font's description.
  HFONT Variant(HFONT base, bool bold, bool underline, bool italic) {
    const FontEntry* info = resources_->GetFontInfo(base);
    if (!info) info = resources_->GetDefaultFontInfo();
    if (!info) return base;
    return FindOrAddFont(info->faceName, info->size, info->bold || bold, info->underline || underline,
                         info->italic || italic);
  }

  // "f 3" by index; "f Tahoma 14 bold" by description (size 10 when absent).
  HFONT DescribedFont(const std::wstring& argument) {
    const std::vector<std::wstring> words = Words(argument);
    if (words.empty()) return style_.font;
    // A leading number selects a font by index.
    if (IsDigits(words[0])) return resources_->GetFont(static_cast<int>(wcstol(words[0].c_str(), nullptr, 10)));
    int size = 10;
    if (words.size() > 1 && IsDigits(words[1])) size = static_cast<int>(wcstol(words[1].c_str(), nullptr, 10));
    // Everything after the face name is searched case-insensitively, so "Tahoma 14 BOLD italic" is
    // bold and italic.
    const std::wstring rest = Lower(argument.substr(words[0].size()));
    return FindOrAddFont(words[0].c_str(), size, rest.find(L"bold") != std::wstring::npos,
                         rest.find(L"underline") != std::wstring::npos, rest.find(L"italic") != std::wstring::npos);
  }

  // "i name [frames [frame]]" or "i file='name' [frames [frame]]" (or res=
  // with restype=).
  void AddImage(const std::wstring& argument) {
    std::wstring name, type, rest;
    if (argument.compare(0, 5, L"file=") == 0 || argument.compare(0, 4, L"res=") == 0) {
      const ImageAttribute parsed = ParseImageAttribute(argument.c_str());
      name = parsed.name.GetData();
      if (parsed.typed) type = parsed.resourceType.GetData();
      // The frame numbers are whatever follows the last quote.
      const size_t last = argument.rfind(L'\'');
      rest = last == std::wstring::npos ? std::wstring() : argument.substr(last + 1);
      // The name coming back as the whole argument means it could not be parsed.
      if (name == argument) return;  // not well formed
    } else {
      const size_t space = argument.find(L' ');
      name = argument.substr(0, space);
      rest = space == std::wstring::npos ? std::wstring() : argument.substr(space);
    }
    const ImageEntry* image = resources_->GetImageEx(name.c_str(), type.empty() ? nullptr : type.c_str());
    if (!image || image->width <= 0 || image->height <= 0) return;  // takes no space
    const std::vector<std::wstring> numbers = Words(rest);
    int frames = numbers.size() > 0 ? static_cast<int>(wcstol(numbers[0].c_str(), nullptr, 10)) : 1;
    // Frames are clamped to [1, width], and an out-of-range frame becomes 0. With width 100 and 3
    // frames, frameWidth is 33 and frame 2 reads columns 66 to 99.
    frames = std::clamp(frames, 1, image->width);
    int frame = numbers.size() > 1 ? static_cast<int>(wcstol(numbers[1].c_str(), nullptr, 10)) : 0;
    if (frame < 0 || frame >= frames) frame = 0;
    const int frameWidth = image->width / frames;
    Piece piece;
    piece.kind = Piece::kImage;
    piece.style = style_;
    piece.image = image;
    piece.source = {frame * frameWidth, 0, (frame + 1) * frameWidth, image->height};
    pieces_.push_back(piece);
  }

  void AddBreak(int spacing) {
    Piece piece;
    piece.kind = Piece::kBreak;
    piece.style = style_;
    // The break's own spacing is added to the style's paragraph spacing.
    piece.amount = spacing + style_.paragraphSpacing;
    pieces_.push_back(piece);
  }

  void Flush() {
    if (buffer_.empty()) return;
    Piece piece;
    piece.kind = Piece::kText;
    // The swap leaves the buffer empty for the next run.
    piece.text.swap(buffer_);
    piece.style = style_;
    pieces_.push_back(piece);
  }

  IRenderResources* resources_;
  Style style_;
  bool singleLine_;
  bool raw_ = false;
  std::wstring buffer_;
  std::vector<Saved> saved_;
  std::vector<Piece> pieces_;
  std::vector<CUIString> links_;
  CUIString hoverLink_;
};

// One piece, or part of a text piece, placed on a line; x is measured from the line's left edge.
struct Placed {
  const Piece* piece = nullptr;
  std::wstring text;  // the part of the piece's text on this line
  int x = 0;
  int width = 0;
  int height = 0;
};

// top includes the spacing added by breaks above the line.
struct Line {
  std::vector<Placed> items;
  int width = 0;
  int height = 0;
  int top = 0;  // from the top of the text
};

// Lays pieces out left to right with pen x_, wrapping unless DT_SINGLELINE is set. lines_ starts
// with one empty line so back() is always valid, and Finish closes the last line.
class LineBuilder {
 public:
  LineBuilder(HDC dc, int maxWidth, UINT style) : dc_(dc), maxWidth_(maxWidth), style_(style) {
    lines_.emplace_back();
  }

  void Add(const Piece& piece) {
    // After an ellipsis, everything up to the next break is dropped; in single-line mode, nothing
    // after it is laid out.
    if (truncated_) {
      if (piece.kind == Piece::kBreak && !(style_ & DT_SINGLELINE)) truncated_ = false;
      else return;
    }
    switch (piece.kind) {
      case Piece::kBreak:
        NewLine(piece.amount, piece.style);
        break;
      case Piece::kMove:
        x_ += piece.amount;
        break;
      case Piece::kImage:
        AddImage(piece);
        break;
      case Piece::kText:
        AddText(piece);
        break;
    }
  }

  std::vector<Line>& Finish(const Style& initial) {
    Close(initial);
    return lines_;
  }

 private:
  // Metrics are cached per font handle and searched linearly.
  const TEXTMETRICW& Metrics(HFONT font) {
    for (auto& known : metrics_) {
      if (known.first == font) return known.second;
    }
    TEXTMETRICW tm = {};
    Utils::ScopedSelect selected(dc_, font);
    GetTextMetricsW(dc_, &tm);
    metrics_.emplace_back(font, tm);
    return metrics_.back().second;
  }

  int Extent(const Piece& piece, const std::wstring& text) {
    SIZE size = {};
    Utils::ScopedSelect selected(dc_, piece.style.font);
    GetTextExtentPoint32W(dc_, text.c_str(), static_cast<int>(text.size()), &size);
    return size.cx;
  }

  // How many characters of `text` fit into `width` (at least one, so that a
  // line always moves on).
  size_t Fit(const Piece& piece, const std::wstring& text, int width) {
    int fit = 0;
    SIZE size = {};
    Utils::ScopedSelect selected(dc_, piece.style.font);
    GetTextExtentExPointW(dc_, text.c_str(), static_cast<int>(text.size()), std::max(width, 0), &fit, nullptr,
                          &size);
    return static_cast<size_t>(std::clamp(fit, 1, static_cast<int>(text.size())));
  }

  bool Wraps() const { return !(style_ & DT_SINGLELINE); }
  int Room() const { return maxWidth_ - x_; }

  // The line's height grows to its tallest item or to the style's fixed line height, whichever is
  // larger.
  void Place(const Piece& piece, std::wstring text, int width, int height) {
    Placed placed;
    placed.piece = &piece;
    placed.text = std::move(text);
    placed.x = x_;
    placed.width = width;
    placed.height = height;
    lines_.back().items.push_back(std::move(placed));
    x_ += width;
    lineHeight_ = std::max({lineHeight_, height, piece.style.lineHeight});
  }

  void AddImage(const Piece& piece) {
    const int width = piece.source.right - piece.source.left;
    const int height = piece.source.bottom - piece.source.top;
    // An image wraps only when it is not already at the start of a line.
    if (Wraps() && x_ > 0 && width > Room()) NewLine(0, piece.style);
    Place(piece, std::wstring(), width, height);
  }

  // Each word is measured together with its trailing spaces, so spacing is part of the width.
  void AddText(const Piece& piece) {
    const int height = Metrics(piece.style.font).tmHeight;
    const std::wstring& text = piece.text;
    size_t i = 0;
    while (i < text.size()) {
      // A word with the spaces that follow it.
      size_t end = i;
      while (end < text.size() && text[end] != L' ') ++end;
      while (end < text.size() && text[end] == L' ') ++end;
      std::wstring word = text.substr(i, end - i);
      int width = Extent(piece, word);
      if (width > Room()) {
        // In single-line mode without DT_END_ELLIPSIS, the word is placed anyway and overflows;
        // drawing is clipped later.
        if (!Wraps()) {
          if (style_ & DT_END_ELLIPSIS) {
            PlaceEllipsis(piece, word, height);
            return;
          }
        } else if (x_ > 0) {
          NewLine(0, piece.style);
          continue;  // the same word again, at the start of the new line
        } else {
          // A word wider than the whole line is cut where it stops fitting.
          const size_t fit = Fit(piece, word, Room());
          if (fit < word.size()) {
            end = i + fit;
            word.resize(fit);
            width = Extent(piece, word);
          }
        }
      }
      Place(piece, std::move(word), width, height);
      i = end;
    }
  }

  // Keeps the longest prefix that fits next to "..."; the loop trims back because Fit returns at
  // least one character. When the room is no wider than the dots, only the dots are shown.
  void PlaceEllipsis(const Piece& piece, const std::wstring& word, int height) {
    static const std::wstring kDots = L"...";
    const int dots = Extent(piece, kDots);
    size_t keep = 0;
    if (Room() > dots) {
      keep = Fit(piece, word, Room() - dots);
      while (keep > 0 && Extent(piece, word.substr(0, keep)) > Room() - dots) --keep;
    }
    std::wstring shown = word.substr(0, keep) + kDots;
    Place(piece, shown, Extent(piece, shown), height);
    truncated_ = true;
  }

  void Close(const Style& style) {
    Line& line = lines_.back();
    line.width = x_;
    // A line with no items takes its height from the given style's font.
    line.height = lineHeight_ > 0 ? lineHeight_ : Metrics(style.font).tmHeight;
    line.top = top_;
    top_ += line.height;
  }

  void NewLine(int spacing, const Style& style) {
    Close(style);
    // Negative spacing is ignored.
    top_ += std::max(0, spacing);
    lines_.emplace_back();
    x_ = 0;
    lineHeight_ = 0;
  }

  HDC dc_;
  int maxWidth_;
  UINT style_;
  std::vector<Line> lines_;
  std::vector<std::pair<HFONT, TEXTMETRICW>> metrics_;
  int x_ = 0;
  int top_ = 0;
  int lineHeight_ = 0;
  bool truncated_ = false;
};

// Places an item inside its line. With a 20-pixel line and a 14-pixel item, top gives 0, center 3
// and bottom 6.
int VerticalOffset(const Placed& item, const Line& line) {
  switch (item.piece->style.valign) {
    case VAlign::kTop:
      return 0;
    case VAlign::kCenter:
      return (line.height - item.height) / 2;
    default:
      return line.height - item.height;
  }
}

}  // namespace

void CRenderer::DrawMarkupText(HDC dc, IRenderResources* resources, RECT& rc, const wchar_t* text, DWORD color,
                               RECT* linkRects, CUIString* linkNames, int& linkCount, int font, UINT style) {
  // Links are reported only when both arrays are given, and at most linkCount of them, the value
  // passed in.
  const int capacity = linkRects && linkNames ? std::max(linkCount, 0) : 0;
  if (!dc || !resources || !text || *text == L'\0' || IsRectEmpty(&rc)) {
    linkCount = 0;
    return;
  }
  const bool measuring = (style & DT_CALCRECT) != 0;
  // Language tokens are replaced before the markup is read, so replacements may contain tags.
  const CUIString replaced = LanguageStrings::ReplaceTokens(text);

  Style initial;
  initial.font = resources->GetFont(font);
  initial.color = color;
  MarkupReader reader(resources, initial, (style & DT_SINGLELINE) != 0);
  // The hover link is found from the rectangles of the previous drawing, which is why this runs
  // before reading.
  if (!measuring) {
    const POINT mouse = resources->GetMousePos();
    for (int i = 0; i < capacity; ++i) {
      if (PtInRect(&linkRects[i], mouse)) {
        reader.SetHoverLink(linkNames[i]);
        break;
      }
    }
  }
  reader.Read(replaced.GetData());

  const int maxWidth = rc.right - rc.left;
  LineBuilder builder(dc, maxWidth, style);
  for (const Piece& piece : reader.Pieces()) builder.Add(piece);
  std::vector<Line>& lines = builder.Finish(initial);

  int widest = 0;
  for (const Line& line : lines) widest = std::max(widest, line.width);
  // There is always at least one line, since the builder starts with one.
  const int height = lines.back().top + lines.back().height;
  if (measuring) {
    // Measuring narrows the rectangle to the widest line but never widens it, and sets the height
    // to the content's.
    rc.right = std::min<LONG>(rc.right, rc.left + widest);
    rc.bottom = rc.top + height;
    linkCount = 0;
    return;
  }

  int top = rc.top;
  // With content taller than the rectangle, the offset is negative and the text starts above it.
  if (style & DT_VCENTER) top += (rc.bottom - rc.top - height) / 2;
  else if (style & DT_BOTTOM) top += rc.bottom - rc.top - height;

  RenderClip clip;
  ClipToRect(dc, rc, clip);
  const int oldMode = SetBkMode(dc, TRANSPARENT);
  const COLORREF oldText = GetTextColor(dc);
  // The background colour shows only behind selected text, which is drawn opaque.
  const COLORREF oldBack = SetBkColor(dc, ToColorRef(resources->GetDefaultSelectedBkColor()));

  struct LinkArea {
    int link;
    RECT area;
  };
  std::vector<LinkArea> areas;
  for (size_t n = 0; n < lines.size(); ++n) {
    const Line& line = lines[n];
    int left = rc.left;
    // Each line is aligned on its own.
    if (style & DT_CENTER) left += (maxWidth - line.width) / 2;
    else if (style & DT_RIGHT) left += maxWidth - line.width;
    for (const Placed& item : line.items) {
      const Piece& piece = *item.piece;
      const int itemTop = top + line.top + VerticalOffset(item, line);
      const RECT area = {left + item.x, itemTop, left + item.x + item.width, itemTop + item.height};
      if (piece.kind == Piece::kImage) {
        BitmapDraw draw;
        draw.rc = area;
        draw.paint = rc;
        draw.source = piece.source;
        draw.hasAlpha = piece.image->hasAlpha;
        DrawBitmap(dc, piece.image->bitmap.Get(), draw);
      } else {
        Utils::ScopedSelect selected(dc, piece.style.font);
        SetTextColor(dc, ToColorRef(piece.style.color));
        SetBkMode(dc, piece.style.selected ? OPAQUE : TRANSPARENT);
        TextOutW(dc, area.left, area.top, item.text.c_str(), static_cast<int>(item.text.size()));
      }
      if (piece.style.link < 0) continue;
      // One area per link and line.
      if (!areas.empty() && areas.back().link == piece.style.link && areas.back().area.top == line.top + top) {
        areas.back().area.right = area.right;
      } else {
        // Areas span the full line height, whatever the item's own height.
        areas.push_back({piece.style.link, {area.left, top + line.top, area.right, top + line.top + line.height}});
      }
    }
  }
  SetTextColor(dc, oldText);
  // The old colour and mode are restored only when reading them succeeded.
  if (oldBack != CLR_INVALID) SetBkColor(dc, oldBack);
  if (oldMode) SetBkMode(dc, oldMode);

  // Unused slots are emptied, and linkCount reports how many were filled.
  int filled = 0;
  for (const LinkArea& area : areas) {
    if (filled >= capacity) break;
    linkRects[filled] = area.area;
    linkNames[filled] = reader.Links()[static_cast<size_t>(area.link)];
    ++filled;
  }
  for (int i = filled; i < capacity; ++i) {
    SetRectEmpty(&linkRects[i]);
    linkNames[i].Empty();
  }
  linkCount = filled;
}

}  // namespace SkinUI
