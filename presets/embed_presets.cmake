# Writes OUTPUT, a C++ source holding index.txt and every file of PRESET_FILES (paths relative to
# PRESET_DIR) as byte arrays. Run by the build with cmake -P.
set(names "index.txt" ${PRESET_FILES})
set(arrays "")
set(entries "")
set(number 0)
foreach(name IN LISTS names)
  file(READ "${PRESET_DIR}/${name}" hex HEX)
  string(LENGTH "${hex}" digits)
  math(EXPR size "${digits} / 2")
  string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${hex}")
  string(REGEX REPLACE "((0x[0-9a-f][0-9a-f],){16})" "\\1\n    " bytes "${bytes}")
  string(APPEND arrays "const uint8_t File${number}[] = {\n    ${bytes}0};\n")
  string(APPEND entries "    {\"${name}\", File${number}, ${size}},\n")
  math(EXPR number "${number} + 1")
endforeach()

file(WRITE "${OUTPUT}.new"
"// Made by presets/embed_presets.cmake from the files under presets/. Do not edit.
#include \"presets/preset_library.h\"

namespace korvane {

namespace {

${arrays}
const EmbeddedPresetFile Files[] = {
${entries}};

}  // namespace

const EmbeddedPresetFile* EmbeddedPresetFiles(std::size_t& count) {
  count = sizeof Files / sizeof Files[0];
  return Files;
}

}  // namespace korvane
")
file(COPY_FILE "${OUTPUT}.new" "${OUTPUT}" ONLY_IF_DIFFERENT)
file(REMOVE "${OUTPUT}.new")
