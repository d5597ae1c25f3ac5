"""Render Korvane parameter files (.krva) from Python, and read and change what they hold.

    import korvane
    wav = korvane.render_wav("boom.krva")      # the bytes `korvane render` writes
    samples = korvane.render(open("boom.krva", "rb").read())   # the same sound as floats

    with korvane.Document() as document:       # a composition made here
        index = document.add_element("swing", start=0)
        document.set_param(index, "seed", 777)
        document.save("swing.krva")

A source is a path (str or os.PathLike) or the bytes of a parameter file (bytes, bytearray, memoryview). A path that cannot be
opened raises the OSError Python gives for it (FileNotFoundError with its name, PermissionError, ...);
bytes that are not a whole parameter file raise ParameterFileError, a ValueError whose message is the
reason the command line gives. The module runs on the shared library libkorvane through ctypes. numpy
is not needed; where it is installed, numpy=True gives the samples as a numpy array.
"""

from __future__ import annotations

import ctypes
import errno
import operator
import os
import stat
import tempfile
import threading
from array import array
from typing import TYPE_CHECKING, Any, Callable, Dict, Iterable, List, NoReturn, Optional, Sequence, Tuple, Union, \
    overload

from . import _library as _c

if TYPE_CHECKING:
    from typing import Literal, TypedDict

    import numpy

    class ElementInfo(TypedDict):
        """One element: its kind's name, its place on the timeline, and the parameters that shape its
        sound, by name."""

        kind: str
        start: int
        length: int
        row: int
        muted: bool
        params: Dict[str, int]

    class MatchReport(TypedDict):
        """What a match reached: its distance (0 for the same sound), the built-in preset nearest the
        recording as it stands with its distance, and how many compositions were rendered."""

        distance: float
        nearest_preset: str
        nearest_preset_distance: float
        renders: int

__version__ = "0.3.0"

__all__ = [
    "Document", "ParameterFileError", "InvalidValueError", "RecordingError", "KorvaneError", "render", "render_s16",
    "render_wav", "match",
    "library_version", "kind_names", "param_names", "SAMPLE_RATE", "MAX_FRAMES", "MAX_ELEMENTS",
    "PARAM_MAX", "PARAMETER_FILE_MAX_BYTES", "__version__",
]

SAMPLE_RATE = 44100
MAX_FRAMES = 88200  # two seconds: the longest render
MAX_ELEMENTS = 3
PARAM_COUNT = 14  # p0 ... p13 of every element
PARAM_MAX = 200000  # every parameter lies in 0 ... PARAM_MAX
# The longest parameter file: three elements with the largest sample blocks. Nothing past it is read.
PARAMETER_FILE_MAX_BYTES = 3175422
_WAV_MAX_BYTES = 44 + 2 * MAX_FRAMES
_KIND_COUNT = 11

_SUCCESS = 0
_INVALID_ARGUMENT = -1
_OUT_OF_MEMORY = -2
_BUFFER_TOO_SMALL = -3
_NOT_PARAMETER_FILE = -5
_DAMAGED_FIRST, _DAMAGED_LAST = -11, -6
_TABLE_FULL = -13
_READ_ONLY = -14
_RECORDING_REFUSED = -16
_CANCELLED = -17

Source = Union[str, "os.PathLike[str]", bytes, bytearray, memoryview]
ParamKey = Union[int, str]


class KorvaneError(Exception):
    """A call the library refused. code is the C library's result code, reason its words."""

    def __init__(self, reason: str, code: int) -> None:
        super().__init__(reason)
        self.reason = reason
        self.code = code


class InvalidValueError(KorvaneError, ValueError):
    """A value outside its range, or a change the document cannot take (a fourth element, the sample
    count of a sample element)."""


class ParameterFileError(KorvaneError, ValueError):
    """The bytes are not a parameter file, or a damaged one. filename names the file, when there is
    one."""

    def __init__(self, reason: str, code: int, filename: Optional[str] = None) -> None:
        super().__init__(reason, code)
        self.filename = filename


