// How a file's name is shown in a message: what could drive a terminal or start a line is escaped,
// every printable character (UTF-8 included) stays.
#include "files/file_names.h"

#include <gtest/gtest.h>

#include <string>

namespace korvane {
namespace {

TEST(NameForMessage, EscapesWhatATerminalWouldObey) {
  const struct {
    std::string name, shown;
  } cases[] = {
      {"take 1.krva", "take 1.krva"},
      {"ép\xC3\xA9\xE2\x82\xAC\xF0\x9F\x94\x8A.wav", "ép\xC3\xA9\xE2\x82\xAC\xF0\x9F\x94\x8A.wav"},
      {"a\nkorvane: b", "a\\nkorvane: b"},
      {"\t\r", "\\t\\r"},
      {"\x1B[2J\x7F", "\\x1B[2J\\x7F"},
      {std::string("nul\0x", 5), "nul\\x00x"},
      {"c1 \xC2\x9B"
       "2J",
       "c1 \\xC2\\x9B2J"},  // CSI as a UTF-8 character
      {"raw \x9B"
       "2J",
       "raw \\x9B2J"},                                // and as a lone byte
      {"cut \xE2\x82", "cut \\xE2\\x82"},             // a sequence cut short
      {"long \xC0\x8A", "long \\xC0\\x8A"},           // an overlong newline
      {"half \xED\xA0\x80", "half \\xED\\xA0\\x80"},  // a surrogate
  };
  for (const auto& c : cases)
    EXPECT_EQ(NameForMessage(c.name), c.shown);
}

}  // namespace
}  // namespace korvane
