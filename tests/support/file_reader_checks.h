// The promises of the two file readers, checked for one arbitrary file: the parameter-file load in both
// modes and the WAV import, each into documents that already hold work the user would not want to lose.
// Whatever the bytes, the document keeps its invariants; a refused file changes nothing; an accepted one
// leaves a document that saves and loads back to the same table. Shared by the fuzzers and the tests;
// every check returns a description of the first broken promise, or an empty string.
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include "document/kinds.h"
#include "document/parameter_file.h"
#include "document/sound_document.h"
#include "document/wav_import.h"
#include "generators/generators.h"
#include "support/document_invariants.h"

namespace korvane::support {

// Where a check writes the file under test and the document it saves again.
struct ReaderScratchFiles {
  std::string input;
  std::string roundTrip;
};

// [SECTION] Documents a file is dropped on

enum class StartingDocument {
  Empty,           // a fresh document: no element, no buffer
  OneAfterDelete,  // one generator; slot 1 is free but keeps the buffer of a deleted element
  TwoElements,     // an imported sample and a generator near the canvas top, mixed and played
  Full,            // three elements
};
constexpr int StartingDocumentKinds = 4;

inline const char* StartingDocumentName(StartingDocument kind) {
  switch (kind) {
    case StartingDocument::Empty:
      return "an empty document";
    case StartingDocument::OneAfterDelete:
      return "one element and a free slot with a buffer";
    case StartingDocument::TwoElements:
      return "two elements";
    case StartingDocument::Full:
      return "three elements";
  }
  return "a document";
}

namespace detail {

// A pattern no other slot shares, so that a buffer moved, copied or partly overwritten shows.
inline void FillBuffer(SoundElement& element, int seed) {
  for (int j = 0; j < ElementBufferLength; ++j)
    element.samples[j] = static_cast<int16_t>((j * 7 + seed * 1009) % 60001 - 30000);
}

inline void PlaceGenerator(SoundDocument& document, int kind, int start, int canvasY, int seed) {
  AddElement(document, kind, start, canvasY);
  const int slot = document.count - 1;
  ApplyKindDefaults(document, slot);
  document.elements[slot].params[1] = 1000 * seed;
  FillBuffer(document.elements[slot], seed);
}

// Where an import places its element, so that a merged copy of an imported sample gets its row lifted.
inline void PlaceImportedSample(SoundDocument& document, int sampleCount, int seed) {
  AddElement(document, Sample, ImportedStart, 0);
  SoundElement& element = document.elements[document.count - 1];
  element.row = ImportedRow;
  element.length = 1 + static_cast<int>(sampleCount * 0.00907);
  element.params[0] = 200000;
  element.params[1] = 100000;
  element.params[2] = element.length;
  element.params[3] = sampleCount;
  FillBuffer(element, seed);
  RebuildOrder(document);
}

// Makes `to` equal to `from`, buffers included, keeping the buffers `to` already has where `from` has one
// too: the fuzzers start every input from the same documents.
inline void CopyDocument(const SoundDocument& from, SoundDocument& to) {
  to.count = from.count;
  to.order = from.order;
  to.CurrentElement = from.CurrentElement;
  to.mixStale = from.mixStale;
  to.soloMode = from.soloMode;
  to.stem = from.stem;
  to.notices = from.notices;
  for (int slot = 0; slot < MaxElements; ++slot) {
    const SoundElement& source = from.elements[slot];
    SoundElement& target = to.elements[slot];
    target.fields() = source.fields();
    target.needsRender = source.needsRender;
    target.selected = source.selected;
    if (!source.samples) {
      target.samples.reset();
      continue;
    }
    if (!target.samples)
      target.samples.reset(new int16_t[ElementBufferLength]);
    std::copy_n(source.samples.get(), ElementBufferLength, target.samples.get());
  }
}

inline bool WriteInput(const std::string& path, const uint8_t* data, std::size_t size) {
  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (!file)
    return false;
  const bool written = size == 0 || std::fwrite(data, 1, size, file) == size;
  return std::fclose(file) == 0 && written;
}

// The elements that were there before an accepted merge or import keep everything but their selection.
inline std::string CheckOldElementsKept(const DocumentSnapshot& before, const SoundDocument& after) {
  ComparedState compared;
  compared.selection = false;
  for (int slot = 0; slot < before.count; ++slot) {
    std::string change = DescribeElementChange(before.elements[slot], after.elements[slot], slot, compared);
    if (!change.empty())
      return "an element that was there before changed: " + change;
  }
  return {};
}

}  // namespace detail

inline void MakeStartingDocument(SoundDocument& document, StartingDocument kind) {
  document = SoundDocument{};
  document.stem = "/home/sounds/work in progress";
  switch (kind) {
    case StartingDocument::Empty:
      return;
    case StartingDocument::OneAfterDelete:
      detail::PlaceGenerator(document, Metal, 100, 50, 1);
      detail::PlaceGenerator(document, Wood, 400, 200, 2);
      DeleteSelected(document);
      break;
    case StartingDocument::TwoElements:
      detail::PlaceImportedSample(document, 700, 3);
      detail::PlaceGenerator(document, Magic, 100, 0, 4);
      break;
    case StartingDocument::Full:
      detail::PlaceImportedSample(document, 700, 3);
      detail::PlaceGenerator(document, Magic, 100, 0, 4);
      detail::PlaceGenerator(document, Eq, 300, 200, 5);
      break;
  }
  // As after a play: everything rendered and mixed.
  for (SoundElement& element : document.elements)
    element.needsRender = false;
  document.mixStale = false;
}

// [SECTION] The checks

class FileReaderChecker {
 public:
  explicit FileReaderChecker(ReaderScratchFiles files) : files_(std::move(files)) {
    for (int kind = 0; kind < StartingDocumentKinds; ++kind)
      MakeStartingDocument(startingDocuments_[kind], static_cast<StartingDocument>(kind));
    for (int slot = 0; slot < MaxElements; ++slot) {
      EnsureSampleBuffer(reloadTarget_, slot);
      detail::FillBuffer(reloadTarget_.elements[slot], 6 + slot);
    }
  }

