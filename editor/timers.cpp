// The editor's timers: moments on the window's clock at which the shell's loop wakes it.
#include <algorithm>
#include <limits>

#include "editor/editor.h"
#include "editor/recovery.h"

namespace korvane {

namespace {

int64_t Now(Editor& editor) {
  // Without a window the steady clock stands in, so timers can still be scheduled and compared.
  if (editor.window)
    return editor.window->NowMilliseconds();
  return SteadyClockMilliseconds();
}

int64_t& DueOf(Editor& editor, TimerId timer) {
  return editor.timers.due[static_cast<int>(timer)];
}

void RunTimer(Editor& editor, SoundDocument& document, TimerId timer) {
  switch (timer) {
    case TimerId::TooltipShow:
      ShowTooltip(editor, document);
      break;
    case TimerId::PlayheadFrame:
      AdvancePlayhead(editor);
      break;
    case TimerId::NoticeEnd:
      EndNotice(editor);
      break;
    case TimerId::RecoveryWrite:
      KeepRecoveryFile(editor, document);
      break;
  }
}

}  // namespace

void ScheduleTimer(Editor& editor, TimerId timer, int delayMilliseconds) {
  // Each timer has a single due time, so scheduling it again replaces the pending moment instead
  // of adding a second one. A negative delay counts as 0.
  DueOf(editor, timer) = Now(editor) + std::max(0, delayMilliseconds);
}

void CancelTimer(Editor& editor, TimerId timer) {
  DueOf(editor, timer) = NotScheduled;
}

int MillisecondsToNextTimer(Editor& editor) {
  int64_t earliest = NotScheduled;
  for (int64_t due : editor.timers.due) {
    if (due != NotScheduled && (earliest == NotScheduled || due < earliest))
      earliest = due;
  }
  // -1 means that no timer is pending, which differs from 0, meaning that one is due already.
  if (earliest == NotScheduled)
    return -1;
  const int64_t wait = std::max<int64_t>(0, earliest - Now(editor));
  return static_cast<int>(std::min<int64_t>(wait, std::numeric_limits<int>::max()));
}

void RunDueTimers(Editor& editor, SoundDocument& document, Engine& /*engine*/) {
  // The clock is read once, so all timers in this pass are judged against the same moment.
  const int64_t now = Now(editor);
  for (int i = 0; i < TimerCount; ++i) {
    const TimerId timer = static_cast<TimerId>(i);
    const int64_t due = DueOf(editor, timer);
    if (due == NotScheduled || due > now)
      continue;
    // The entry is cleared before the handler runs. Clearing it afterwards would wipe out a new
    // due time if the handler had scheduled its own timer again.
    DueOf(editor, timer) = NotScheduled;
    RunTimer(editor, document, timer);
  }
}

}  // namespace korvane
