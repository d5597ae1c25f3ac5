// Copy and paste of elements through the shell's clipboard.
#include "editor/clipboard.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "document/parameter_file.h"
#include "editor/commands.h"
#include "editor/frame.h"
#include "editor/notices.h"
#include "editor/panel.h"
#include "editor/session.h"
#include "editor/sprites.h"

namespace korvane {

namespace {

constexpr char Alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
// Both markers are negative, so neither can be mistaken for a digit value, 0 to 63.
constexpr int NotInAlphabet = -1, Skipped = -2;
// Three full sample blocks make a file of about 3.2 MB; text past this holds no parameter file.
constexpr std::size_t LongestClipboardText = std::size_t{8} << 20;
// The element count is the first byte after the header; PasteElements reads it there to tell how
// many elements were offered.
constexpr int CountByteOffset = ParameterFileHeaderBytes;

// Maps each byte value to its digit, 0 to 63, or to one of the two markers. '=' stays
// NotInAlphabet, so DecodeBase64 has to test for padding before it looks a character up.
std::array<int, 256> DecodingTable() {
  std::array<int, 256> table;
  // The array starts uninitialised, and 0 would stand for the digit 'A', so every entry needs the
  // marker first.
  table.fill(NotInAlphabet);
  for (int i = 0; i < 64; ++i)
    table[static_cast<unsigned char>(Alphabet[i])] = i;
  for (char c : {'\n', '\r', ' ', '\t'})
    table[static_cast<unsigned char>(c)] = Skipped;
  return table;
}

std::string Plural(int count, const char* what) {
  return std::to_string(count) + " " + what + (count == 1 ? "" : "s");
}

// A document of the elements to copy: the selected ones in slot order, or the current one alone.
SoundDocument ElementsToCopy(const SoundDocument& document) {
  SoundDocument copied;
  auto take = [&](const SoundElement& element) {
    const int slot = copied.count;
    // Without a buffer the sample is left out: count has not moved yet, so the next element taken
    // uses the same slot and the copy has no gaps.
    if (element.kind == Sample && !EnsureSampleBuffer(copied, slot))
      return;
    SoundElement& to = copied.elements[slot];
    to.kind = element.kind;
    to.muted = element.muted;
    to.start = element.start;
    to.row = element.row;
    to.length = element.length;
    to.params = element.params;
    if (element.kind == Sample && element.samples)
      std::copy_n(element.samples.get(), ElementBufferLength, to.samples.get());
    ++copied.count;
  };
  for (int slot = 0; slot < document.count; ++slot) {
    if (document.elements[slot].selected)
      take(document.elements[slot]);
  }
  if (copied.count == 0 && HasCurrentElement(document))
    take(document.elements[document.CurrentElement]);
  return copied;
}

// Whether two blocks would cover each other on the canvas.
bool Covers(const ElementFields& a, const ElementFields& b) {
  return a.start < b.start + b.length && b.start < a.start + a.length && a.row < b.row + BlockHeight &&
         b.row < a.row + BlockHeight;
}

bool CoversAnother(const SoundDocument& document, int slot) {
  for (int other = 0; other < document.count; ++other) {
    if (other != slot && Covers(document.elements[slot], document.elements[other]))
      return true;
  }
  return false;
}

constexpr int LastRow = CanvasHeight - BlockHeight;

// The nearest row from `row` on, in the direction, where the block covers no other; −1 when none.
int FreeRow(SoundDocument& document, int slot, int row, int direction) {
  SoundElement& pasted = document.elements[slot];
  for (int candidate = row; candidate >= 0 && candidate <= LastRow; candidate += direction) {
    pasted.row = static_cast<uint16_t>(candidate);
    if (!CoversAnother(document, slot))
      return candidate;
  }
  return -1;
}

// A pasted block that would lie on another is put beside it: on the next free row below, else the next
// free one above. Three blocks ten rows high always leave one of the canvas's 270 rows free.
void PlaceBesideOthers(SoundDocument& document, int firstPasted) {
  for (int slot = firstPasted; slot < document.count; ++slot) {
    SoundElement& pasted = document.elements[slot];
    if (!CoversAnother(document, slot))
      continue;
    const int row = pasted.row;
    int free = FreeRow(document, slot, row, 1);
    if (free < 0)
      free = FreeRow(document, slot, row, -1);
    pasted.row = static_cast<uint16_t>(free >= 0 ? free : row);
  }
}

void TellPasted(EditorSession& session, LoadResult result, int offered, int added) {
  if (result != LoadResult::Merged) {
    ShowNotice(session, "Not pasted: damaged elements");
  } else if (added == 0 && offered > 0) {
    ShowNotice(session, FullNotice);
  } else if (added < offered) {
    ShowNotice(session, "Pasted " + std::to_string(added) + " of " + Plural(offered, "element") + ": full");
  } else {
    ShowNotice(session, "Pasted " + Plural(added, "element"));
  }
}

}  // namespace

std::string EncodeBase64(const std::vector<uint8_t>& bytes) {
  std::string text;
  // Four characters for every three bytes begun: 4 bytes give (4 + 2) / 3 * 4 = 8.
  text.reserve((bytes.size() + 2) / 3 * 4);
  for (std::size_t i = 0; i < bytes.size(); i += 3) {
    const std::size_t left = bytes.size() - i;
    // Bytes missing from the last group count as zero bits. For 0x4D 0x61 the group is 0x4D6100,
    // its digits are 19, 22 and 4, and the text is "TWE=".
    const uint32_t group =
        (bytes[i] << 16) | (left > 1 ? bytes[i + 1] << 8 : 0) | (left > 2 ? bytes[i + 2] : 0);
    text += Alphabet[(group >> 18) & 63];
    text += Alphabet[(group >> 12) & 63];
    text += left > 1 ? Alphabet[(group >> 6) & 63] : '=';
    text += left > 2 ? Alphabet[group & 63] : '=';
  }
  return text;
}

// Decodes text from index from onwards, replacing what bytes held. After a false return bytes may
// still hold the groups decoded before the fault, so callers must go by the result. Nothing after
// from decodes to no bytes and true.
bool DecodeBase64(const std::string& text, std::size_t from, std::vector<uint8_t>& bytes) {
  static const std::array<int, 256> table = DecodingTable();
  bytes.clear();
  uint32_t group = 0;
  int digits = 0, padding = 0;
  for (std::size_t i = from; i < text.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(text[i]);
    if (c == '=') {
      ++padding;
      continue;
    }
    const int value = table[c];
    if (value == Skipped)
      continue;
    if (value == NotInAlphabet || padding > 0)
      return false;  // a digit after the padding, or a character no encoder writes
    group = (group << 6) | static_cast<uint32_t>(value);
    if (++digits == 4) {
      bytes.push_back(static_cast<uint8_t>(group >> 16));
      bytes.push_back(static_cast<uint8_t>(group >> 8));
      bytes.push_back(static_cast<uint8_t>(group));
      group = 0;
      digits = 0;
    }
  }
  // A last group of two or three digits carries one or two bytes; one digit alone carries none.
  if (digits == 1 || (digits > 0 && digits + padding != 4) || (digits == 0 && padding > 0))
    return false;
  // Two digits hold 12 bits, so the byte is found 4 bits up; three hold 18, so the first is 10 up
  // and the second 2 up. "TWE=" gives 0x4D and 0x61 again.
  if (digits >= 2)
    bytes.push_back(static_cast<uint8_t>(group >> (6 * digits - 8)));
  if (digits == 3)
    bytes.push_back(static_cast<uint8_t>(group >> 2));
  return true;
}

std::string ElementsAsClipboardText(const std::vector<uint8_t>& parameterFile) {
  return ClipboardPrefix + EncodeBase64(parameterFile);
}

bool ElementsFromClipboardText(const std::string& text, std::vector<uint8_t>& parameterFile) {
  const std::size_t prefix = std::strlen(ClipboardPrefix);
  // Text shorter than the prefix compares unequal, so an empty clipboard is refused here too.
  if (text.size() > LongestClipboardText || text.compare(0, prefix, ClipboardPrefix) != 0)
    return false;
  return DecodeBase64(text, prefix, parameterFile);
}

void CopySelection(EditorSession& session) {
  ClipboardPort* clipboard = session.ports.clipboard;
  if (!clipboard)
    return;
  const SoundDocument copied = ElementsToCopy(session.document);
  if (copied.count == 0) {
    ShowNotice(session, "Nothing to copy: select elements first");
    return;
  }
  clipboard->SetText(ElementsAsClipboardText(ParameterFileBytes(copied)));
  ShowNotice(session, "Copied " + Plural(copied.count, "element"));
}

void PasteElements(EditorSession& session) {
  ClipboardPort* clipboard = session.ports.clipboard;
  if (!clipboard)
    return;
  SoundDocument& document = session.document;
  std::vector<uint8_t> file;
  if (!ElementsFromClipboardText(clipboard->Text(), file)) {
    ShowNotice(session, "Nothing to paste");
    return;
  }
  const int before = document.count;
  const int offered = file.size() > static_cast<std::size_t>(CountByteOffset) ? file[CountByteOffset] : 0;
  std::array<bool, MaxElements> selected{};
  for (int slot = 0; slot < MaxElements; ++slot)
    selected[slot] = document.elements[slot].selected;
  const int current = document.CurrentElement;
  // As a file dropped on the canvas: the new elements join the old ones, as many as fit.
  const LoadResult result = LoadParameterBytes(document, file.data(), file.size(), LoadMode::Merge);
  if (result != LoadResult::Merged) {
    // Unlike a damaged file dropped, a damaged paste leaves even the selection alone.
    for (int slot = 0; slot < MaxElements; ++slot)
      document.elements[slot].selected = selected[slot];
    document.CurrentElement = current;
  } else if (document.count > before) {
    PlaceBesideOthers(document, before);
    RebuildOrder(document);
    document.mixStale = true;
  }
  MarkChanged(session, ChangedCanvas | ChangedFrame | ChangedScreen);
  TellPasted(session, result, offered, document.count - before);
}

}  // namespace korvane