class RecordingError(KorvaneError, ValueError):
    """A recording that cannot be matched: silent, or its sound lasts more than two seconds."""


def library_version() -> str:
    """The version of the libkorvane this module runs on, as "MAJOR.MINOR.PATCH"."""
    return str(_c.version_string().decode())


def _text(pointer: Optional[bytes]) -> Optional[str]:
    return None if pointer is None else pointer.decode()


def kind_names() -> List[str]:
    """The kinds by number, as programs write them: "sample", "swing", ... "eq"."""
    return [str(_text(_c.kind_identifier(kind))) for kind in range(_KIND_COUNT)]


def _kind_number(kind: Union[int, str]) -> int:
    if isinstance(kind, str):
        wanted = kind.lower()
        for number in range(_KIND_COUNT):
            if wanted in (_text(_c.kind_identifier(number)), str(_text(_c.kind_name(number))).lower()):
                return number
        raise ValueError("no kind named %r (the kinds: %s)" % (kind, ", ".join(kind_names())))
    return _c_int(kind, "kind")


def param_names(kind: Union[int, str]) -> List[str]:
    """The names of the parameters that shape a kind's sound, from p0 up ("volume", "seed", ...)."""
    number = _kind_number(kind)
    if not 0 <= number < _KIND_COUNT:
        raise ValueError("kinds are numbered 0 ... %d" % (_KIND_COUNT - 1))
    return [str(_text(_c.param_identifier(number, param))) for param in range(_c.kind_param_count(number))]


def _c_int(value: Any, what: str) -> int:
    """value as a C int: a TypeError for what is no integer, an OverflowError for what no C int
    holds (so 2**32 + 5 is never taken for 5)."""
    try:
        number = operator.index(value)
    except TypeError:
        raise TypeError("%s must be an integer, not %s" % (what, type(value).__name__)) from None
    if not -(2**31) <= number < 2**31:
        raise OverflowError("%s %d is out of the range of a C int" % (what, number))
    return number


def _read_file(path: Union[str, bytes]) -> bytes:
    """The first PARAMETER_FILE_MAX_BYTES of a regular file, with Python's own errors for the rest.
    FIFOs, sockets and devices are refused at once instead of being waited on."""
    descriptor = os.open(path, os.O_RDONLY | getattr(os, "O_CLOEXEC", 0) | getattr(os, "O_NONBLOCK", 0))
    try:
        mode = os.fstat(descriptor).st_mode
        if stat.S_ISDIR(mode):
            raise IsADirectoryError(errno.EISDIR, os.strerror(errno.EISDIR), path)
        if not stat.S_ISREG(mode):
            raise OSError(errno.EINVAL, "not a regular file (a FIFO, socket or device is not read)", path)
        chunks = []
        remaining = PARAMETER_FILE_MAX_BYTES
        while remaining > 0:
            chunk = os.read(descriptor, remaining)
            if not chunk:
                break
            chunks.append(chunk)
            remaining -= len(chunk)
        return b"".join(chunks)
    finally:
        os.close(descriptor)


def _write_file(path: Union[str, bytes], data: bytes) -> None:
    """Writes data to path through a temporary file beside it, so that the old file stays whole until
    the new one is. A symbolic link is followed (the file it leads to is written), and a FIFO or a
    device is written in place, never replaced."""
    target = os.path.realpath(os.fsdecode(path))
    if os.path.exists(target) and not stat.S_ISREG(os.stat(target).st_mode):
        if os.path.isdir(target):
            raise IsADirectoryError(errno.EISDIR, os.strerror(errno.EISDIR), os.fsdecode(path))
        with open(target, "wb") as out:
            out.write(data)
        return
    directory = os.path.dirname(target)
    descriptor, temporary = tempfile.mkstemp(prefix="." + os.path.basename(target) + ".", dir=directory)
    try:
        with os.fdopen(descriptor, "wb") as out:
            out.write(data)
            out.flush()
            os.fsync(out.fileno())
        if os.path.exists(target):
            os.chmod(temporary, stat.S_IMODE(os.stat(target).st_mode))
        else:
            umask = os.umask(0)
            os.umask(umask)
            os.chmod(temporary, 0o666 & ~umask)
        os.replace(temporary, target)
    except BaseException:
        if os.path.exists(temporary):
            os.unlink(temporary)
        raise