  // Replace mode, into an empty document and into one with work in it.
  std::string ParameterFileReplace(const uint8_t* data, std::size_t size) {
    return ForEachStart(data, size, {StartingDocument::Empty, StartingDocument::TwoElements},
                        [&](StartingDocument start) { return CheckLoad(start, LoadMode::Replace, data); });
  }

  // Merge mode, into tables with two and one free slots (rows nudged against the elements there, a free
  // slot's old buffer reused) and into a full one.
  std::string ParameterFileMerge(const uint8_t* data, std::size_t size) {
    return ForEachStart(
        data, size, {StartingDocument::OneAfterDelete, StartingDocument::TwoElements, StartingDocument::Full},
        [&](StartingDocument start) { return CheckLoad(start, LoadMode::Merge, data); });
  }

  // Into an empty document, into the last free slot, and into a full table.
  std::string WavImport(const uint8_t* data, std::size_t size) {
    return ForEachStart(data, size,
                        {StartingDocument::Empty, StartingDocument::TwoElements, StartingDocument::Full},
                        [&](StartingDocument start) { return CheckImport(start); });
  }

 private:
  template <typename Check>
  std::string ForEachStart(const uint8_t* data, std::size_t size,
                           std::initializer_list<StartingDocument> starts, Check check) {
    if (!detail::WriteInput(files_.input, data, size))
      return "cannot write " + files_.input;
    for (StartingDocument start : starts) {
      const std::string fault = check(start);
      if (!fault.empty())
        return std::string("into ") + StartingDocumentName(start) + ": " + fault;
    }
    return {};
  }

  void Begin(StartingDocument start) {
    detail::CopyDocument(startingDocuments_[static_cast<int>(start)], document_);
    TakeSnapshot(document_, before_);
  }

