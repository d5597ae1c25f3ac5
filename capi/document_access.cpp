// Opening and saving documents, and reading and changing their elements and parameters.
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

#include "capi/context.h"
#include "document/kinds.h"
#include "document/parameter_file.h"
#include "files/input_file.h"
#include "generators/generators.h"

namespace korvane::capi {

namespace {

// The switch has no default: None leaves it by break, and a value outside the enum matches no
// case, so both end at the KORVANE_NOT_PARAMETER_FILE after it.
korvane_result DamageResult(FileDamage damage) {
  switch (damage) {
    case FileDamage::NoElementCount:
      return KORVANE_DAMAGED_NO_ELEMENT_COUNT;
    case FileDamage::TooManyElements:
      return KORVANE_DAMAGED_TOO_MANY_ELEMENTS;
    case FileDamage::EndsInsideArrays:
      return KORVANE_DAMAGED_ENDS_IN_ARRAYS;
    case FileDamage::UnknownKind:
      return KORVANE_DAMAGED_UNKNOWN_KIND;
    case FileDamage::BadSampleCount:
      return KORVANE_DAMAGED_BAD_SAMPLE_COUNT;
    case FileDamage::EndsInsideSamples:
      return KORVANE_DAMAGED_ENDS_IN_SAMPLES;
    case FileDamage::OutOfMemory:
      return KORVANE_OUT_OF_MEMORY;
    case FileDamage::None:
      break;
  }
  return KORVANE_NOT_PARAMETER_FILE;
}

// Loaded and Merged both count as success. The damage is looked at only when the result is
// Damaged; for every other result its value makes no difference.
korvane_result LoadResultCode(LoadResult result, FileDamage damage) {
  switch (result) {
    case LoadResult::Loaded:
    case LoadResult::Merged:
      return KORVANE_SUCCESS;
    case LoadResult::CannotOpen:
      return KORVANE_CANNOT_OPEN;
    case LoadResult::NotParameterFile:
      return KORVANE_NOT_PARAMETER_FILE;
    case LoadResult::Damaged:
      return DamageResult(damage);
  }
  return KORVANE_NOT_PARAMETER_FILE;
}

// A refused load leaves the context's document as it was: the file is read into a fresh document,
// which takes the old one's place only when it loaded.
korvane_result TakeLoaded(korvane_context& context, SoundDocument& loaded, LoadResult result,
                          const LoadDetail& detail) {
  const korvane_result code = LoadResultCode(result, detail.damage);
  if (code != KORVANE_SUCCESS) {
    // The reason is a string built here, so running out of memory can throw; the callers run this
    // inside Guarded, which turns that into a result code. The document has not been touched by
    // then.
    std::string reason = DescribeLoadResult(result, detail.damage);
    if (result == LoadResult::CannotOpen)
      reason += " (" + DescribeReadFailure(detail.Failure()) + ")";
    return Fail(&context, code, reason.c_str());
  }
  // The stem is dropped before the swap, so the context's document has an empty one after every
  // successful load, from a path or from bytes.
  loaded.stem.clear();
  // After the swap the old document sits in the caller's local variable and is freed when that
  // goes out of scope.
  std::swap(context.document, loaded);
  DocumentChanged(context);
  return KORVANE_SUCCESS;
}

// The bound is the document's count, not the size of its table: with two elements, index 2 is
// refused although the table has a slot there. In an empty document every index is refused.
bool ElementIndexValid(const korvane_context& context, int index) {
  return index >= 0 && index < context.document.count;
}

korvane_result BadArgument(korvane_context& context, const char* reason) {
  return Fail(&context, KORVANE_INVALID_ARGUMENT, reason);
}

// Whatever changed in an element: its sound is computed again and the mix is made again.
void ElementChanged(korvane_context& context, SoundElement& element) {
  // Three marks at three levels: this element's sound, the document's mix, and the context's
  // finished output. Setting only the last would leave the element and the mix marked as still
  // good.
  element.needsRender = true;
  context.document.mixStale = true;
  DocumentChanged(context);
}

}  // namespace

}  // namespace korvane::capi

using namespace korvane;
using namespace korvane::capi;

