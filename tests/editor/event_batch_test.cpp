// A batch of events, as the desktop's loop hands over the events that wait, is drawn once at its end,
// and leaves the frame and the window's picture as the same events handled one by one leave them.
// The moments the window's thread is held (a render, a keypad key flashing) show what the events
// before them drew.
#include <gtest/gtest.h>

#include <functional>

#include "session_fixture.h"

namespace korvane {
namespace {

using testing::Centre;
using testing::ContentX;
using testing::SliderX;
using testing::SliderY;
using testing::TestEditor;

// The place is looked up when the click runs, not when the table is built, so a control that an
// earlier event brought up, such as a keypad key, is found where it is then.
void ClickOn(TestEditor& s, ControlId id) {
  const Point at = Centre(s.session, id);
  s.Click(at.x, at.y);
}

struct Script {
  const char* name;
  bool holdsTheWindow;  // a render or a key flash puts a frame on the screen during the batch
  std::function<void(TestEditor&)> events;
};

// GoogleTest finds this by argument-dependent lookup and names the script in a failure; without it
// the parameter would be printed as raw bytes.
void PrintTo(const Script& script, std::ostream* out) {
  *out << script.name;
}

void CarryIcon(TestEditor& s, int kind, int x, int y) {
  const Point icon = Centre(s.session, {Control::PaletteIcon, kind});
  s.Drag(icon.x, icon.y, x, y);
}

// The scripts count on the two blocks the test adds, at (100, 100) and (300, 180). Each must
// present more than one frame when run event by event, and one that renders or flashes a key must
// say true, or the single-frame check fails.
const Script Scripts[] = {
    {"a palette icon carried onto the canvas", false,
     [](TestEditor& s) { CarryIcon(s, Fire, ContentX + 400, CanvasTop + 150); }},
    {"a palette icon carried and put back with the right button", false,
     [](TestEditor& s) {
       const Point icon = Centre(s.session, {Control::PaletteIcon, Magic});
       s.Press(icon.x, icon.y);
       s.MoveTo(ContentX + 300, CanvasTop + 100);
       // The right press comes while the left button is still down; both are then released, so
       // that no button stays held at the end.
       s.Press(ContentX + 300, CanvasTop + 100, RightButton);
       s.Release(RightButton);
       s.Release();
     }},
    {"a slider dragged up and down", false,
     [](TestEditor& s) {
       s.Drag(SliderX(3), SliderY(100000), SliderX(3), SliderY(150000));
       s.Drag(SliderX(5), SliderY(100000), SliderX(5) + 40, SliderY(20000), RightButton);
     }},
    {"the transport box moved by its grip and let go", false,
     [](TestEditor& s) {
       const Point grip = Centre(s.session, {Control::TransportGrip});
       s.Drag(grip.x, grip.y, grip.x - 400, grip.y + 250);
       // The second drag starts where the first let go, so the pointer ends 200 left of and 100
       // below the grip's first place.
       s.Drag(grip.x - 400, grip.y + 250, grip.x - 200, grip.y + 100);
     }},
    {"a band drawn over the blocks", false,
     [](TestEditor& s) { s.Drag(ContentX + 20, CanvasTop + 20, ContentX + 500, CanvasTop + 200); }},
    {"a block moved with Ctrl held, which copies it", false,
     [](TestEditor& s) {
       s.KeyDown(keys::Ctrl);
       s.Drag(ContentX + 120, CanvasTop + 95, ContentX + 250, CanvasTop + 180);
       s.KeyUp(keys::Ctrl);
     }},
    {"a resize hint shown and taken off by hovering", false,
     [](TestEditor& s) {
       s.ClickCanvas(120, 95);
       s.MoveTo(ContentX + 100 + 144 - 2, CanvasTop + 95);
       s.MoveTo(ContentX + 700, CanvasTop + 200);
       // Back to within a pixel of the first hover point (x 243 after 242), so the batch does not
       // end with the pointer away from the block.
       s.MoveTo(ContentX + 100 + 144 - 1, CanvasTop + 94);
     }},
    {"the help screen opened and closed", false,
     [](TestEditor& s) {
       s.Key(keys::F1);
       s.Key(keys::A);
     }},
    {"a slider dragged, then a value typed on the keypad", true,
     [](TestEditor& s) {
       // This drag is still undrawn when the key flashes, so the held frame has an earlier change
       // to show.
       s.Drag(SliderX(3), SliderY(100000), SliderX(3), SliderY(150000));
       ClickOn(s, {Control::ValueLabel, 2});
       ClickOn(s, {Control::KeypadKey, 2});
       ClickOn(s, {Control::KeypadKey, KeypadSetKey});
     }},
    {"a slider dragged, then Enter plays the change", true,
     [](TestEditor& s) {
       s.Drag(SliderX(4), SliderY(100000), SliderX(4), SliderY(170000));
       s.Key(keys::Enter);
       // A change after the render, which the frame at the end of the batch must still bring to
       // the screen.
       s.Drag(SliderX(6), SliderY(100000), SliderX(6), SliderY(30000));
     }},
};

class EventBatchTest : public testing::SessionTest, public ::testing::WithParamInterface<Script> {};

TEST_P(EventBatchTest, IsDrawnOnceAtItsEndAsTheEventsOneByOneDrawIt) {
  const Script& script = GetParam();
  auto oneByOne = NewSession();
  auto batched = NewSession();
  for (TestEditor* s : {oneByOne.get(), batched.get()}) {
    s->Add(Swing, 100, 100);
    s->Add(Metal, 300, 180);
    s->ClickCanvas(120, 95);
  }
  // Serves for both sessions, since the same calls have brought them this far.
  const int framesBefore = batched->window.frames;
  script.events(*oneByOne);
  BeginEventBatch(batched->session);
  script.events(*batched);
  EndEventBatch(batched->session);

  EXPECT_EQ(batched->Saved(), oneByOne->Saved());
  EXPECT_EQ(batched->session.view.backBuffer.pixels, oneByOne->session.view.backBuffer.pixels);
  EXPECT_EQ(batched->window.shown.pixels, oneByOne->window.shown.pixels);
  // Stops the test on a mismatch, because the loop indexes both lists by the batched one's size.
  ASSERT_EQ(batched->window.flushed.size(), oneByOne->window.flushed.size());
  for (size_t i = 0; i < batched->window.flushed.size(); ++i)
    EXPECT_EQ(batched->window.flushed[i].pixels, oneByOne->window.flushed[i].pixels) << "held moment " << i;
  if (!script.holdsTheWindow) {
    EXPECT_EQ(batched->window.frames - framesBefore, 1);
  }
  // Guards the check above: a script that drew only once anyway would prove nothing about
  // batching.
  EXPECT_GT(oneByOne->window.frames - framesBefore, 1);
}

INSTANTIATE_TEST_SUITE_P(Scripts, EventBatchTest, ::testing::ValuesIn(Scripts),
                         [](const ::testing::TestParamInfo<Script>& info) {
                           // Test names may hold only letters, digits and underscores, and must
                           // differ: "a slider dragged, then" becomes "a_slider_dragged__then", so
                           // two scripts differing only in punctuation would clash.
                           std::string name;
                           for (const char* c = info.param.name; *c; ++c)
                             name += std::isalnum(static_cast<unsigned char>(*c)) ? *c : '_';
                           return name;
                         });

}  // namespace
}  // namespace korvane
