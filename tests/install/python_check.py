"""The installed Python module renders what `korvane render` writes and refuses damaged input.

    python_check.py STAGE CORPUS IN.krva EXPECTED.wav [IN.krva EXPECTED.wav ...]

EXPECTED.wav is the executable's output for IN.krva; a missing one means the sound is silent.
"""

import os
import struct
import sys

import korvane

stage, corpus, pairs = sys.argv[1], sys.argv[2], sys.argv[3:]
failures = []
checks = 0


def expect(condition, what):
    global checks
    checks += 1
    if not condition:
        failures.append(what)


module = os.path.realpath(korvane.__file__)
expect(module.startswith(os.path.realpath(stage) + os.sep), "module imported from " + module)

checked = 0
for source, expected_path in zip(pairs[0::2], pairs[1::2]):
    expected = open(expected_path, "rb").read() if os.path.exists(expected_path) else b""
    expect(korvane.render_wav(source) == expected, source + ": render_wav(path)")
    with open(source, "rb") as handle:
        data = handle.read()
    samples = struct.unpack("<%dh" % ((len(expected) - 44) // 2), expected[44:]) if expected else ()
    # One document for the bytes: its float render reuses the render its WAV came from.
    with korvane.Document(data) as document:
        expect(document.render_wav() == expected, source + ": render_wav(bytes)")
        expect(list(document.render()) == [s / 32768 for s in samples], source + ": render")
    checked += 1
expect(checked >= 3, "only %d files in the table" % checked)

refusals = {
    "damaged-ends-in-arrays.krva": "damaged parameter file (ends inside the element arrays)",
    "damaged-unknown-kind.krva": "damaged parameter file (unknown element kind)",
    "damaged-negative-sample-count.krva": "damaged parameter file (impossible sample count)",
}
for name, reason in refusals.items():
    for source in (os.path.join(corpus, name), open(os.path.join(corpus, name), "rb").read()):
        try:
            korvane.render_wav(source)
            expect(False, name + ": accepted")
        except ValueError as error:
            expect(str(error) == reason, "%s: %r" % (name, str(error)))
try:
    korvane.render(b"RIFF")
    expect(False, "a WAV header accepted")
except ValueError as error:
    expect(str(error) == "not a parameter file", repr(str(error)))

with korvane.Document(os.path.join(corpus, "one-swing.krva")) as document:
    (element,) = document.elements
    expect(element["kind"] == "Swing" and "pitch_spread_a" in element["params"], repr(element))
    before = document.render_wav()
    document.set_param(0, "seed", 777)
    expect(document.elements[0]["params"]["seed"] == 777, "the seed set by name")
    expect(document.render_wav() != before, "a new seed changed nothing")
    expect(korvane.render_wav(document.save()) == document.render_wav(), "saved bytes render alike")
    try:
        document.set_param(0, 2, 200001)
        expect(False, "a value above the scale accepted")
    except ValueError:
        expect(True, "")

for failure in failures:
    print("FAILED:", failure)
print("%d passed, %d failed" % (checks - len(failures), len(failures)))
sys.exit(1 if failures else 0)
