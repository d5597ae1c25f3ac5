// The editor's timers: moments on the clock port's time at which the shell's loop wakes the session.
#include "editor/timers.h"

#include <algorithm>
#include <limits>

#include "editor/match_drop.h"
#include "editor/notices.h"
#include "editor/overlays.h"
#include "editor/recovery.h"
#include "editor/session.h"

namespace korvane {

namespace {

// Due times are set from and compared with this one reading, so the clock port must not change
// while a timer is set.
int64_t Now(const EditorSession& session) {
  if (session.ports.clock)
    return session.ports.clock->NowMilliseconds();
  return SteadyClockMilliseconds();
}

// The enum's value is the array index, so TimerCount has to grow with TimerId.
int64_t& DueOf(EditorSession& session, TimerId timer) {
  return session.timers.due[static_cast<int>(timer)];
}

void RunTimer(EditorSession& session, TimerId timer) {
  switch (timer) {
    case TimerId::TooltipShow:
      ShowTooltip(session);
      break;
    case TimerId::PlayheadFrame:
      AdvancePlayhead(session);
      break;
    case TimerId::NoticeEnd:
      EndNotice(session);
      break;
    case TimerId::RecoveryWrite:
      KeepRecoveryFile(session);
      break;
    case TimerId::MatchProgress:
      AdvanceMatch(session);
      break;
  }
}

}  // namespace

// Each timer holds one moment: scheduling it again replaces the earlier one. A negative delay
// counts as zero.
void ScheduleTimer(EditorSession& session, TimerId timer, int delayMilliseconds) {
  DueOf(session, timer) = Now(session) + std::max(0, delayMilliseconds);
}

void CancelTimer(EditorSession& session, TimerId timer) {
  DueOf(session, timer) = NotScheduled;
}

bool IsScheduled(const EditorSession& session, TimerId timer) {
  return session.timers.due[static_cast<int>(timer)] != NotScheduled;
}

int MillisecondsToNextTimer(EditorSession& session) {
  int64_t earliest = NotScheduled;
  for (int64_t due : session.timers.due) {
    // NotScheduled is −1 and would win as the smallest: from −1, 500 and 300 the result must be
    // 300.
    if (due != NotScheduled && (earliest == NotScheduled || due < earliest))
      earliest = due;
  }
  if (earliest == NotScheduled)
    return -1;
  // An overdue timer gives 0, never a negative wait that could be taken for "none set".
  const int64_t wait = std::max<int64_t>(0, earliest - Now(session));
  return static_cast<int>(std::min<int64_t>(wait, std::numeric_limits<int>::max()));
}

void RunDueTimers(EditorSession& session) {
  const int64_t now = Now(session);
  for (int i = 0; i < TimerCount; ++i) {
    const TimerId timer = static_cast<TimerId>(i);
    // Read afresh for each timer, so a handler that ran earlier in this pass can still cancel a
    // later one.
    const int64_t due = DueOf(session, timer);
    if (due == NotScheduled || due > now)
      continue;
    // Cleared before the handler runs: one that schedules its own timer again would otherwise lose
    // the new moment.
    DueOf(session, timer) = NotScheduled;
    RunTimer(session, timer);
  }
  FinishEvent(session);
}

}  // namespace korvane
