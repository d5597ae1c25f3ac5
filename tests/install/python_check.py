"""The installed Python module renders what `korvane render` writes, edits documents as the C library
does, and fails as Python users expect.

    python_check.py MODULE_ROOT CORPUS KORVANE IN.krva EXPECTED.wav [IN.krva EXPECTED.wav ...]

MODULE_ROOT is where korvane must be imported from; EXPECTED.wav is the executable KORVANE's output for
IN.krva (a missing one means the sound is silent).
"""

import array
import os
import struct
import subprocess
import sys
import tempfile
import unittest

import korvane

module_root, corpus, executable = sys.argv[1:4]
pairs = list(zip(sys.argv[4::2], sys.argv[5::2]))
del sys.argv[1:]

try:
    import numpy
except ImportError:
    numpy = None


def read_bytes(path):
    with open(path, "rb") as handle:
        return handle.read()


def expected_wav(path):
    return read_bytes(path) if os.path.exists(path) else b""


def samples_of(wav):
    return list(struct.unpack("<%dh" % ((len(wav) - 44) // 2), wav[44:])) if wav else []


def fixture(name):
    return os.path.join(corpus, name)


def executable_render(path, scratch):
    output = os.path.join(scratch, "reference.wav")
    if os.path.exists(output):
        os.unlink(output)
    status = subprocess.run([executable, "render", path, "-o", output], stderr=subprocess.PIPE).returncode
    assert status in (0, 3), status
    return expected_wav(output)


class Renders(unittest.TestCase):
    def test_module_is_the_installed_one(self):
        module = os.path.realpath(korvane.__file__)
        self.assertTrue(module.startswith(os.path.realpath(module_root) + os.sep), module)
        self.assertEqual(korvane.__version__, korvane.library_version())
        self.assertTrue(os.path.exists(os.path.join(os.path.dirname(module), "py.typed")))

    def test_every_composition_renders_the_command_lines_bytes(self):
        self.assertGreaterEqual(len(pairs), 3)
        for source, expected_path in pairs:
            with self.subTest(source=source):
                expected = expected_wav(expected_path)
                samples = samples_of(expected)
                self.assertEqual(korvane.render_wav(source), expected)
                data = read_bytes(source)
                # One document: its float and 16-bit renders reuse the render its WAV came from.
                with korvane.Document(memoryview(data), threads=1) as document:
                    self.assertEqual(document.render_wav(), expected)
                    floats = document.render()
                    self.assertIsInstance(floats, array.array)
                    self.assertEqual(list(floats), [s / 32768 for s in samples])
                    self.assertEqual(document.render_s16().tolist(), samples)

    def test_numpy_arrays_where_numpy_is_installed(self):
        data = read_bytes(fixture("one-wood.krva"))
        if numpy is None:
            with self.assertRaisesRegex(ModuleNotFoundError, "numpy=True needs numpy"):
                korvane.render(data, numpy=True)
            return
        floats = korvane.render(data, numpy=True)
        self.assertEqual(floats.dtype, numpy.float32)
        self.assertEqual(floats.tolist(), list(korvane.render(data)))
        shorts = korvane.render_s16(data, numpy=True)
        self.assertEqual(shorts.dtype, numpy.int16)
        self.assertEqual((shorts / 32768).astype(numpy.float32).tolist(), floats.tolist())
        silent = korvane.render(read_bytes(fixture("empty.krva")), numpy=True)
        self.assertEqual((silent.dtype, silent.size), (numpy.float32, 0))

    def test_without_numpy_the_request_for_it_names_what_is_missing(self):
        program = ("import sys; sys.modules['numpy'] = None; import korvane\n"
                   "try:\n korvane.render(%r, numpy=True)\n"
                   "except ModuleNotFoundError as error: print(error.name, error)\n") % fixture("one-wood.krva")
        output = subprocess.run([sys.executable, "-c", program], stdout=subprocess.PIPE, check=True).stdout
        self.assertIn(b"numpy numpy=True needs numpy", output)


class Refusals(unittest.TestCase):
    def test_damaged_and_foreign_files_raise_their_reasons(self):
        cases = {
            "damaged-ends-in-arrays.krva": "damaged parameter file (ends inside the element arrays)",
            "damaged-unknown-kind.krva": "damaged parameter file (unknown element kind)",
            "damaged-negative-sample-count.krva": "damaged parameter file (impossible sample count)",
            "damaged-four-elements.krva": "damaged parameter file (more than three elements)",
        }
        for name, reason in cases.items():
            path = fixture(name)
            for source, filename in ((path, path), (read_bytes(path), None)):
                with self.subTest(name=name, kind=type(source).__name__):
                    with self.assertRaises(korvane.ParameterFileError) as caught:
                        korvane.render_wav(source)
                    self.assertIsInstance(caught.exception, ValueError)
                    self.assertEqual(str(caught.exception), reason)
                    self.assertEqual(caught.exception.filename, filename)
        with self.assertRaisesRegex(ValueError, "^not a parameter file$"):
            korvane.render(b"RIFF")

    def test_paths_fail_with_pythons_own_errors(self):
        with tempfile.TemporaryDirectory() as scratch:
            missing = os.path.join(scratch, "missing.krva")
            with self.assertRaises(FileNotFoundError) as caught:
                korvane.render(missing)
            self.assertEqual(caught.exception.filename, missing)
            with self.assertRaises(IsADirectoryError):
                korvane.Document(scratch)
            fifo = os.path.join(scratch, "fifo.krva")
            os.mkfifo(fifo)
            with self.assertRaisesRegex(OSError, "not a regular file"):
                korvane.render(fifo)  # refused at once, never waited on
            # The part before a NUL is a real file: it must not be the one opened.
            real = os.path.join(scratch, "real.krva")
            with open(fixture("one-swing.krva"), "rb") as good, open(real, "wb") as copy:
                copy.write(good.read())
            with self.assertRaisesRegex(ValueError, "null"):
                korvane.render(real + "\0.krva")
        with self.assertRaises(TypeError):
            korvane.render(42)  # type: ignore[arg-type]

    def test_numbers_are_checked_before_they_reach_the_library(self):
        with korvane.Document(fixture("one-swing.krva")) as document:
            before = document.save()
            cases = [
                (OverflowError, lambda: document.set_param(0, 0, 2**32 + 5)),
                (OverflowError, lambda: document.set_param(2**32, 0, 5)),
                (OverflowError, lambda: document.get_param(0, -(2**31) - 1)),
                (TypeError, lambda: document.set_param(0, 0, 5.0)),
                (TypeError, lambda: document.set_param("0", 0, 5)),
                (TypeError, lambda: document.set_element(0, start="3")),
                (IndexError, lambda: document.set_param(1, 0, 5)),
                (IndexError, lambda: document.get_param(0, 14)),
                (IndexError, lambda: document.remove_element(-1)),
                (ValueError, lambda: document.set_param(0, 0, 200001)),
                (ValueError, lambda: document.set_param(0, "no_such_parameter", 1)),
                (ValueError, lambda: document.set_element(0, length=0)),
                (ValueError, lambda: document.add_element("sample")),
                (ValueError, lambda: document.add_element("no such kind")),
                (ValueError, lambda: korvane.Document(threads=-1)),
            ]
            for error, call in cases:
                with self.subTest(error=error.__name__):
                    with self.assertRaises(error):
                        call()
            self.assertEqual(document.save(), before)

    def test_a_closed_document_says_so(self):
        document = korvane.Document(fixture("one-swing.krva"))
        document.close()
        document.close()
        self.assertTrue(document.closed)
        for call in (document.render_wav, document.save, lambda: len(document), lambda: document.elements):
            with self.assertRaisesRegex(ValueError, "closed korvane.Document"):
                call()


class Editing(unittest.TestCase):
    def test_a_document_built_here_renders_as_its_saved_file(self):
        with tempfile.TemporaryDirectory() as scratch, korvane.Document() as document:
            self.assertEqual(len(document), 0)
            self.assertEqual(document.render_wav(), b"")
            swing = document.add_element("swing", start=20, row=10)
            document.set_param(swing, "seed", 777)
            echo = document.add_element(korvane.kind_names().index("rv"))
            document.add_element("Metal", start=100, row=4)
            with self.assertRaisesRegex(ValueError, "three elements"):
                document.add_element("wood")
            document.set_element(2, length=60, muted=True)
            self.assertEqual([e["kind"] for e in document.elements], ["Swing", "Rv", "Metal"])
            self.assertEqual(document.element(2)["length"], 60)
            self.assertTrue(document.elements[2]["muted"])
            self.assertEqual(document.get_param(swing, "seed"), 777)
            self.assertEqual(document.get_param(swing, 1), 777)
            self.assertEqual(list(document.element(echo)["params"]), korvane.param_names("rv"))
            document.remove_element(echo)
            path = os.path.join(scratch, "made.krva")
            saved = document.save(path)
            self.assertEqual(read_bytes(path), saved)
            self.assertNotEqual(document.render_wav(), b"")
            self.assertEqual(document.render_wav(), executable_render(path, scratch))
            with korvane.Document(path) as reopened:
                self.assertEqual(reopened.elements, document.elements)
            # A link is followed and kept; a device is written in place, never replaced.
            link = os.path.join(scratch, "link.krva")
            os.symlink("made.krva", link)
            document.set_param(swing, "seed", 778)
            document.save(link)
            self.assertTrue(os.path.islink(link))
            self.assertEqual(read_bytes(path), document.save())
            document.save(os.devnull)
            self.assertFalse(os.path.isfile(os.devnull))
            with self.assertRaises(IsADirectoryError):
                document.save(scratch)
            document.clear()
            self.assertEqual(len(document), 0)

    def test_a_refused_open_keeps_the_document(self):
        with korvane.Document(fixture("one-sample.krva")) as document:
            before = document.save()
            with self.assertRaises(korvane.ParameterFileError):
                document.open(fixture("damaged-ends-in-samples.krva"))
            with self.assertRaisesRegex(ValueError, "sample count"):
                document.set_param(0, 3, 10)
            self.assertEqual(document.save(), before)


# The wheel carries a library of the sound core alone, which has no match (it needs NLopt and FFTW
# beside it); the installed library has one.
IN_WHEEL = os.environ.get("KORVANE_WHEEL") == "1"


class Matching(unittest.TestCase):
    def test_a_wheel_says_it_has_no_match(self):
        if not IN_WHEEL:
            self.skipTest("the installed library has a match")
        with self.assertRaisesRegex(korvane.KorvaneError, "no match"):
            korvane.match(korvane.render(fixture("one-swing.krva")), seconds=0.2)

    @unittest.skipIf(IN_WHEEL, "the wheel's library has no match")
    def test_a_match_saves_and_renders_as_its_document(self):
        recording = korvane.render(fixture("one-swing.krva"))
        matched, report = korvane.match(recording, kinds=["swing", "rv"], elements=2, seconds=0.2, seed=1)
        with matched:
            self.assertLessEqual(0, report["distance"])
            self.assertLessEqual(report["distance"], report["nearest_preset_distance"])
            self.assertGreater(report["renders"], 0)
            self.assertTrue(all(element["kind"] in ("Swing", "Rv") for element in matched.elements))
            self.assertEqual(korvane.render_wav(matched.save()), matched.render_wav())

    @unittest.skipIf(IN_WHEEL, "the wheel's library has no match")
    def test_what_cannot_be_matched_raises_and_keeps_the_document(self):
        with korvane.Document(fixture("one-swing.krva")) as document:
            before = document.save()
            with self.assertRaisesRegex(korvane.RecordingError, "silent"):
                document.match([0.0] * 4410, seconds=0.2)
            with self.assertRaises(korvane.InvalidValueError):
                document.match(korvane.render(before), kinds=["laser"], seconds=0.2)
            with self.assertRaises(korvane.KorvaneError):
                document.match(korvane.render(before), seconds=600, progress=lambda done, distance: True)
            self.assertEqual(document.save(), before)


if __name__ == "__main__":
    result = unittest.main(exit=False, verbosity=1).result
    sys.exit(0 if result.wasSuccessful() and result.testsRun > 0 else 1)