  std::string CheckLoad(StartingDocument start, LoadMode mode, const uint8_t* data) {
    Begin(start);
    LoadDetail detail;
    const LoadResult result = LoadParameterFile(document_, files_.input, mode, &detail);
    const std::string outcome = DescribeLoadResult(result, detail.damage);

    std::string fault = CheckDocumentInvariants(document_);
    if (!fault.empty())
      return outcome + ", and then " + fault;

    const bool merging = mode == LoadMode::Merge;
    switch (result) {
      case LoadResult::Loaded:
      case LoadResult::Merged: {
        if ((result == LoadResult::Merged) != merging)
          return "the wrong mode ran: " + outcome;
        // An accepted file has its count byte right after the header.
        const int stored = data[ParameterFileHeaderBytes];
        const int expectedCount = merging ? std::min(MaxElements, before_.count + stored) : stored;
        if (document_.count != expectedCount) {
          return "a file of " + std::to_string(stored) + " elements left " + std::to_string(document_.count) +
                 " in the table instead of " + std::to_string(expectedCount);
        }
        if (merging) {
          fault = detail::CheckOldElementsKept(before_, document_);
          if (fault.empty() && document_.stem != before_.stem)
            fault = "a merge renamed the document to \"" + document_.stem + "\"";
          if (fault.empty() && !document_.mixStale)
            fault = "a merge left the mix marked current";
        }
        return fault.empty() ? CheckSavesAndLoadsBack() : fault;
      }
      case LoadResult::NotParameterFile:
      case LoadResult::Damaged: {
        // A refused file renames the document and clears the selection, and changes nothing else.
        ComparedState compared;
        compared.selection = false;
        compared.currentElement = false;
        compared.stem = false;
        fault = DescribeDocumentChange(before_, document_, compared);
        return fault.empty() ? fault : "the refused file (" + outcome + ") changed the document: " + fault;
      }
      case LoadResult::CannotOpen:
        return "a file that exists was reported as unreadable";
    }
    return "an unknown load result";
  }

  std::string CheckImport(StartingDocument start) {
    Begin(start);
    const ImportResult result = ImportWav(document_, files_.input);
    const std::string outcome = DescribeImportResult(result);

    std::string fault = CheckDocumentInvariants(document_);
    if (!fault.empty())
      return outcome + ", and then " + fault;
    if (result == ImportResult::CannotOpen)
      return "a file that exists was reported as unreadable";
    if ((result == ImportResult::TableFull) != (before_.count == MaxElements))
      return outcome + " with " + std::to_string(before_.count) + " elements";
    if (result != ImportResult::Imported) {
      fault = DescribeDocumentChange(before_, document_);
      return fault.empty() ? fault : "the refused file (" + outcome + ") changed the document: " + fault;
    }

    const int slot = before_.count;
    if (document_.count != before_.count + 1)
      return "an accepted file left " + std::to_string(document_.count) + " elements";
    const SoundElement& element = document_.elements[slot];
    if (element.kind != Sample || !element.selected || document_.CurrentElement != slot)
      return "the imported element is not a selected, current sample element";
    if (element.params[2] != element.length) {
      return "the imported element's p2 " + std::to_string(element.params[2]) + " is not its length " +
             std::to_string(element.length);
    }
    fault = detail::CheckOldElementsKept(before_, document_);
    return fault.empty() ? CheckSavesAndLoadsBack() : fault;
  }

  // The saved document must load back as the same table, itself a valid document.
  std::string CheckSavesAndLoadsBack() {
    if (WriteParameterFile(document_, files_.roundTrip) != SaveResult::Written)
      return "the accepted document could not be saved";
    // Into a table whose buffers hold a pattern of their own, so that samples the load failed to copy
    // show; reusing them spares an allocation for every input.
    detail::CopyDocument(reloadTarget_, reloaded_);
    const LoadResult result = LoadParameterFile(reloaded_, files_.roundTrip, LoadMode::Replace);
    if (result != LoadResult::Loaded)
      return std::string("its saved file does not load back: ") + DescribeLoadResult(result);
    std::string fault = CheckDocumentInvariants(reloaded_);
    if (!fault.empty())
      return "its saved file loads back broken: " + fault;
    fault = DescribeTableDifference(document_, reloaded_);
    return fault.empty() ? fault : "its saved file loads back different: " + fault;
  }

  ReaderScratchFiles files_;
  std::array<SoundDocument, StartingDocumentKinds> startingDocuments_;
  SoundDocument document_;
  SoundDocument reloadTarget_;
  SoundDocument reloaded_;
  DocumentSnapshot before_;
};

}  // namespace korvane::support
