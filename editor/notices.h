// What the title strip tells after a save, an export, a drop or a paste, and why one was refused. The
// document does on each event what it always did; the notice only says so.
#pragma once

#include <string>

#include "document/parameter_file.h"
#include "document/wav_export.h"
#include "document/wav_import.h"
#include "formats/sample_conversion.h"

namespace korvane {

struct EditorSession;

constexpr int NoticeMilliseconds = 2000;
// Shows text over the document's name for a while; then the name is back, pixel for pixel.
void ShowNotice(EditorSession& session, const std::string& text,
                int durationMilliseconds = NoticeMilliseconds);
void EndNotice(EditorSession& session);

// The last part of a path: "sword.krva".
std::string FileNameOf(const std::string& path);

// "Saved sword.krva", or why it was not.
void TellSaved(EditorSession& session, const std::string& path, SaveResult result);
// "Exported sword.wav, 0.42 s" with the length of the trimmed output, or why nothing was written.
void TellExported(EditorSession& session, const std::string& path, ExportResult result,
                  const int16_t* output);
// A dropped parameter file that was refused, or a merge that found the composition full. countBefore is
// the element count before the load.
void TellLoaded(EditorSession& session, LoadResult result, FileDamage damage, int countBefore);
// A dropped WAV file that was refused: "Not imported: 24-bit extensible WAV is not supported".
void TellImported(EditorSession& session, ImportResult result, const std::string& path);

// A dropped recording of another format: why it was refused, or how much of it was kept.
void TellConverted(EditorSession& session, ConversionResult result, const ConversionReport& report);

constexpr const char* FullNotice = "Full: three elements";

}  // namespace korvane
