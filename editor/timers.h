// Moments the editor waits for, on the clock port's time. The shell's loop sleeps until the earliest
// one is due (MillisecondsToNextTimer) and then runs the due ones (RunDueTimers).
#pragma once

#include <array>
#include <cstdint>

namespace korvane {

struct EditorSession;

// A notice's end, the recovery file's write, a tooltip after the pointer's rest, the playhead's
// next frame, and a look at the match under way.
enum class TimerId : uint8_t { NoticeEnd, RecoveryWrite, TooltipShow, PlayheadFrame, MatchProgress };
constexpr int TimerCount = 5;
constexpr int64_t NotScheduled = -1;

struct TimerState {
  std::array<int64_t, TimerCount> due = [] {  // on the clock's time
    std::array<int64_t, TimerCount> none;
    none.fill(NotScheduled);
    return none;
  }();
};

void ScheduleTimer(EditorSession& session, TimerId timer, int delayMilliseconds);
void CancelTimer(EditorSession& session, TimerId timer);
bool IsScheduled(const EditorSession& session, TimerId timer);
// −1 when no timer is set; 0 when one is due already.
int MillisecondsToNextTimer(EditorSession& session);
// Runs the timers whose moment has come, as one event: what they change is drawn at its end.
void RunDueTimers(EditorSession& session);

}  // namespace korvane
