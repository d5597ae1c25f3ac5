// The ".krva" parameter file: the element table field by field, then the samples of imported-sample
// elements. Little-endian throughout.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "document/sound_document.h"
#include "files/input_file.h"
#include "files/output_file.h"

namespace korvane {

constexpr char ParameterFileMagic[8] = {'K', 'O', 'R', 'V', 'A', 's', 'P', 'F'};
constexpr int ParameterFileHeaderBytes = 11;  // leading byte 4, the magic, two zero bytes
constexpr int MaxStoredSampleCount = 529200;  // sample blocks at or above this count are damaged

// What every parameter file's name ends with.
constexpr const char* ParameterFileExtension = ".krva";

enum class LoadMode { Replace, Merge };

enum class LoadResult {
  Loaded,            // replaced the composition
  Merged,            // added the file's elements (possibly none, when the table was full)
  CannotOpen,        // nothing read; replace mode still renames the document
  NotParameterFile,  // short header, wrong leading byte or wrong magic
  Damaged,           // the header was right but the rest is not a whole parameter file
};

// Which check a damaged file failed.
enum class FileDamage {
  None,
  NoElementCount,     // the file ends right after its header
  TooManyElements,    // a count byte above 3
  EndsInsideArrays,   // the element arrays are incomplete
  UnknownKind,        // a kind above 10
  BadSampleCount,     // a sample block claims a negative count or 529200 samples or more
  EndsInsideSamples,  // a sample block is incomplete
  OutOfMemory,        // the file or an element buffer could not be held in memory
};

struct LoadDetail {
  FileDamage damage = FileDamage::None;
  int systemError = 0;                       // errno of a file that could not be opened or read
  FileKind refusedKind = FileKind::Regular;  // a FIFO, socket or device, refused without being read

  ReadFailure Failure() const { return ReadFailure{systemError, refusedKind}; }
};

enum class SaveResult { Written, CannotWrite };

// Writes the document to stem + ".krva", or stem + "_copy.krva" when asCopy (Ctrl held at the save
// button), as the editor's save does: the target is replaced only once every byte is written, and a FIFO
// that nobody reads is not waited for.
SaveResult SaveParameterFile(const SoundDocument& document, bool asCopy);
// Writes the document to exactly this path, through the one writer.
SaveResult WriteParameterFile(const SoundDocument& document, const std::string& path);
// The same, keeping clear of the caller's inputs, with what went wrong in written.
SaveResult WriteParameterFile(const SoundDocument& document, const std::string& path,
                              const OutputOptions& options, WriteResult& written);

// Reads the whole file and checks it before the document is touched: a rejected file changes no
// element, whatever the mode. Merge adds the file's elements after the document's own, as many as fit;
// replace makes the file the current one. Afterwards the title text is sent through document.notices
// as the load rules say. detail, when given, tells why a load failed.
LoadResult LoadParameterFile(SoundDocument& document, const std::string& path, LoadMode mode,
                             LoadDetail* detail = nullptr);

// Reads a parameter file held in memory, with the same checks and the same result as a file of these
// bytes would give. The document's stem stays as it is and no title text is sent: the bytes have no
// name. A rejected file changes no element.
LoadResult LoadParameterBytes(SoundDocument& document, const uint8_t* bytes, std::size_t size, LoadMode mode,
                              LoadDetail* detail = nullptr);

// The bytes SaveParameterFile writes for the document.
std::vector<uint8_t> ParameterFileBytes(const SoundDocument& document);

// The stem of a path: the last "." among its final 19 characters and everything after it removed. A "."
// that belongs to a directory name is no extension: a path whose file name has none is its own stem.
std::string StemOfPath(const std::string& path);

// What the title bar shows for a stem: stem + ".krva" with separators made "/", doubled separators
// shown once, and text over 40 characters shortened to its first 3 characters, "..." and its last 34.
// Characters are UTF-8 sequences, never cut.
std::string DocumentNameText(const std::string& stem);

// A short reason for a failed load, for the command line ("damaged parameter file (…)").
const char* DescribeLoadResult(LoadResult result, FileDamage damage = FileDamage::None);

}  // namespace korvane
