/*
 * Checks the two conversions around a document's name. StemOfPath takes the extension off a path,
 * and DocumentNameText turns a stem into the title, with forward slashes, the .krva extension and
 * a limit of 40 characters. CharacterCount supports the title tests by counting UTF-8 characters
 * instead of bytes and failing on broken sequences.
 */
#include <gtest/gtest.h>

#include "document/parameter_file.h"

namespace korvane {
namespace {

TEST(StemOfPath, CutsTheLastDotAmongTheFinalNineteenCharacters) {
  struct Case {
    std::string path, stem;
  };
  // Only the last dot counts, and what follows it need not be krva: sword.old.KRVA loses .KRVA and
  // keeps .old. A name that is all extension leaves an empty stem.
  const Case cases[] = {
      {"/home/sfx/sword.krva", "/home/sfx/sword"},
      {"/home/sfx/sword.old.KRVA", "/home/sfx/sword.old"},
      {"/home/sfx/sword", "/home/sfx/sword"},
      {"sword.", "sword"},
      {".krva", ""},
      {"D:\\a\\b\\c.krva", "D:\\a\\b\\c"},
      // The dot 19 characters from the end is the first one searched; 20 from the end is too far.
      {"/s/a." + std::string(18, 'x'), "/s/a"},
      {"/s/a." + std::string(19, 'x'), "/s/a." + std::string(19, 'x')},
      // A dot in a directory name is no extension.
      {"./sword", "./sword"},
      {"../sword", "../sword"},
      {"/home/sfx.d/sword", "/home/sfx.d/sword"},
      {"/home/sfx.d/sword.krva", "/home/sfx.d/sword"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(StemOfPath(c.path), c.stem) << c.path;
}

TEST(StemOfPath, LongPathsAreNeverCut) {
  // The stem keeps all 302 characters of the directory, since the search for a dot limits how far
  // back it looks and not how long a path may be.
  const std::string directory = "/" + std::string(300, 'd') + "/";
  EXPECT_EQ(StemOfPath(directory + "boom.krva"), directory + "boom");
}

// Counts UTF-8 characters, failing the test on a sequence cut short.
int CharacterCount(const std::string& text) {
  int characters = 0;
  for (std::size_t i = 0; i < text.size();) {
    const auto lead = static_cast<unsigned char>(text[i]);
    // The lead byte gives the length: below 0x80 one byte, from 0xF0 four, from 0xE0 three,
    // otherwise two. A continuation byte would also count as two, but the next check fails the
    // test for it.
    const std::size_t length = lead < 0x80 ? 1 : lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : 2;
    EXPECT_NE(lead & 0xC0, 0x80) << "text starts a character inside a sequence at byte " << i;
    EXPECT_LE(i + length, text.size()) << "sequence cut at the end";
    // EXPECT_LE does not stop the function, so the loop needs its own bound to avoid reading past
    // the end of a cut sequence.
    for (std::size_t k = 1; k < length && i + k < text.size(); ++k) {
      EXPECT_EQ(static_cast<unsigned char>(text[i + k]) & 0xC0, 0x80) << "sequence cut at byte " << i + k;
    }
    i += length;
    ++characters;
  }
  return characters;
}

TEST(DocumentNameText, ShowsSeparatorsAsSlashesOnce) {
  struct Case {
    std::string stem, text;
  };
  // A run of separators becomes one slash, whichever kinds it mixes, and so does the double
  // backslash that opens a server path.
  const Case cases[] = {
      {"D:\\a\\b\\c", "D:/a/b/c.krva"},
      {"/home//sfx\\\\sword", "/home/sfx/sword.krva"},
      {"/home/\\/sfx", "/home/sfx.krva"},
      {"\\\\server\\share\\x", "/server/share/x.krva"},
      {"", ".krva"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(DocumentNameText(c.stem), c.text) << c.stem;
}

TEST(DocumentNameText, LongNamesKeepTheirHeadAndTail) {
  // 10 + 25 + 5 characters make exactly 40, the longest title shown whole.
  const std::string forty = "/home/sfx/" + std::string(25, 'a') + ".krva";
  ASSERT_EQ(forty.size(), 40u);
  EXPECT_EQ(DocumentNameText(forty.substr(0, 35)), forty);

  // 55 characters of stem: 60 with the extension.
  const std::string stem = "/home/sfx/attacks/" + std::string(31, 'b') + "/sword";
  ASSERT_EQ(stem.size() + 5, 60u);
  // A longer title keeps 3 characters, three dots and the last 34, which is 40 again. The tail
  // here is 23 times b plus the 11 characters of /sword.krva.
  const std::string text = DocumentNameText(stem);
  EXPECT_EQ(text, "/ho..." + std::string(23, 'b') + "/sword.krva");
  EXPECT_EQ(text.size(), 40u);

  // One character over the limit is enough: 36 + 5 = 41, so four characters give way to three
  // dots.
  EXPECT_EQ(DocumentNameText(std::string(36, 'c')), "ccc..." + std::string(29, 'c') + ".krva");
}

TEST(DocumentNameText, NeverCutsACharacter) {
  const std::string e = "\xC3\xA9";             // é
  const std::string kana = "\xE3\x82\xA2";      // ア
  const std::string note = "\xF0\x9D\x84\x9E";  // musical G clef, four bytes
  struct Case {
    std::string stem;
    std::string text;
  };
  // Both titles would have 44 characters. In the first, the head ends on a three-byte character;
  // in the second, the tail begins with one, so a cut counted in bytes would split it.
  const Case cases[] = {
      // 3 head characters and 34 tail characters, whatever their byte lengths.
      {"a" + e + kana + note + std::string(40, 'x'), "a" + e + kana + "..." + std::string(29, 'x') + ".krva"},
      {std::string(10, 'y') + kana + std::string(27, 'z') + note,
       "yyy..." + kana + std::string(27, 'z') + note + ".krva"},
  };
  for (const Case& c : cases) {
    const std::string text = DocumentNameText(c.stem);
    EXPECT_EQ(text, c.text);
    EXPECT_EQ(CharacterCount(text), 40);
  }
  // 30 characters in 90 bytes fit whole.
  std::string thirty;
  for (int i = 0; i < 30; ++i)
    thirty += kana;
  EXPECT_EQ(DocumentNameText(thirty), thirty + ".krva");
}

TEST(DocumentNameText, BytesThatAreNoUtf8StayShort) {
  // Stray continuation bytes, two four-byte leads without their continuation, and 0xFF bytes,
  // which UTF-8 never uses. The limit is checked in bytes here, since such text has no proper
  // characters to count.
  const std::string junk = std::string(50, '\x80') + "\xF0\xF0" + std::string(20, '\xFF');
  const std::string text = DocumentNameText(junk);
  EXPECT_LE(text.size(), 40u);
  EXPECT_EQ(text.substr(text.size() - 5), ".krva");
}

}  // namespace
}  // namespace korvane