class Document:
    """One composition in a context of its own: opened from a source, or empty. Its methods may be
    called from several threads; they run one at a time. close() (or a with block) frees it at once."""

    def __init__(self, source: Optional[Source] = None, *, threads: int = 0) -> None:
        """threads: the threads a render may use (0: one per processor; the samples are the same)."""
        self._context: Optional[int] = None
        self._lock = threading.Lock()
        config = _c.config_init()
        config.thread_count = _c_int(threads, "threads")
        context = _c.context_p()
        result = _c.context_init(ctypes.byref(config), ctypes.byref(context))
        if result == _OUT_OF_MEMORY:
            raise MemoryError(_c.result_description(result).decode())
        if result == _INVALID_ARGUMENT:
            raise ValueError("threads must be 0 or more, not %d" % config.thread_count)
        if result != _SUCCESS:
            raise OSError(_c.result_description(result).decode())
        self._context = context.value
        self._threads = config.thread_count
        if source is not None:
            try:
                self.open(source)
            except BaseException:
                self.close()
                raise

    # [SECTION] Life

    def close(self) -> None:
        """Frees the document. Closing twice does nothing; any other call afterwards raises
        ValueError."""
        with self._lock:
            if self._context is not None:
                _c.context_uninit(self._context)
                self._context = None

    @property
    def closed(self) -> bool:
        return self._context is None

    def __enter__(self) -> "Document":
        self._live()
        return self

    def __exit__(self, *exception: object) -> None:
        self.close()

    def __del__(self) -> None:
        if getattr(self, "_context", None) is not None:
            _c.context_uninit(self._context)
            self._context = None

    def __repr__(self) -> str:
        if self._context is None:
            return "<korvane.Document (closed)>"
        return "<korvane.Document of %d elements>" % len(self)

    def _live(self) -> int:
        if self._context is None:
            raise ValueError("operation on a closed korvane.Document")
        return self._context

    def _fail(self, result: int, filename: Optional[str] = None) -> NoReturn:
        reason = str(_c.context_error(self._context).decode(errors="replace")) or str(
            _c.result_description(result).decode())
        if result == _OUT_OF_MEMORY:
            raise MemoryError(reason)
        if result == _NOT_PARAMETER_FILE or _DAMAGED_FIRST <= result <= _DAMAGED_LAST:
            raise ParameterFileError(reason, result, filename)
        if result in (_INVALID_ARGUMENT, _READ_ONLY, _TABLE_FULL):
            raise InvalidValueError(reason, result)
        if result == _RECORDING_REFUSED:
            raise RecordingError(reason, result)
        raise KorvaneError(reason, result)

    def _check(self, result: int, filename: Optional[str] = None) -> None:
        if result != _SUCCESS:
            self._fail(result, filename)

    # [SECTION] Opening and saving

    def open(self, source: Source) -> None:
        """Replaces the composition with a parameter file's. A file that is refused changes nothing."""
        filename = None
        if isinstance(source, (bytes, bytearray, memoryview)):
            data = bytes(source)
        elif isinstance(source, (str, os.PathLike)):
            path = os.fspath(source)
            filename = os.fsdecode(path)
            data = _read_file(path)
        else:
            raise TypeError("a source is a path or the bytes of a parameter file, not %s"
                            % type(source).__name__)
        with self._lock:
            self._check(_c.open_memory(self._live(), data, len(data)), filename)

    def clear(self) -> None:
        """Removes every element."""
        with self._lock:
            self._check(_c.clear(self._live()))

    def save(self, path: Optional[Union[str, "os.PathLike[str]"]] = None) -> bytes:
        """The composition as parameter-file bytes; with a path, also written there (the old file is
        replaced only once the new one is whole)."""
        with self._lock:
            context = self._live()
            size = ctypes.c_size_t(0)
            result = _c.save_memory(context, None, 0, ctypes.byref(size))
            if result != _BUFFER_TOO_SMALL:
                self._check(result)
            buffer = ctypes.create_string_buffer(size.value)
            self._check(_c.save_memory(context, buffer, size.value, ctypes.byref(size)))
            data = buffer.raw[: size.value]
        if path is not None:
            _write_file(os.fspath(path), data)
        return data

    # [SECTION] Elements and parameters

    def __len__(self) -> int:
        with self._lock:
            count = ctypes.c_int(0)
            self._check(_c.element_count(self._live(), ctypes.byref(count)))
            return count.value

    def _index(self, index: Any) -> int:
        number = _c_int(index, "element index")
        count = len(self)
        if not 0 <= number < count:
            raise IndexError("element index %d out of range: the document holds %d elements" % (number, count))
        return number

    def _fields(self, index: int) -> Any:
        fields = _c.Element()
        self._check(_c.get_element(self._live(), index, ctypes.byref(fields)))
        return fields

    def element(self, index: int) -> "ElementInfo":
        """Element index (0 ... len - 1), as elements gives it."""
        number = self._index(index)
        with self._lock:
            fields = self._fields(number)
            params = {}
            for param in range(_c.kind_param_count(fields.kind)):
                value = ctypes.c_int32(0)
                self._check(_c.get_param(self._live(), number, param, ctypes.byref(value)))
                params[str(_text(_c.param_identifier(fields.kind, param)))] = value.value
        return {"kind": str(_text(_c.kind_name(fields.kind))), "start": fields.start, "length": fields.length,
                "row": fields.row, "muted": bool(fields.muted), "params": params}

    @property
    def elements(self) -> List["ElementInfo"]:
        """Each element as a dict: kind (its name: "Swing", "Eq", ...), start and length (in timeline
        units of 2.5 ms), row (higher rows mix first), muted, and params: the value of each parameter that
        shapes its sound, by name ("volume", "pitch_spread_a", ...)."""
        return [self.element(index) for index in range(len(self))]

    def add_element(self, kind: Union[int, str], start: int = 0, row: int = 0) -> int:
        """Adds an element of a generator or effect kind ("swing" ... "eq", by name or number) at start
        (0 ... 799) and row (0 ... 65535), with the length and parameters the editor gives a new one.
        Returns its index. ValueError when the document holds three elements already."""
        number = _kind_number(kind)
        begin = _c_int(start, "start")
        level = _c_int(row, "row")
        with self._lock:
            index = ctypes.c_int(-1)
            self._check(_c.add_element(self._live(), number, begin, level, ctypes.byref(index)))
            return index.value

    def remove_element(self, index: int) -> None:
        """Removes element index; the elements after it move down one index."""
        number = self._index(index)
        with self._lock:
            self._check(_c.remove_element(self._live(), number))

    def set_element(self, index: int, *, start: Optional[int] = None, length: Optional[int] = None,
                    row: Optional[int] = None, muted: Optional[bool] = None) -> None:
        """Changes the given fields of element index: start 0 ... 799, length 1 ... 800, row 0 ... 65535,
        muted. A value outside its range raises ValueError and changes nothing."""
        number = self._index(index)
        values = {"start": start, "length": length, "row": row}
        checked = {name: _c_int(value, name) for name, value in values.items() if value is not None}
        if muted is not None and not isinstance(muted, (bool, int)):
            raise TypeError("muted must be a bool, not %s" % type(muted).__name__)
        with self._lock:
            fields = self._fields(number)
            for name, value in checked.items():
                setattr(fields, name, value)
            if muted is not None:
                fields.muted = 1 if muted else 0
            self._check(_c.set_element(self._live(), number, ctypes.byref(fields)))

    def _param_number(self, index: int, param: ParamKey) -> int:
        if isinstance(param, str):
            with self._lock:
                kind = self._fields(index).kind
            for number in range(_c.kind_param_count(kind)):
                if _text(_c.param_identifier(kind, number)) == param:
                    return number
            raise ValueError("a %s element has no parameter %r (its parameters: %s)"
                             % (_text(_c.kind_name(kind)), param, ", ".join(param_names(kind))))
        number = _c_int(param, "parameter number")
        if not 0 <= number < PARAM_COUNT:
            raise IndexError("parameters are numbered 0 ... %d, not %d" % (PARAM_COUNT - 1, number))
        return number

    def get_param(self, index: int, param: ParamKey) -> int:
        """Parameter param (its number 0 ... 13, or its name as elements gives it) of element index."""
        number = self._index(index)
        param_number = self._param_number(number, param)
        with self._lock:
            value = ctypes.c_int32(0)
            self._check(_c.get_param(self._live(), number, param_number, ctypes.byref(value)))
            return value.value

    def set_param(self, index: int, param: ParamKey, value: int) -> None:
        """Sets a parameter of an element to value (0 ... 200000). param is its number (0 ... 13) or
        its name as elements gives it ("seed")."""
        number = self._index(index)
        param_number = self._param_number(number, param)
        checked = _c_int(value, "parameter value")
        with self._lock:
            self._check(_c.set_param(self._live(), number, param_number, checked))

    # [SECTION] Rendering

    def _render(self, function: Any, typecode: str, capacity: int) -> "array[Any]":
        buffer = array(typecode, bytes(capacity * array(typecode).itemsize))
        address, _ = buffer.buffer_info()
        size = ctypes.c_size_t(0)
        with self._lock:
            self._check(function(self._live(), address, capacity, ctypes.byref(size)))
        del buffer[size.value:]
        return buffer

    def render_wav(self) -> bytes:
        """The WAV file's bytes, as `korvane render` writes them; b"" when the sound is silent (the
        command line writes no file then)."""
        return self._render(_c.render_wav, "B", _WAV_MAX_BYTES).tobytes()

    @overload
    def render(self, *, numpy: "Literal[False]" = ...) -> "array[float]": ...

    @overload
    def render(self, *, numpy: "Literal[True]") -> "numpy.ndarray[Any, numpy.dtype[numpy.float32]]": ...

    def render(self, *, numpy: bool = False) -> Any:
        """The trimmed output as floats in -1 ... 1 (each 16-bit sample divided by 32768): an
        array('f'), or with numpy=True a numpy float32 array. Empty when the sound is silent."""
        samples = self._render(_c.render_f32, "f", MAX_FRAMES)
        return _as_numpy(samples, "float32") if numpy else samples

    @overload
    def render_s16(self, *, numpy: "Literal[False]" = ...) -> "array[int]": ...

    @overload
    def render_s16(self, *, numpy: "Literal[True]") -> "numpy.ndarray[Any, numpy.dtype[numpy.int16]]": ...

    def render_s16(self, *, numpy: bool = False) -> Any:
        """The trimmed output as 16-bit samples: an array('h'), or with numpy=True a numpy int16
        array."""
        samples = self._render(_c.render_s16, "h", MAX_FRAMES)
        return _as_numpy(samples, "int16") if numpy else samples


    # [SECTION] Matching a recording

    def match(self, samples: Iterable[float], *, kinds: Optional[Sequence[str]] = None, elements: int = 3,
              seconds: float = 30.0, seed: int = 0,
              progress: Optional[Callable[[float, float], Optional[bool]]] = None) -> "MatchReport":
        """Replaces the composition with the one whose render sounds nearest the recording, as
        `korvane match` finds it, and says how near it came.

        samples: the recording, mono, at SAMPLE_RATE, full scale 1.0 (an array, a list, a numpy array).
        kinds: the kinds it may use by identifier ("swing", "rv", ...), None for all; elements: at most
        that many, 1 ... 3; seconds: the budget, the work of about that long on four processors. The
        same samples, options and seed give the same composition on any machine and thread count.
        progress(done, distance), if given, is called about ten times a second with the share of the
        budget spent; a true result stops the match, which then raises KorvaneError and changes nothing.
        RecordingError for a silent recording or one whose sound lasts more than two seconds,
        InvalidValueError for options outside their ranges."""
        if _c.match is None or _c.match_config_init is None:
            raise KorvaneError("%s %s has no match (0.3 or later has)" % (_c.SONAME, library_version()), -15)
        recording = array("f", samples)
        config = _c.match_config_init()
        config.kinds = ",".join(kinds).encode() if kinds is not None else None
        config.most_elements = _c_int(elements, "elements")
        config.seconds = float(seconds)
        config.seed = int(seed)
        config.thread_count = self._threads
        stop = ctypes.c_int(0)
        config.cancel = ctypes.pointer(stop)

        def report_progress(done: float, distance: float, _user_data: Any) -> None:
            if progress is not None and progress(done, distance):
                stop.value = 1

        callback = _c.ProgressCallback(report_progress)
        config.progress = callback
        report = _c.MatchReport()
        address, frames = recording.buffer_info()
        with self._lock:
            self._check(_c.match(self._live(), address, frames, ctypes.byref(config), ctypes.byref(report)))
        return {"distance": float(report.distance), "nearest_preset": report.nearest_preset.decode(),
                "nearest_preset_distance": float(report.nearest_preset_distance), "renders": int(report.renders)}