extern "C" {

// Guarded has refused a null context before the body runs, so the body may dereference it; the
// same holds for every function below.
korvane_result korvane_open_file(korvane_context* context, const char* path) {
  return Guarded(context, [&] {
    if (path == nullptr)
      return BadArgument(*context, "no path given");
    SoundDocument loaded;
    LoadDetail detail;
    const LoadResult result = LoadParameterFile(loaded, path, LoadMode::Replace, &detail);
    return TakeLoaded(*context, loaded, result, detail);
  });
}

korvane_result korvane_open_memory(korvane_context* context, const void* bytes, size_t size) {
  return Guarded(context, [&] {
    // Null with size 0 is let through, and the loader then judges the empty input like any other
    // bytes.
    if (bytes == nullptr && size != 0)
      return BadArgument(*context, "no bytes given");
    SoundDocument loaded;
    LoadDetail detail;
    const LoadResult result =
        LoadParameterBytes(loaded, static_cast<const uint8_t*>(bytes), size, LoadMode::Replace, &detail);
    return TakeLoaded(*context, loaded, result, detail);
  });
}

korvane_result korvane_clear(korvane_context* context) {
  return Guarded(context, [&] {
    // Only the document is replaced; the context keeps its engine and thread count.
    context->document = SoundDocument{};
    DocumentChanged(*context);
    return KORVANE_SUCCESS;
  });
}

korvane_result korvane_save_memory(korvane_context* context, void* buffer, size_t capacity, size_t* size) {
  return Guarded(context, [&] {
    if (size == nullptr)
      return BadArgument(*context, "no size pointer given");
    // The whole file is built on every call, also when the caller only asks for its size.
    const std::vector<uint8_t> bytes = ParameterFileBytes(context->document);
    *size = bytes.size();
    // By now the size has been handed over, so a refused call still tells the caller what to
    // allocate: for a 200-byte file and a capacity of 100, *size is 200 and the buffer is left
    // alone.
    if (buffer == nullptr || capacity < bytes.size())
      return Fail(context, KORVANE_BUFFER_TOO_SMALL, "the buffer cannot hold the parameter file");
    std::memcpy(buffer, bytes.data(), bytes.size());
    return KORVANE_SUCCESS;
  });
}

korvane_result korvane_element_count(korvane_context* context, int* count) {
  return Guarded(context, [&] {
    if (count == nullptr)
      return BadArgument(*context, "no count pointer given");
    *count = context->document.count;
    return KORVANE_SUCCESS;
  });
}

korvane_result korvane_get_element(korvane_context* context, int index, korvane_element* element) {
  return Guarded(context, [&] {
    if (element == nullptr)
      return BadArgument(*context, "no element given");
    if (!ElementIndexValid(*context, index))
      return BadArgument(*context, "no element of that index");
    const SoundElement& from = context->document.elements[index];
    element->kind = from.kind;
    element->start = from.start;
    element->length = from.length;
    element->row = from.row;
    element->muted = from.muted;
    return KORVANE_SUCCESS;
  });
}

korvane_result korvane_set_element(korvane_context* context, int index, const korvane_element* element) {
  return Guarded(context, [&] {
    if (element == nullptr)
      return BadArgument(*context, "no element given");
    if (!ElementIndexValid(*context, index))
      return BadArgument(*context, "no element of that index");
    SoundElement& to = context->document.elements[index];
    // Every check comes before the first assignment, so a refused call leaves the element whole,
    // not half changed.
    if (element->kind != to.kind)
      return Fail(context, KORVANE_READ_ONLY, "an element's kind cannot change");
    // Start and length are checked separately, not their sum: start 799 with length 800 is
    // accepted.
    if (element->start < 0 || element->start > KORVANE_MAX_START)
      return BadArgument(*context, "start outside 0 … 799");
    if (element->length < 1 || element->length > KORVANE_MAX_LENGTH)
      return BadArgument(*context, "length outside 1 … 800");
    if (element->row < 0 || element->row > KORVANE_MAX_ROW)
      return BadArgument(*context, "row outside 0 … 65535");
    if (element->muted != 0 && element->muted != 1)
      return BadArgument(*context, "muted is neither 0 nor 1");
    to.start = element->start;
    to.length = element->length;
    // The range check above makes this cast exact; unchecked, a row of 65536 would wrap to 0.
    to.row = static_cast<uint16_t>(element->row);
    to.muted = static_cast<uint8_t>(element->muted);
    // The row may have changed, and the mixing order follows the rows.
    RebuildOrder(context->document);
    ElementChanged(*context, to);
    return KORVANE_SUCCESS;
  });
}

korvane_result korvane_add_element(korvane_context* context, int kind, int start, int row, int* index) {
  return Guarded(context, [&] {
    // Relies on the kinds being numbered without gaps from Swing (1) to Eq (10); this shuts out
    // Sample (0) as well as unknown numbers.
    if (kind < KORVANE_KIND_SWING || kind > KORVANE_KIND_EQ)
      return BadArgument(*context, "a new element's kind is Swing … Eq");
    if (start < 0 || start > KORVANE_MAX_START)
      return BadArgument(*context, "start outside 0 … 799");
    if (row < 0 || row > KORVANE_MAX_ROW)
      return BadArgument(*context, "row outside 0 … 65535");
    SoundDocument& document = context->document;
    if (document.count >= MaxElements)
      return Fail(context, KORVANE_TABLE_FULL, "the document holds three elements already");
    // The new element goes right after the existing ones. The index is taken before AddElement and
    // used for every later step.
    const int slot = document.count;
    // The buffer is secured before the element is added, so a failure here returns without a new
    // element in the document.
    if (!EnsureSampleBuffer(document, slot))
      return Fail(context, KORVANE_OUT_OF_MEMORY, "not enough memory");
    AddElement(document, kind, start, 0);
    ApplyKindDefaults(document, slot);
    // The row is set only after the defaults, and the order is rebuilt after that, so that it sees
    // the caller's row.
    document.elements[slot].row = static_cast<uint16_t>(row);
    RebuildOrder(document);
    ElementChanged(*context, document.elements[slot]);
    if (index)
      *index = slot;
    return KORVANE_SUCCESS;
  });
}

korvane_result korvane_remove_element(korvane_context* context, int index) {
  return Guarded(context, [&] {
    if (!ElementIndexValid(*context, index))
      return BadArgument(*context, "no element of that index");
    SoundDocument& document = context->document;
    // DeleteSelected works on the selection, so exactly one element is selected first. Removing
    // index 1 sets the flags to false, true, false, which also clears any selection left from
    // before.
    for (int slot = 0; slot < MaxElements; ++slot)
      document.elements[slot].selected = slot == index;
    document.CurrentElement = index;
    DeleteSelected(document);
    DocumentChanged(*context);
    return KORVANE_SUCCESS;
  });
}

korvane_result korvane_get_param(korvane_context* context, int index, int param, int32_t* value) {
  return Guarded(context, [&] {
    if (value == nullptr)
      return BadArgument(*context, "no value pointer given");
    if (!ElementIndexValid(*context, index))
      return BadArgument(*context, "no element of that index");
    if (param < 0 || param >= ParameterSlots)
      return BadArgument(*context, "parameters are numbered 0 … 13");
    *value = context->document.elements[index].params[param];
    return KORVANE_SUCCESS;
  });
}

korvane_result korvane_set_param(korvane_context* context, int index, int param, int32_t value) {
  return Guarded(context, [&] {
    if (!ElementIndexValid(*context, index))
      return BadArgument(*context, "no element of that index");
    if (param < 0 || param >= ParameterSlots)
      return BadArgument(*context, "parameters are numbered 0 … 13");
    // One range serves every parameter of every kind: 200000 is accepted, 200001 refused.
    if (value < 0 || value > ParamMaximum)
      return BadArgument(*context, "parameter values lie in 0 … 200000");
    SoundElement& element = context->document.elements[index];
    // A sample element's count says how many of its samples are real; it is never the caller's to set.
    constexpr int SampleCountParam = 3;
    // This comes after the range checks, so for a sample element's parameter 3 a value of 500
    // gives KORVANE_READ_ONLY, but 200001 gives KORVANE_INVALID_ARGUMENT.
    if (element.kind == Sample && param == SampleCountParam)
      return Fail(context, KORVANE_READ_ONLY, "a sample element's sample count follows its samples");
    element.params[param] = value;
    // Setting a parameter to the value it already has still marks the element for rendering, as
    // old and new values are not compared.
    ElementChanged(*context, element);
    return KORVANE_SUCCESS;
  });
}

}  // extern "C"
