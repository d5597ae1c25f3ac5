// Every damaged or foreign file is refused through the C API with its own code and the reason the
// command line gives, from a path and from memory, and leaves the open document as it was; calls that
// break the contract are refused without touching anything.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstring>
#include <map>

#include "../cli/cli_test_support.h"
#include "../document/document_test_support.h"
#include "capi_test_support.h"

namespace korvane {
namespace {

using capi_support::Context;
using capi_support::CorpusFile;
using capi_support::RenderWav;

// The code each damaged fixture's name promises; every other file of the fixtures is a WAV file.
korvane_result ExpectedRefusal(const std::string& name) {
  // A new damaged fixture needs an entry here, unless KORVANE_NOT_PARAMETER_FILE is the code it
  // should get.
  static const std::map<std::string, korvane_result> byName = {
      {"damaged-ends-in-arrays.krva", KORVANE_DAMAGED_ENDS_IN_ARRAYS},
      {"damaged-ends-in-samples.krva", KORVANE_DAMAGED_ENDS_IN_SAMPLES},
      {"damaged-four-elements.krva", KORVANE_DAMAGED_TOO_MANY_ELEMENTS},
      {"damaged-negative-sample-count.krva", KORVANE_DAMAGED_BAD_SAMPLE_COUNT},
      {"damaged-unknown-kind.krva", KORVANE_DAMAGED_UNKNOWN_KIND},
  };
  const auto found = byName.find(name);
  return found != byName.end() ? found->second : KORVANE_NOT_PARAMETER_FILE;
}

// Gathers the files that must be refused: those whose names begin with "damaged-" and, in the
// corpus folders, WAV files too, since a sound file is no parameter file.
std::vector<std::string> RefusedFixtures() {
  std::vector<std::string> paths;
  const std::string corpus = KORVANE_FUZZ_CORPUS;
  for (const char* folder : {"/parameter_file_replace", "/parameter_file_merge", "/wav_import"}) {
    for (const auto& entry : std::filesystem::directory_iterator(corpus + folder)) {
      const std::string name = entry.path().filename().string();
      if (name.rfind("damaged-", 0) == 0 || entry.path().extension() == ".wav")
        paths.push_back(entry.path().string());
    }
  }
  // The WAV files in this folder are left out; only its damaged files count.
  for (const auto& entry : std::filesystem::directory_iterator(KORVANE_TEST_DATA)) {
    if (entry.path().filename().string().rfind("damaged-", 0) == 0)
      paths.push_back(entry.path().string());
  }
  // Directory iteration has no fixed order; sorting gives the same sequence on each run.
  std::sort(paths.begin(), paths.end());
  return paths;
}

// The reason the executable gives for a file it refuses: its error line without "korvane: PATH: ".
std::string ExecutableReason(const std::string& path, const support::ScratchDirectory& scratch) {
  // Running the real executable on the same path gives the expected wording, so the tests hold no
  // second copy of the messages.
  const cli_support::CommandOutcome run =
      cli_support::RunKorvane({"render", path, "-o", scratch.File("never.wav")}, scratch);
  EXPECT_EQ(run.status, 2);
  const std::string prefix = "korvane: " + path + ": ";
  // A line of another shape is returned with a note in front, so the caller's comparison fails and
  // shows what was printed.
  if (run.err.rfind(prefix, 0) != 0 || run.err.empty() || run.err.back() != '\n')
    return "unexpected error line: " + run.err;
  // The last 1 drops the newline. For the path "a.krva" the prefix has 17 characters, so the 24
  // characters of "korvane: a.krva: reason" and its newline leave 24 - 17 - 1 = 6, the word
  // "reason".
  return run.err.substr(prefix.size(), run.err.size() - prefix.size() - 1);
}

// One context goes through all the fixtures with a good document open, so the document has to
// survive every refusal in a row and not just one.
TEST(CApiDocuments, EveryDamagedFixtureIsRefusedWithItsCodeAndTheCommandLinesReason) {
  support::ScratchDirectory scratch;
  Context context;
  ASSERT_EQ(korvane_open_file(context.get(), CorpusFile("one-swing.krva").c_str()), KORVANE_SUCCESS);
  // The rendered sound stands for the document's state and is compared again after the last
  // refusal.
  const std::vector<uint8_t> before = RenderWav(context.get());
  const std::vector<std::string> fixtures = RefusedFixtures();
  // Keeps the test from passing with few or no fixtures, when the loop would check next to
  // nothing.
  ASSERT_GE(fixtures.size(), 10u);
  for (const std::string& path : fixtures) {
    SCOPED_TRACE(path);
    const korvane_result expected = ExpectedRefusal(std::filesystem::path(path).filename().string());
    const std::string reason = ExecutableReason(path, scratch);

    EXPECT_EQ(korvane_open_file(context.get(), path.c_str()), expected);
    EXPECT_EQ(korvane_context_error(context.get()), reason);
    // The same bytes from memory must give the same code and the same text, so the reason cannot
    // depend on the path.
    const std::vector<uint8_t> bytes = support::ReadBytes(path);
    EXPECT_EQ(korvane_open_memory(context.get(), bytes.data(), bytes.size()), expected);
    EXPECT_EQ(korvane_context_error(context.get()), reason);
  }
  // The count shows that no refused element was added to the document; the render shows that the
  // one element still sounds the same.
  int count = 0;
  ASSERT_EQ(korvane_element_count(context.get(), &count), KORVANE_SUCCESS);
  EXPECT_EQ(count, 1);
  EXPECT_EQ(RenderWav(context.get()), before);
}

// Builds each kind of damage from a valid beginning, so the bytes differ from a well-formed file
// at a chosen place. The expected codes follow the order of reading: header, element count,
// arrays, sample block.
TEST(CApiDocuments, DamagedBytesMadeByHandAreRefused) {
  // The length is given because the header ends in two zero bytes; without it the string would
  // stop after 9 of its 11 bytes.
  const std::string header = std::string("\x04KORVAsPF\0\0", 11);
  auto withCount = [&](const std::string& rest) { return header + rest; };
  // One element of kind 0, whose sample block must follow the arrays.
  std::string sampleElement(1 + 68, '\0');
  // The string holds the count byte and then 68 bytes of arrays, of which the kind is the first.
  sampleElement[0] = '\x01';  // count
  sampleElement[1] = '\x00';  // kind 0
  struct Case {
    const char* what;
    std::string bytes;
    korvane_result expected;
  };
  // The short header lacks one byte of 11, and the cut arrays have 67 bytes where 68 are needed.
  // The sample count is stored low byte first: 30 13 08 00 is 0x00081330, or 529200. The last case
  // promises two samples but brings only two bytes. Strings with zero bytes in them carry an
  // explicit length, as a plain literal would end at the first zero.
  const Case cases[] = {
      {"no bytes", "", KORVANE_NOT_PARAMETER_FILE},
      {"a short header", header.substr(0, 10), KORVANE_NOT_PARAMETER_FILE},
      {"a wrong lead byte", "\x05" + header.substr(1) + std::string(1, '\0'), KORVANE_NOT_PARAMETER_FILE},
      {"the header alone", header, KORVANE_DAMAGED_NO_ELEMENT_COUNT},
      {"four elements", withCount(std::string(1, '\x04')), KORVANE_DAMAGED_TOO_MANY_ELEMENTS},
      {"arrays cut short", withCount(std::string(1, '\x01') + std::string(67, '\0')),
       KORVANE_DAMAGED_ENDS_IN_ARRAYS},
      {"no sample block", withCount(sampleElement), KORVANE_DAMAGED_ENDS_IN_SAMPLES},
      {"a sample count of 529200", withCount(sampleElement + std::string("\x30\x13\x08\x00", 4)),
       KORVANE_DAMAGED_BAD_SAMPLE_COUNT},
      {"samples cut short", withCount(sampleElement + std::string("\x02\x00\x00\x00\x01\x00", 6)),
       KORVANE_DAMAGED_ENDS_IN_SAMPLES},
  };
  Context context;
  for (const Case& c : cases) {
    EXPECT_EQ(korvane_open_memory(context.get(), c.bytes.data(), c.bytes.size()), c.expected) << c.what;
    // For bytes from memory the context's error is the plain description of the code, with no path
    // or other detail added.
    EXPECT_STREQ(korvane_context_error(context.get()), korvane_result_description(c.expected)) << c.what;
  }
  // A null pointer with size 0 counts as empty input and gets the code of an empty file. With a
  // size above 0 it is an invalid argument, as the contract test below checks.
  EXPECT_EQ(korvane_open_memory(context.get(), nullptr, 0), KORVANE_NOT_PARAMETER_FILE);
}

// Paths that name no readable file: each refused at once, in the command line's words.
TEST(CApiDocuments, UnreadablePathsAreRefusedWithTheCommandLinesReason) {
  support::ScratchDirectory scratch;
  const std::string fifo = scratch.File("waiting.krva");
  // Opening a FIFO for reading normally blocks until something writes to it, and nothing does
  // here. A plain blocking open would therefore hang the test instead of failing it.
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  Context context;
  // The three paths are a file that does not exist, a directory and the FIFO; all must give the
  // one code, while the text is compared with the executable's for each.
  for (const std::string& path : {scratch.File("missing.krva"), scratch.Path().string(), fifo}) {
    SCOPED_TRACE(path);
    EXPECT_EQ(korvane_open_file(context.get(), path.c_str()), KORVANE_CANNOT_OPEN);
    EXPECT_EQ(korvane_context_error(context.get()), ExecutableReason(path, scratch));
  }
}

// Opening and saving must give back the file byte for byte, for a document without elements, one
// with a generator, and one with samples and an effect.
TEST(CApiDocuments, SavedBytesAreTheFileAndOpenToTheSameDocument) {
  for (const char* name : {"empty.krva", "one-metal.krva", "two-sample-and-rv.krva"}) {
    SCOPED_TRACE(name);
    const std::vector<uint8_t> file = support::ReadBytes(CorpusFile(name));
    Context context;
    ASSERT_EQ(korvane_open_memory(context.get(), file.data(), file.size()), KORVANE_SUCCESS);
    // The buffer has exactly the size of the file, so a save that needs even one byte more is
    // refused and fails the test.
    std::vector<uint8_t> saved(file.size());
    size_t size = 0;
    ASSERT_EQ(korvane_save_memory(context.get(), saved.data(), saved.size(), &size), KORVANE_SUCCESS);
    EXPECT_EQ(saved, file);
  }
}

// Follows one document through reading, adding, setting, removing and clearing. The steps build on
// each other: the file's two elements plus the added one fill the table, and the value set on the
// added element is looked up again after its index has changed.
TEST(CApiDocuments, ElementsAndParametersReadAndSet) {
  Context context;
  ASSERT_EQ(korvane_open_file(context.get(), CorpusFile("two-sample-and-rv.krva").c_str()), KORVANE_SUCCESS);
  int count = 0;
  korvane_element element;
  ASSERT_EQ(korvane_element_count(context.get(), &count), KORVANE_SUCCESS);
  ASSERT_EQ(count, 2);
  ASSERT_EQ(korvane_get_element(context.get(), 0, &element), KORVANE_SUCCESS);
  EXPECT_EQ(element.kind, KORVANE_KIND_SAMPLE);
  int32_t sampleCount = 0;
  ASSERT_EQ(korvane_get_param(context.get(), 0, 3, &sampleCount), KORVANE_SUCCESS);
  EXPECT_GT(sampleCount, 0);
  // Parameter 3 of a sample element is its sample count. It can be read but not set, since it has
  // to agree with the samples stored.
  EXPECT_EQ(korvane_set_param(context.get(), 0, 3, sampleCount + 1), KORVANE_READ_ONLY);

  int added = -1;
  ASSERT_EQ(korvane_add_element(context.get(), KORVANE_KIND_MAGIC, 120, 40, &added), KORVANE_SUCCESS);
  // A new element goes to the end, so its index is the former count, 2.
  EXPECT_EQ(added, 2);
  ASSERT_EQ(korvane_get_element(context.get(), 2, &element), KORVANE_SUCCESS);
  EXPECT_EQ(element.kind, KORVANE_KIND_MAGIC);
  EXPECT_EQ(element.start, 120);
  EXPECT_EQ(element.row, 40);
  EXPECT_EQ(element.length, 144);
  int32_t volume = 0;
  ASSERT_EQ(korvane_get_param(context.get(), 2, 0, &volume), KORVANE_SUCCESS);
  EXPECT_EQ(volume, 50000);  // a new Magic element's volume
  // Three elements are the most a document holds, so a fourth is refused even though its kind and
  // position are acceptable.
  EXPECT_EQ(korvane_add_element(context.get(), KORVANE_KIND_SWING, 0, 0, nullptr), KORVANE_TABLE_FULL);

  ASSERT_EQ(korvane_set_param(context.get(), 2, 5, 123456), KORVANE_SUCCESS);
  int32_t value = 0;
  ASSERT_EQ(korvane_get_param(context.get(), 2, 5, &value), KORVANE_SUCCESS);
  EXPECT_EQ(value, 123456);

  // Removing element 0 moves the later ones down by one: the Magic element goes from index 2 to 1
  // and must bring its parameters with it. Callers that keep indices have to adjust them after a
  // removal.
  ASSERT_EQ(korvane_remove_element(context.get(), 0), KORVANE_SUCCESS);
  ASSERT_EQ(korvane_element_count(context.get(), &count), KORVANE_SUCCESS);
  EXPECT_EQ(count, 2);
  ASSERT_EQ(korvane_get_element(context.get(), 1, &element), KORVANE_SUCCESS);
  EXPECT_EQ(element.kind, KORVANE_KIND_MAGIC);
  ASSERT_EQ(korvane_get_param(context.get(), 1, 5, &value), KORVANE_SUCCESS);
  EXPECT_EQ(value, 123456);
  ASSERT_EQ(korvane_clear(context.get()), KORVANE_SUCCESS);
  ASSERT_EQ(korvane_element_count(context.get(), &count), KORVANE_SUCCESS);
  EXPECT_EQ(count, 0);
}

// Saves the document before and after a series of refused calls and compares the bytes, so even a
// refusal that returns the right code fails the test if it altered something.
TEST(CApiDocuments, CallsOutsideTheContractAreRefusedAndChangeNothing) {
  Context context;
  korvane_context* c = context.get();
  ASSERT_EQ(korvane_open_file(c, CorpusFile("one-fire.krva").c_str()), KORVANE_SUCCESS);
  size_t size = 0;
  // A null buffer of size 0 is the way to ask for the size: the call reports that the buffer is
  // too small, yet still writes the number of bytes needed.
  ASSERT_EQ(korvane_save_memory(c, nullptr, 0, &size), KORVANE_BUFFER_TOO_SMALL);
  std::vector<uint8_t> before(size);
  ASSERT_EQ(korvane_save_memory(c, before.data(), before.size(), &size), KORVANE_SUCCESS);

  korvane_element element;
  // The bad elements below start from this valid one, so each is refused for its one changed field
  // and not for some other value.
  ASSERT_EQ(korvane_get_element(c, 0, &element), KORVANE_SUCCESS);
  // The element is captured by value and copied again, so one change does not carry over into the
  // next.
  auto changed = [element](void (*change)(korvane_element&)) {
    korvane_element copy = element;
    change(copy);
    return copy;
  };
  const korvane_element badStart = changed([](korvane_element& e) { e.start = 800; });
  const korvane_element badLength = changed([](korvane_element& e) { e.length = 0; });
  const korvane_element badRow = changed([](korvane_element& e) { e.row = 65536; });
  const korvane_element badMuted = changed([](korvane_element& e) { e.muted = 2; });
  // Wood is a valid kind, but an element's kind is fixed once it exists. That is why this case
  // expects KORVANE_READ_ONLY and not KORVANE_INVALID_ARGUMENT.
  const korvane_element otherKind = changed([](korvane_element& e) { e.kind = KORVANE_KIND_WOOD; });
  int32_t value = 0;
  int count = 0;
  struct Case {
    const char* what;
    korvane_result result, expected;
  };
  // The calls run while the array is being filled, in the order listed, and their results are
  // compared afterwards. The document has one element, so index 1 is the first past its end.
  // Parameter 14 is past the end for every kind, as the largest parameter count is 14.
  const Case cases[] = {
      {"no context", korvane_element_count(nullptr, &count), KORVANE_INVALID_ARGUMENT},
      {"no path", korvane_open_file(c, nullptr), KORVANE_INVALID_ARGUMENT},
      {"bytes null with a size", korvane_open_memory(c, nullptr, 5), KORVANE_INVALID_ARGUMENT},
      {"no size pointer", korvane_save_memory(c, before.data(), before.size(), nullptr),
       KORVANE_INVALID_ARGUMENT},
      {"element −1", korvane_get_element(c, -1, &element), KORVANE_INVALID_ARGUMENT},
      {"element past the count", korvane_get_param(c, 1, 0, &value), KORVANE_INVALID_ARGUMENT},
      {"parameter 14", korvane_get_param(c, 0, 14, &value), KORVANE_INVALID_ARGUMENT},
      {"parameter above the scale", korvane_set_param(c, 0, 2, 200001), KORVANE_INVALID_ARGUMENT},
      {"parameter below the scale", korvane_set_param(c, 0, 2, -1), KORVANE_INVALID_ARGUMENT},
      {"start 800", korvane_set_element(c, 0, &badStart), KORVANE_INVALID_ARGUMENT},
      {"length 0", korvane_set_element(c, 0, &badLength), KORVANE_INVALID_ARGUMENT},
      {"row 65536", korvane_set_element(c, 0, &badRow), KORVANE_INVALID_ARGUMENT},
      {"muted 2", korvane_set_element(c, 0, &badMuted), KORVANE_INVALID_ARGUMENT},
      {"another kind", korvane_set_element(c, 0, &otherKind), KORVANE_READ_ONLY},
      {"a new sample element", korvane_add_element(c, KORVANE_KIND_SAMPLE, 0, 0, nullptr),
       KORVANE_INVALID_ARGUMENT},
      {"a new kind 11", korvane_add_element(c, 11, 0, 0, nullptr), KORVANE_INVALID_ARGUMENT},
      {"remove element 3", korvane_remove_element(c, 3), KORVANE_INVALID_ARGUMENT},
      {"render without a count", korvane_render_s16(c, nullptr, 0, nullptr), KORVANE_INVALID_ARGUMENT},
  };
  for (const Case& one : cases)
    EXPECT_EQ(one.result, one.expected) << one.what;

  std::vector<uint8_t> after(before.size());
  // This save also shows that the context still works after all the refusals.
  ASSERT_EQ(korvane_save_memory(c, after.data(), after.size(), &size), KORVANE_SUCCESS);
  EXPECT_EQ(after, before);
  // A marker that is not null and is not dereferenced: a refused start must overwrite it with
  // null, so that the caller is not left with a pointer that looks usable.
  korvane_context* none = reinterpret_cast<korvane_context*>(1);
  EXPECT_EQ(korvane_context_init(nullptr, nullptr), KORVANE_INVALID_ARGUMENT);
  korvane_context_config negative = korvane_context_config_init();
  negative.thread_count = -1;
  EXPECT_EQ(korvane_context_init(&negative, &none), KORVANE_INVALID_ARGUMENT);
  EXPECT_EQ(none, nullptr);
}

// Checks the names against the parameter counts, then picks out single names and identifiers to
// catch a shifted or swapped table.
TEST(CApiNames, KindsAndParametersAreNamedAsTheEditorShowsThem) {
  // Indexed by kind number. Kind 0 has 2 parameters, so indices 0 and 1 must have names and index
  // 2 must give null.
  const int expectedCounts[KORVANE_KIND_COUNT] = {2, 13, 11, 6, 8, 14, 14, 13, 4, 3, 14};
  for (int kind = 0; kind < KORVANE_KIND_COUNT; ++kind) {
    // Stops the test at a missing kind name instead of going on to its parameters.
    ASSERT_NE(korvane_kind_name(kind), nullptr);
    EXPECT_EQ(korvane_kind_param_count(kind), expectedCounts[kind]) << kind;
    for (int param = 0; param < expectedCounts[kind]; ++param) {
      EXPECT_GT(std::strlen(korvane_param_name(kind, param)), 0u) << kind << " " << param;
      EXPECT_GT(std::strlen(korvane_param_identifier(kind, param)), 0u) << kind << " " << param;
    }
    EXPECT_EQ(korvane_param_name(kind, expectedCounts[kind]), nullptr) << kind;
  }
  EXPECT_STREQ(korvane_kind_name(KORVANE_KIND_SWING), "Swing");
  EXPECT_STREQ(korvane_kind_name(KORVANE_KIND_EQ), "Eq");
  EXPECT_STREQ(korvane_param_name(KORVANE_KIND_SWING, 12), "layer B gain");
  EXPECT_STREQ(korvane_param_name(KORVANE_KIND_ELECTRIC, 13), "notch depth");
  EXPECT_STREQ(korvane_param_name(KORVANE_KIND_EQ, 0), "band gain 172 Hz");
  EXPECT_STREQ(korvane_kind_identifier(KORVANE_KIND_EXPLOSION), "explosion");
  EXPECT_STREQ(korvane_param_identifier(KORVANE_KIND_SWING, 3), "pitch_spread_a");
  EXPECT_STREQ(korvane_param_identifier(KORVANE_KIND_RV, 1), "random_seed_and_pre_delay");
  EXPECT_STREQ(korvane_param_identifier(KORVANE_KIND_EQ, 13), "band_gain_14126_hz");
  // Indices out of range give null for names and identifiers alike, on both sides: 11 is one past
  // the last kind, and -1 lies before the first.
  EXPECT_EQ(korvane_param_identifier(KORVANE_KIND_VOL, 4), nullptr);
  EXPECT_EQ(korvane_kind_identifier(11), nullptr);
  EXPECT_EQ(korvane_kind_name(11), nullptr);
  EXPECT_EQ(korvane_kind_name(-1), nullptr);
  EXPECT_EQ(korvane_param_name(-1, 0), nullptr);

  // Starting at -1 makes a number that is not filled in show up in the joined text, which must
  // equal the version string.
  int major = -1, minor = -1, patch = -1;
  korvane_version(&major, &minor, &patch);
  EXPECT_EQ(std::to_string(major) + "." + std::to_string(minor) + "." + std::to_string(patch),
            korvane_version_string());
  // A code outside the enumeration still gets a text, so callers can print the description without
  // checking the code first.
  EXPECT_STREQ(korvane_result_description(static_cast<korvane_result>(-99)), "unknown result");
}

}  // namespace
}  // namespace korvane