def match(samples: Iterable[float], *, kinds: Optional[Sequence[str]] = None, elements: int = 3,
          seconds: float = 30.0, seed: int = 0, threads: int = 0,
          progress: Optional[Callable[[float, float], Optional[bool]]] = None) -> "Tuple[Document, MatchReport]":
    """A new Document holding the composition nearest the recording, and the report (Document.match)."""
    document = Document(threads=threads)
    try:
        report = document.match(samples, kinds=kinds, elements=elements, seconds=seconds, seed=seed,
                                progress=progress)
    except BaseException:
        document.close()
        raise
    return document, report


def _as_numpy(samples: "array[Any]", dtype: str) -> Any:
    try:
        import numpy
    except ImportError as missing:
        raise ModuleNotFoundError("numpy=True needs numpy, which is not installed "
                                  "(python3-numpy, or pip install numpy)", name="numpy") from missing
    return numpy.frombuffer(samples, dtype=dtype) if len(samples) else numpy.zeros(0, dtype=dtype)


@overload
def render(source: Source, *, numpy: "Literal[False]" = ...) -> "array[float]": ...


@overload
def render(source: Source, *, numpy: "Literal[True]") -> "numpy.ndarray[Any, numpy.dtype[numpy.float32]]": ...


def render(source: Source, *, numpy: bool = False) -> Any:
    """The float samples of a path or a parameter file's bytes (array('f'), or a numpy float32 array
    with numpy=True); empty if silent."""
    with Document(source, threads=0) as document:
        return document.render(numpy=numpy)  # type: ignore[call-overload]


@overload
def render_s16(source: Source, *, numpy: "Literal[False]" = ...) -> "array[int]": ...


@overload
def render_s16(source: Source, *, numpy: "Literal[True]") -> "numpy.ndarray[Any, numpy.dtype[numpy.int16]]": ...


def render_s16(source: Source, *, numpy: bool = False) -> Any:
    """The 16-bit samples of a path or a parameter file's bytes (array('h'), or a numpy int16 array
    with numpy=True); empty if silent."""
    with Document(source) as document:
        return document.render_s16(numpy=numpy)  # type: ignore[call-overload]


def render_wav(source: Source) -> bytes:
    """The bytes `korvane render` writes for a path or a parameter file's bytes; b"" if silent."""
    with Document(source) as document:
        return document.render_wav()
