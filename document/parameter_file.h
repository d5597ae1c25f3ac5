// The ".krva" parameter file: the element table field by field, then the samples of imported-sample
// elements. Little-endian throughout.
#pragma once

#include <string>

#include "document/sound_document.h"

namespace korvane {

constexpr char ParameterFileMagic[8] = {'K', 'O', 'R', 'V', 'A', 's', 'P', 'F'};
constexpr int ParameterFileHeaderBytes = 11;  // leading byte 4, the magic, two zero bytes
constexpr int MaxStoredSampleCount = 529200;  // sample blocks at or above this count are damaged

enum class LoadMode { Replace, Merge };

enum class LoadResult {
  Loaded,            // replaced the composition
  Merged,            // added the file's elements (possibly none, when the table was full)
  CannotOpen,        // nothing read; replace mode still renames the document
  NotParameterFile,  // short header, wrong leading byte or wrong magic
  Damaged,           // the header was right but the rest is not a whole parameter file
};

enum class SaveResult { Written, CannotWrite };

// Writes the document to stem + ".krva", or stem + "_copy.krva" when asCopy (Ctrl held at the save
// button). The target is replaced only once every byte is written.
SaveResult SaveParameterFile(const SoundDocument& document, bool asCopy);
// Writes the document to exactly this path, atomically.
SaveResult WriteParameterFile(const SoundDocument& document, const std::string& path);

// Reads the whole file and checks it before the document is touched: a rejected file changes no
// element. Afterwards the title text is sent through document.notices as the load rules say.
LoadResult LoadParameterFile(SoundDocument& document, const std::string& path, LoadMode mode);

// The stem of a path: the last "." among its final 19 characters and everything after it removed.
std::string StemOfPath(const std::string& path);

// What the title bar shows for a stem: stem + ".krva" with separators made "/", doubled separators
// shown once, and text over 40 characters shortened to its head, "..." and its tail.
std::string DocumentNameText(const std::string& stem);

// A one-line reason for a failed load, for the command line.
const char* DescribeLoadResult(LoadResult result);

}  // namespace korvane
