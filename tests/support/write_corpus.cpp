// Writes every corpus composition as a parameter file, DIR/corpus-NNN.krva, for renderers that live
// outside this build (the WebAssembly package's tests compare them with the pinned fingerprints).
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "support/composition_corpus.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: korvane_write_corpus DIR\n");
    return 1;
  }
  for (int index = 0; index < korvane::CorpusSize; ++index) {
    char name[32];
    std::snprintf(name, sizeof name, "/corpus-%03d.krva", index);
    const std::vector<uint8_t> bytes = korvane::CorpusParameterFile(index);
    std::ofstream file(std::string(argv[1]) + name, std::ios::binary);
    file.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    if (!file) {
      std::fprintf(stderr, "korvane_write_corpus: %s%s cannot be written\n", argv[1], name);
      return 2;
    }
  }
  return 0;
}
