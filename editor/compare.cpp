// The row of variants and the sliders' locks.
#include "editor/compare.h"

#include <algorithm>
#include <string>

#include "document/parameter_file.h"
#include "document/variation.h"
#include "editor/commands.h"
#include "editor/frame.h"
#include "editor/greys.h"
#include "editor/notices.h"
#include "editor/panel.h"
#include "editor/session.h"
#include "engine/render.h"

namespace korvane {

namespace {

// Draws variations of the composition, plays them one at a time in place of the document, and
// switches the locks on single sliders. Opening the row stores the original's parameters and
// output beside those of the draws. From then on the document itself holds whichever entry is
// heard: entry 0 is the original and entry n is variants[n - 1]. Closing goes through CloseRow,
// which puts the original back unless the heard entry is kept. Painting uses the stored outputs,
// so it renders nothing.
constexpr int RowHeight = 58, CellGap = 4, LabelHeight = 13, RowInset = 4;

// Plays the document as `korvane render` does and returns its output, as `korvane vary` renders it.
std::vector<int16_t> RenderAlone(SoundDocument& document, Engine& engine) {
  // Solo mode is left off and the mix stale, so the caller has to put both right after its last
  // draw. The samples are copied out because the next render reuses the engine's buffer.
  document.soloMode = false;
  document.mixStale = true;
  RenderAndMix(document, engine);
  return std::vector<int16_t>(engine.pcmBuffer.begin(), engine.pcmBuffer.begin() + OutputCapacity);
}

// Entries outside 0 … last are clamped. The parameters must be set before PlayAll, which plays the
// document as it stands.
void Hear(EditorSession& session, int entry) {
  VariantsRowState& row = session.interaction.variants;
  const int last = static_cast<int>(row.variants.size());
  row.heard = std::clamp(entry, 0, last);
  SetParams(session.document, row.heard == 0 ? row.original : row.variants[row.heard - 1].params);
  PlayAll(session);
  MarkChanged(session, ChangedFrame | ChangedScreen);
}

void CloseRow(EditorSession& session, bool keep) {
  VariantsRowState& row = session.interaction.variants;
  if (!row.open)
    return;
  // With entry 0 heard the document already has the original's parameters, so there is nothing to
  // put back.
  if (!keep && row.heard != 0)
    SetParams(session.document, row.original);
  // Resetting the whole state also frees the stored outputs and sets heard back, so callers read
  // what they need from the row first.
  row = VariantsRowState{};
  MarkChanged(session, ChangedCanvas | ChangedFrame | ChangedScreen);
}

// Keys that act on what the row lets be heard without closing it.
bool PassesThroughRow(int virtualKey) {
  switch (virtualKey) {
    case keys::Enter:
    case keys::A:
    case keys::S:
    case keys::W:
    // The modifiers pass because their own key-down arrives before the key they are held for;
    // otherwise pressing Shift or Ctrl alone would close the row.
    case keys::F1:
    case keys::F4:
    case keys::Shift:
    case keys::Ctrl:
    case keys::Alt:
    case keys::L:
    case keys::U:
      return true;
    default:
      return false;
  }
}

std::string NotDrawnNotice(const VariantSet& set) {
  const std::string which = "Variant " + std::to_string(set.failedVariant);
  return set.outcome == VariantOutcome::AllSilent ? which + " stayed silent in every draw"
                                                  : which + " sounded like another in every draw";
}

// The loudest sample of each column of the cell, as the timeline's waveform is drawn, in the kind of
// grey the canvas's own waveform has.
void DrawMiniWaveform(Surface& screen, const Rect& cell, const std::vector<int16_t>& output, Colour colour) {
  if (output.size() < OutputCapacity || cell.width <= 0)
    return;
  const int middle = cell.y + cell.height / 2, half = cell.height / 2;
  for (int column = 0; column < cell.width; ++column) {
    // Neighbouring columns share a boundary and the last one ends exactly at OutputCapacity, so no
    // sample is skipped or counted twice when the width does not divide evenly.
    const std::size_t from = OutputCapacity * static_cast<std::size_t>(column) / cell.width;
    const std::size_t to = OutputCapacity * static_cast<std::size_t>(column + 1) / cell.width;
    int peak = 0;
    for (std::size_t i = from; i < to; ++i)
      peak = std::max(peak, std::abs(static_cast<int>(output[i])));
    // In the row's cells the waveform is 34 high, so half is 17: a peak of 16384 gives 8 rows each
    // way, 17 in all, and silence still leaves a line one pixel high.
    const int rows = peak * half / 32768;
    FillBox(screen, cell.x + column, middle - rows, 1, 2 * rows + 1, colour);
  }
}

}  // namespace

void ToggleVariantsRow(EditorSession& session, bool mutate) {
  VariantsRowState& row = session.interaction.variants;
  if (row.open) {
    CloseRow(session, false);
    return;
  }
  SoundDocument& document = session.document;
  if (document.count < 1) {
    ShowNotice(session, "Nothing to vary: add an element");
    return;
  }
  // Without mutate only the seeds change, so a composition in which no generator plays would give
  // draws that all sound alike.
  if (!mutate && !HasPlayingGenerator(document)) {
    ShowNotice(session, "No generator plays: Shift+V moves the sliders too");
    return;
  }
  // The draws follow the file's bytes, as `korvane vary FILE -n 4` draws them from that file.
  const std::vector<uint8_t> bytes = ParameterFileBytes(document);
  VariationRandom random = SeedVariation(ContentSeed(bytes.data(), bytes.size()));
  const VariantRequest request{RowVariantCount, mutate, mutate ? MutationPercent : 0.0};
  // Remembered here because RenderAlone clears solo mode on the document it is given.
  const bool solo = document.soloMode;
  VariantSet set = DrawVariants(document, random, request, [&session](SoundDocument& drawn) {
    return RenderAlone(drawn, session.engine);
  });
  document.soloMode = solo;
  // The engine was last used for the draws, so its mix cannot be taken for the document's.
  document.mixStale = true;
  if (set.outcome != VariantOutcome::Drawn) {
    ShowNotice(session, NotDrawnNotice(set));
    MarkChanged(session, ChangedCanvas | ChangedFrame | ChangedScreen);
    return;
  }
  row.open = true;
  // Read after the draws, so this relies on DrawVariants handing the document back with the
  // parameters it had before.
  row.original = ParamsOf(document);
  row.originalOutput = std::move(set.originalOutput);
  row.variants = std::move(set.variants);
  Hear(session, 1);
}

bool VariantsKeyDown(EditorSession& session, int virtualKey) {
  VariantsRowState& row = session.interaction.variants;
  if (!row.open || PassesThroughRow(virtualKey))
    return false;
  const int last = static_cast<int>(row.variants.size());
  const bool modified = session.input.keyboard.ctrl || session.input.keyboard.alt;
  if (!modified) {
    if (virtualKey == keys::Left || virtualKey == keys::Right) {
      const int step = virtualKey == keys::Left ? -1 : 1;
      // Adding last + 1 keeps the remainder from going negative. With four variants, Left from 0
      // gives (0 - 1 + 5) % 5 = 4, and Right from 4 gives 10 % 5 = 0.
      Hear(session, (row.heard + step + last + 1) % (last + 1));
      return true;
    }
    if (virtualKey >= keys::Digit0 && virtualKey <= keys::Digit0 + last) {
      Hear(session, virtualKey - keys::Digit0);
      return true;
    }
    if (virtualKey == keys::K) {
      // Taken before CloseRow, which resets heard to its default.
      const int kept = row.heard;
      CloseRow(session, true);
      ShowNotice(session, kept == 0 ? "Kept the original" : "Kept variant " + std::to_string(kept));
      return true;
    }
    if (virtualKey == keys::Escape) {
      CloseRow(session, false);
      return true;
    }
    // Taken here rather than passed on: after the row had closed, EditingKeyDown would find it
    // shut and open a new one.
    if (virtualKey == keys::V) {
      CloseRow(session, false);
      return true;
    }
  }
  // Any other key edits the original: the row goes first.
  CloseRow(session, false);
  return false;
}

void CloseVariantsRow(EditorSession& session) {
  CloseRow(session, false);
}

void DrawVariantsRow(const EditorSession& session, Surface& screen) {
  const VariantsRowState& row = session.interaction.variants;
  if (!row.open)
    return;
  const Rect canvas = PlaceOf(session, {Control::Canvas}).picture;
  const Rect box{canvas.x, canvas.y, canvas.width, RowHeight};
  FillBox(screen, box.x, box.y, box.width, box.height, greys::TitleStrip);
  FillBox(screen, box.x + 1, box.y + 1, box.width - 2, box.height - 2, greys::Window);
  const int entries = static_cast<int>(row.variants.size()) + 1;
  // The division rounds down: on a canvas 800 wide, five entries get (800 - 8 - 16) / 5 = 155
  // each, and the spare pixel stays at the right edge.
  const int cellWidth = (box.width - 2 * RowInset - CellGap * (entries - 1)) / entries;
  TextRenderer* text = session.ports.text;
  for (int entry = 0; entry < entries; ++entry) {
    const Rect cell{box.x + RowInset + entry * (cellWidth + CellGap), box.y + RowInset, cellWidth,
                    box.height - 2 * RowInset};
    const bool heard = entry == row.heard;
    // The cell's border is what remains of this box after the next fill, one pixel smaller on each
    // side, covers it.
    FillBox(screen, cell.x, cell.y, cell.width, cell.height, heard ? greys::TitleText : greys::DarkFace);
    FillBox(screen, cell.x + 1, cell.y + 1, cell.width - 2, cell.height - 2, greys::Canvas);
    const Rect wave{cell.x + 2, cell.y + LabelHeight + 1, cell.width - 4, cell.height - LabelHeight - 3};
    DrawMiniWaveform(screen, wave, entry == 0 ? row.originalOutput : row.variants[entry - 1].output,
                     heard ? greys::TitleText : greys::KeyFace);
    if (text) {
      const std::string label = entry == 0 ? "0 original" : std::to_string(entry);
      text->DrawText(screen, cell.x + 4, cell.y + 1, label + (heard ? "  playing; K keeps it" : ""),
                     greys::TitleText, cell.width - 8);
    }
  }
}

void ToggleSliderLock(EditorSession& session, int x, int y) {
  SoundDocument& document = session.document;
  if (!HasCurrentElement(document)) {
    ShowNotice(session, "Point at a slider, then L locks it");
    return;
  }
  SoundElement& element = document.elements[document.CurrentElement];
  for (int column = 0; column < ParamCount(element.kind); ++column) {
    for (const Control part : {Control::SliderTrack, Control::SliderGlyph, Control::ValueLabel}) {
      if (!PlaceOf(session, {part, column}).reach.Contains(x, y))
        continue;
      // Bit n stands for slider column n, so column 3 toggles the value 8. ReseedAndPlay tests the
      // same mask for the seed's column, so the numbering must stay the same in both.
      element.lockedSliders ^= static_cast<uint16_t>(1u << column);
      const bool locked = (element.lockedSliders & (1u << column)) != 0;
      ShowNotice(session, locked ? "Locked: R, M and V leave it alone" : "Unlocked");
      MarkChanged(session, ChangedFrame | ChangedScreen);
      return;
    }
  }
  ShowNotice(session, "Point at a slider, then L locks it");
}

}  // namespace korvane
