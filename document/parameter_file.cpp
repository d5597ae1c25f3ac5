/*
 * Turns a composition into the bytes of a parameter file and back, and works out the names it is
 * saved and shown under. Saving serialises the elements in memory and hands the bytes to
 * WriteOutputFile. Loading, from a path or from memory, runs through LoadFromBytes: header check,
 * complete parse into a StoredComposition, sample buffers, and last the change to the document's
 * elements. Parsed samples are pointers into the loaded bytes, so those bytes have to outlive the
 * placing. The loader that takes a path also handles the document's stem and its shown name.
 */
#include "document/parameter_file.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "files/input_file.h"

namespace korvane {

namespace {

constexpr uint8_t LeadByte = 4;
constexpr std::size_t ArraysOffset = ParameterFileHeaderBytes + 1;  // after the count byte
// kind 1, muted 1, start 4, row 2, length 4 and 14 parameters of 4 bytes
constexpr std::size_t ArrayBytesPerElement = 68;
constexpr std::size_t SampleBlockHeaderBytes = 4;
// Three sample blocks of the largest count a file may hold; nothing past this can belong to a valid file.
constexpr std::size_t LargestParameterFileBytes =
    ArraysOffset +
    MaxElements * (ArrayBytesPerElement + SampleBlockHeaderBytes + 2 * (MaxStoredSampleCount - 1));

// A merged element that lands within 10 pixels in time and 6 rows of an existing one is lifted 5 rows,
// but never above row 2, so the two blocks do not hide each other on the canvas.
constexpr int NearStart = 10;
// Both limits are strict: starts 9 pixels apart are near and 10 are not; rows 5 apart are near and
// 6 are not.
constexpr int NearRow = 6;
constexpr int RowLift = 5;
constexpr int HighestLiftedRow = 2;

// The three numbers belong together: 3 characters, three dots and 34 characters fill the limit of
// 40 exactly.
constexpr int TitleHeadCharacters = 3;
constexpr int TitleTailCharacters = 34;
constexpr int LongestTitleCharacters = 40;

// One element of the file's table, checked and limited, not yet in the document.
struct StoredElement : ElementFields {
  const uint8_t* samples = nullptr;  // kind 0: sampleCount little-endian int16 inside the file's bytes
  int32_t sampleCount = 0;
};

struct StoredComposition {
  int count = 0;
  std::array<StoredElement, MaxElements> elements;
};

// Reads little-endian values from a vector it only refers to, so the vector must outlive it. The
// reading methods check no bounds: the caller first asks Has for the whole stretch it is about to
// read.
class ByteReader {
 public:
  explicit ByteReader(const std::vector<uint8_t>& bytes) : bytes_(bytes) {}

  // The subtraction is unsigned, so position_ must not pass the end; beyond it the difference
  // would wrap to a huge number and the answer would be true.
  bool Has(std::size_t count) const { return bytes_.size() - position_ >= count; }
  void Seek(std::size_t position) { position_ = position; }
  const uint8_t* Here() const { return bytes_.data() + position_; }
  void Skip(std::size_t count) { position_ += count; }

  uint8_t U8() { return bytes_[position_++]; }
  uint16_t U16() {
    const uint16_t value = static_cast<uint16_t>(bytes_[position_] | (bytes_[position_ + 1] << 8));
    position_ += 2;
    return value;
  }
  // Takes the highest byte first: 01 02 00 00 gives 0x0201, which is 513. FF FF FF FF gives -1,
  // which ParseComposition limits in the arrays and refuses as a sample count.
  int32_t I32() {
    uint32_t value = 0;
    for (int i = 3; i >= 0; --i)
      value = (value << 8) | bytes_[position_ + i];
    position_ += 4;
    return static_cast<int32_t>(value);
  }

 private:
  const std::vector<uint8_t>& bytes_;
  std::size_t position_ = 0;
};

class ByteWriter {
 public:
  void U8(uint8_t value) { bytes.push_back(value); }
  void U16(uint16_t value) {
    bytes.push_back(static_cast<uint8_t>(value));
    bytes.push_back(static_cast<uint8_t>(value >> 8));
  }
  // Shifting the unsigned bits writes a negative value as its two's complement pattern: -2 becomes
  // FE FF FF FF, and ByteReader::I32 reads -2 back.
  void I32(int32_t value) {
    const uint32_t bits = static_cast<uint32_t>(value);
    for (int i = 0; i < 4; ++i)
      bytes.push_back(static_cast<uint8_t>(bits >> (8 * i)));
  }
  void Raw(const char* text, std::size_t count) { bytes.insert(bytes.end(), text, text + count); }

  std::vector<uint8_t> bytes;
};

bool HasParameterFileHeader(const std::vector<uint8_t>& bytes) {
  // Tested first because the checks below read the lead byte and the magic without a bound of
  // their own. Empty input ends here too.
  if (bytes.size() < static_cast<std::size_t>(ParameterFileHeaderBytes))
    return false;
  if (bytes[0] != LeadByte)
    return false;
  // The two bytes after the magic are not examined.
  return std::memcmp(bytes.data() + 1, ParameterFileMagic, sizeof ParameterFileMagic) == 0;
}

// The samples a kind-0 element saves: its count, kept within what its buffer holds.
int32_t SavedSampleCount(const SoundElement& element) {
  if (!element.samples)
    return 0;
  // params[3] is the sample count of a Sample element. The result bounds the loop that reads the
  // buffer, so a negative value becomes 0 and one above OutputCapacity becomes OutputCapacity.
  return std::clamp(element.params[3], 0, OutputCapacity);
}

// The file holds one array per field rather than one record per element: all kinds, then all muted
// flags, and so on, with the sample blocks last. Order and widths must stay in step with
// ParseComposition and ArrayBytesPerElement, or files already saved would be misread.
std::vector<uint8_t> SerialiseComposition(const SoundDocument& document) {
  const int count = std::clamp(document.count, 0, MaxElements);
  const auto& elements = document.elements;
  ByteWriter out;
  out.U8(LeadByte);
  out.Raw(ParameterFileMagic, sizeof ParameterFileMagic);
  out.U8(0);
  out.U8(0);
  out.U8(static_cast<uint8_t>(count));
  for (int i = 0; i < count; ++i)
    out.U8(elements[i].kind);
  for (int i = 0; i < count; ++i)
    out.U8(elements[i].muted);
  for (int i = 0; i < count; ++i)
    out.I32(elements[i].start);
  for (int i = 0; i < count; ++i)
    out.U16(elements[i].row);
  for (int i = 0; i < count; ++i)
    out.I32(elements[i].length);
  for (int i = 0; i < count; ++i) {
    for (int32_t value : elements[i].params)
      out.I32(value);
  }
  for (int i = 0; i < count; ++i) {
    if (elements[i].kind != Sample)
      continue;
    // The count is written even when it is 0, because the parser expects one for each Sample
    // element; without it the following blocks would be read from the wrong place.
    const int32_t sampleCount = SavedSampleCount(elements[i]);
    out.I32(sampleCount);
    for (int32_t j = 0; j < sampleCount; ++j)
      out.U16(static_cast<uint16_t>(elements[i].samples[j]));
  }
  // bytes is a member of a local, which a plain return would copy; the move hands its buffer over.
  return std::move(out.bytes);
}

// Checks everything after the header and reads it into `stored`, limiting the values to what the
// editor and the render driver can hold.
FileDamage ParseComposition(const std::vector<uint8_t>& bytes, StoredComposition& stored) {
  ByteReader in(bytes);
  in.Seek(ParameterFileHeaderBytes);
  if (!in.Has(1))
    return FileDamage::NoElementCount;
  const int count = in.U8();
  if (count > MaxElements)
    return FileDamage::TooManyElements;
  // One check covers all the arrays, so the reads down to the parameters need none: two elements
  // take 2 * 68 = 136 bytes.
  if (!in.Has(ArrayBytesPerElement * count))
    return FileDamage::EndsInsideArrays;

  stored.count = count;
  auto& elements = stored.elements;
  for (int i = 0; i < count; ++i)
    elements[i].kind = in.U8();
  for (int i = 0; i < count; ++i)
    elements[i].muted = in.U8() != 0 ? 1 : 0;
  for (int i = 0; i < count; ++i)
    elements[i].start = std::clamp(in.I32(), 0, MaxElementStart);
  for (int i = 0; i < count; ++i)
    elements[i].row = in.U16();
  // The lower limit is 1 here, not 0 as for starts and parameters: a stored length of 0 or -5
  // becomes 1.
  for (int i = 0; i < count; ++i)
    elements[i].length = std::clamp(in.I32(), 1, MaxElementLength);
  for (int i = 0; i < count; ++i) {
    for (int32_t& value : elements[i].params)
      value = std::clamp(in.I32(), 0, ParamMaximum);
  }
  // An unknown kind refuses the file, whereas the numbers above are limited. This comes before the
  // sample blocks because the kind decides which elements have one.
  for (int i = 0; i < count; ++i) {
    if (elements[i].kind >= KindCount)
      return FileDamage::UnknownKind;
  }

  for (int i = 0; i < count; ++i) {
    StoredElement& element = elements[i];
    if (element.kind != Sample)
      continue;
    if (!in.Has(SampleBlockHeaderBytes))
      return FileDamage::EndsInsideSamples;
    const int32_t sampleCount = in.I32();
    // Must come before the casts below, where a negative count would turn into a huge size.
    if (sampleCount < 0 || sampleCount >= MaxStoredSampleCount)
      return FileDamage::BadSampleCount;
    if (!in.Has(2 * static_cast<std::size_t>(sampleCount)))
      return FileDamage::EndsInsideSamples;
    // Only the position is kept; CopyStoredSamples reads the samples once the whole file has
    // passed. The vector must not be resized or freed before then.
    element.samples = in.Here();
    element.sampleCount = sampleCount;
    in.Skip(2 * static_cast<std::size_t>(sampleCount));
  }
  // Bytes left over after the last sample block are not looked at.
  return FileDamage::None;
}

// The samples beyond the output's two seconds are dropped; the rest of the buffer keeps what it held.
void CopyStoredSamples(const StoredElement& stored, SoundElement& element) {
  const int32_t copied = std::min(stored.sampleCount, OutputCapacity);
  for (int32_t j = 0; j < copied; ++j) {
    // Low byte first; the cast restores the sign, so 00 80 becomes -32768.
    element.samples[j] = static_cast<int16_t>(stored.samples[2 * j] | (stored.samples[2 * j + 1] << 8));
  }
  // Replaces the value from the parameter array, so the parameter matches what was copied. It has
  // to follow the assignment of the fields, which would otherwise put the file's value back.
  element.params[3] = copied;
}

// Compares added elements with those already there, not with each other.
void LiftRowsNearOldElements(SoundDocument& document, int firstNew, int added) {
  auto& elements = document.elements;
  for (int i = firstNew; i < firstNew + added; ++i) {
    for (int j = 0; j < firstNew; ++j) {
      const bool nearInTime = std::abs(elements[i].start - elements[j].start) < NearStart;
      const bool nearInRow = std::abs(elements[i].row - elements[j].row) < NearRow;
      if (!nearInTime || !nearInRow)
        continue;
      // The inner loop goes on with the lifted row, so an element can rise more than once: from
      // row 20, with old elements at rows 18 and 14 and the same start, it goes to 15 and then 10.
      // Old elements already passed are not compared again. Row 4 becomes 2, not -1.
      elements[i].row = static_cast<uint16_t>(std::max(elements[i].row - RowLift, HighestLiftedRow));
    }
  }
}

void PlaceElements(SoundDocument& document, const StoredComposition& stored, int firstNew, int added,
                   bool merging) {
  auto& elements = document.elements;
  for (int n = 0; n < added; ++n) {
    const StoredElement& from = stored.elements[n];
    SoundElement& to = elements[firstNew + n];
    // Copies only the ElementFields part, so the pointer into the file's bytes does not reach the
    // document.
    to.fields() = from;
    to.needsRender = true;
  }
  document.count = firstNew + added;
  if (merging)
    LiftRowsNearOldElements(document, firstNew, added);
  // A merge that adds nothing leaves the selection and the current element alone.
  if (added == 0)
    return;

  if (merging) {
    for (int j = 0; j < firstNew; ++j)
      elements[j].selected = false;
  }
  for (int n = 0; n < added; ++n) {
    const int slot = firstNew + n;
    if (elements[slot].kind == Sample)
      CopyStoredSamples(stored.elements[n], elements[slot]);
    // After a merge the added elements stay selected and the last one is current. After a replace
    // both loaders clear this again.
    elements[slot].selected = true;
    elements[slot].lockedSliders = 0;
    document.CurrentElement = slot;
  }
}

void ShowDocumentName(SoundDocument& document) {
  if (document.notices)
    document.notices->ShowDocumentName(DocumentNameText(document.stem));
}

// The end of every load that renames the document: a replace, or any load that failed on the file's
// contents.
LoadResult FinishLoad(SoundDocument& document, LoadResult result) {
  ShowDocumentName(document);
  // Covers the whole array rather than the first document.count slots, so slots left over from a
  // longer composition are deselected too.
  for (SoundElement& element : document.elements)
    element.selected = false;
  document.CurrentElement = 0;
  if (result == LoadResult::Loaded && document.notices)
    document.notices->ClearCanvasBackground();
  return result;
}

// Byte length of the UTF-8 character that starts at `position`; a byte that starts no valid sequence
// counts as one character of its own.
std::size_t CharacterBytes(const std::string& text, std::size_t position) {
  const auto lead = static_cast<unsigned char>(text[position]);
  std::size_t expected = 1;
  if (lead >= 0xF0 && lead <= 0xF7) {
    expected = 4;
  } else if (lead >= 0xE0) {
    // F0 to F7 were taken above, so a lead byte past EF is F8 or higher here and counts alone.
    expected = lead <= 0xEF ? 3 : 1;
  } else if (lead >= 0xC0) {
    expected = 2;
  }
  // A sequence cut short counts the bytes it has: E2 82 followed by "a" gives 2. The result is at
  // least 1, which keeps the loop in DocumentNameText moving.
  std::size_t length = 1;
  while (length < expected && position + length < text.size() &&
         (static_cast<unsigned char>(text[position + length]) & 0xC0) == 0x80) {
    ++length;
  }
  return length;
}

// Everything of a load after the file's bytes are in memory: the checks, then the elements placed.
// The stem and the title are the caller's.
LoadResult LoadFromBytes(SoundDocument& document, const std::vector<uint8_t>& bytes, LoadMode mode,
                         LoadDetail& why) {
  const bool merging = mode == LoadMode::Merge;
  if (!HasParameterFileHeader(bytes))
    return LoadResult::NotParameterFile;

  // Parsed apart from the document, so a file that turns out damaged near its end has changed none
  // of the elements.
  StoredComposition stored;
  why.damage = ParseComposition(bytes, stored);
  if (why.damage != FileDamage::None)
    return LoadResult::Damaged;

  const int firstNew = merging ? document.count : 0;
  // A merge takes elements from the front of the file until the slots run out: with one slot free,
  // a file of two adds its first, and the result is still Merged.
  const int added = merging ? std::min(stored.count, MaxElements - firstNew) : stored.count;
  // Every buffer is obtained before the first element is overwritten, so running out of memory
  // cannot leave a composition half placed.
  for (int slot = firstNew; slot < firstNew + added; ++slot) {
    if (EnsureSampleBuffer(document, slot))
      continue;
    why.damage = FileDamage::OutOfMemory;
    return LoadResult::Damaged;
  }

  PlaceElements(document, stored, firstNew, added, merging);
  document.mixStale = true;
  RebuildOrder(document);
  return merging ? LoadResult::Merged : LoadResult::Loaded;
}

}  // namespace

std::vector<uint8_t> ParameterFileBytes(const SoundDocument& document) {
  return SerialiseComposition(document);
}

SaveResult WriteParameterFile(const SoundDocument& document, const std::string& path,
                              const OutputOptions& options, WriteResult& written) {
  written = WriteOutputFile(path, SerialiseComposition(document), options);
  return written ? SaveResult::Written : SaveResult::CannotWrite;
}

SaveResult WriteParameterFile(const SoundDocument& document, const std::string& path) {
  WriteResult ignored;
  return WriteParameterFile(document, path, OutputOptions{}, ignored);
}

SaveResult SaveParameterFile(const SoundDocument& document, bool asCopy) {
  // The editor's save: a FIFO nobody reads fails at once instead of freezing the window.
  OutputOptions options;
  options.waitForReader = false;
  WriteResult ignored;
  // The document is const, so its stem stays: after a copy to "song_copy", the next plain save
  // still goes to "song".
  return WriteParameterFile(document, document.stem + (asCopy ? "_copy" : "") + ParameterFileExtension,
                            options, ignored);
}

LoadResult LoadParameterFile(SoundDocument& document, const std::string& path, LoadMode mode,
                             LoadDetail* detail) {
  LoadDetail ignored;
  LoadDetail& why = detail ? *detail : ignored;
  // Cleared first, so a detail reused from an earlier load does not keep its old reason.
  why = LoadDetail{};
  const bool merging = mode == LoadMode::Merge;
  // The stem changes before anything is read. A merge gets the old one back when it succeeds or
  // the file cannot be opened; the other outcomes keep the new one, even where the elements stay
  // as they were.
  const std::string keptStem = document.stem;
  document.stem = StemOfPath(path);

  std::vector<uint8_t> bytes;
  ReadFailure failure;
  const ReadStatus read = ReadFileBytes(path, LargestParameterFileBytes, bytes, failure);
  why.systemError = failure.systemError;
  why.refusedKind = failure.refusedKind;
  if (read == ReadStatus::CannotOpen) {
    document.mixStale = true;
    RebuildOrder(document);
    if (merging) {
      document.stem = keptStem;
      return LoadResult::CannotOpen;
    }
    return FinishLoad(document, LoadResult::CannotOpen);
  }
  if (read == ReadStatus::OutOfMemory) {
    why.damage = FileDamage::OutOfMemory;
    return FinishLoad(document, LoadResult::Damaged);
  }

  const LoadResult result = LoadFromBytes(document, bytes, mode, why);
  if (result == LoadResult::Merged) {
    document.stem = keptStem;
    return result;
  }
  return FinishLoad(document, result);
}

LoadResult LoadParameterBytes(SoundDocument& document, const uint8_t* bytes, std::size_t size, LoadMode mode,
                              LoadDetail* detail) {
  LoadDetail ignored;
  LoadDetail& why = detail ? *detail : ignored;
  why = LoadDetail{};
  std::vector<uint8_t> held;
  // A null pointer leaves held empty, which fails the header check and gives NotParameterFile.
  if (bytes != nullptr) {
    // Nothing past the largest valid file is ever read, as with a file on disk.
    held.assign(bytes, bytes + std::min(size, LargestParameterFileBytes));
  }
  const LoadResult result = LoadFromBytes(document, held, mode, why);
  // These are the results of LoadFromBytes other than Merged, so a successful merge keeps its
  // selection.
  if (result == LoadResult::Loaded || result == LoadResult::NotParameterFile ||
      result == LoadResult::Damaged) {
    for (SoundElement& element : document.elements)
      element.selected = false;
    document.CurrentElement = 0;
  }
  return result;
}

std::string StemOfPath(const std::string& path) {
  constexpr std::size_t ExtensionWindow = 19;
  // Only a last dot among the final 19 characters starts an extension: in a path of 30 characters,
  // a dot at index 11 is cut at and one at index 10 is not.
  const std::size_t windowStart = path.size() > ExtensionWindow ? path.size() - ExtensionWindow : 0;
  const std::size_t dot = path.rfind('.');
  if (dot == std::string::npos || dot < windowStart)
    return path;
  // A "." followed by a separator names a directory ("./song", "sounds.d/boom"): cutting there would
  // make the next save write somewhere else.
  if (path.find('/', dot) != std::string::npos)
    return path;
  return path.substr(0, dot);
}

std::string DocumentNameText(const std::string& stem) {
  const std::string name = stem + ParameterFileExtension;
  std::string text;
  text.reserve(name.size());
  for (char c : name) {
    // A run of separators of either sort becomes one "/", so "a//b" is shown as "a/b".
    const bool separator = c == '/' || c == '\\';
    if (!separator) {
      text += c;
    } else if (text.empty() || text.back() != '/') {
      text += '/';
    }
  }

  // Cutting at character starts keeps UTF-8 sequences whole. Of 50 characters, the head is 0 to 2
  // and the tail starts at 50 - 34 = 16.
  std::vector<std::size_t> characterStarts;
  for (std::size_t position = 0; position < text.size(); position += CharacterBytes(text, position)) {
    characterStarts.push_back(position);
  }
  const int characters = static_cast<int>(characterStarts.size());
  if (characters <= LongestTitleCharacters)
    return text;
  const std::string head = text.substr(0, characterStarts[TitleHeadCharacters]);
  const std::string tail = text.substr(characterStarts[characters - TitleTailCharacters]);
  return head + "..." + tail;
}

// The damage matters only when the result is Damaged. The texts are literals, so the caller frees
// nothing.
const char* DescribeLoadResult(LoadResult result, FileDamage damage) {
  switch (result) {
    case LoadResult::Loaded:
      return "loaded";
    case LoadResult::Merged:
      return "merged";
    case LoadResult::CannotOpen:
      return "cannot be read";
    case LoadResult::NotParameterFile:
      return "not a parameter file";
    case LoadResult::Damaged:
      break;
  }
  switch (damage) {
    case FileDamage::NoElementCount:
      return "damaged parameter file (ends after its header)";
    case FileDamage::TooManyElements:
      return "damaged parameter file (more than three elements)";
    case FileDamage::EndsInsideArrays:
      return "damaged parameter file (ends inside the element arrays)";
    case FileDamage::UnknownKind:
      return "damaged parameter file (unknown element kind)";
    case FileDamage::BadSampleCount:
      return "damaged parameter file (impossible sample count)";
    case FileDamage::EndsInsideSamples:
      return "damaged parameter file (ends inside a sample block)";
    case FileDamage::OutOfMemory:
      return "not enough memory to load it";
    case FileDamage::None:
      break;
  }
  return "damaged parameter file";
}

}  // namespace korvane
