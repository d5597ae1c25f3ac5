"""The C library libkorvane through ctypes: where it is found, and the signature of each function."""

from __future__ import annotations

import ctypes
import importlib
import os
from typing import Any, Callable, List, Tuple

SONAME = "libkorvane.so.0"
# Older libraries lack the sized config and the zero-frame silent render this module is written for.
OLDEST_LIBRARY = (0, 2)


def _candidates() -> List[str]:
    here = os.path.dirname(os.path.abspath(__file__))
    # A wheel carries the library beside the module.
    paths = [os.path.join(here, SONAME)]
    # An install (cmake --install, the Debian package) writes where its library lies from here.
    try:
        layout = importlib.import_module(__package__ + "._layout")
    except ImportError:
        pass
    else:
        paths.append(os.path.normpath(os.path.join(here, str(layout.LIBRARY_DIR), SONAME)))
    return paths


def _load() -> ctypes.CDLL:
    for path in _candidates():
        if os.path.exists(path):
            return ctypes.CDLL(path)
    # Installed where the system's loader looks.
    return ctypes.CDLL(SONAME)


lib = _load()

context_p = ctypes.c_void_p
size_p = ctypes.POINTER(ctypes.c_size_t)
int_p = ctypes.POINTER(ctypes.c_int)
int32_p = ctypes.POINTER(ctypes.c_int32)


class Config(ctypes.Structure):
    _fields_ = [("struct_size", ctypes.c_size_t), ("thread_count", ctypes.c_int)]


class Element(ctypes.Structure):
    _fields_ = [(name, ctypes.c_int) for name in ("kind", "start", "length", "row", "muted")]


def _declare(name: str, arguments: List[Any], result: Any = ctypes.c_int) -> Callable[..., Any]:
    function = getattr(lib, name)
    function.argtypes = arguments
    function.restype = result
    return function  # type: ignore[no-any-return]


version = _declare("korvane_version", [int_p, int_p, int_p], None)
version_string = _declare("korvane_version_string", [], ctypes.c_char_p)


def loaded_version() -> Tuple[int, int, int]:
    major, minor, patch = ctypes.c_int(), ctypes.c_int(), ctypes.c_int()
    version(ctypes.byref(major), ctypes.byref(minor), ctypes.byref(patch))
    return (major.value, minor.value, patch.value)


if loaded_version()[:2] < OLDEST_LIBRARY:
    raise ImportError("korvane: %s is version %s; this module needs %d.%d or later"
                      % (SONAME, version_string().decode(), *OLDEST_LIBRARY))

result_description = _declare("korvane_result_description", [ctypes.c_int], ctypes.c_char_p)
config_init = _declare("korvane_context_config_init", [], Config)
context_init = _declare("korvane_context_init", [ctypes.POINTER(Config), ctypes.POINTER(context_p)])
context_uninit = _declare("korvane_context_uninit", [context_p], None)
context_error = _declare("korvane_context_error", [context_p], ctypes.c_char_p)
open_memory = _declare("korvane_open_memory", [context_p, ctypes.c_char_p, ctypes.c_size_t])
clear = _declare("korvane_clear", [context_p])
save_memory = _declare("korvane_save_memory", [context_p, ctypes.c_void_p, ctypes.c_size_t, size_p])
element_count = _declare("korvane_element_count", [context_p, int_p])
get_element = _declare("korvane_get_element", [context_p, ctypes.c_int, ctypes.POINTER(Element)])
set_element = _declare("korvane_set_element", [context_p, ctypes.c_int, ctypes.POINTER(Element)])
add_element = _declare("korvane_add_element", [context_p, ctypes.c_int, ctypes.c_int, ctypes.c_int, int_p])
remove_element = _declare("korvane_remove_element", [context_p, ctypes.c_int])
get_param = _declare("korvane_get_param", [context_p, ctypes.c_int, ctypes.c_int, int32_p])
set_param = _declare("korvane_set_param", [context_p, ctypes.c_int, ctypes.c_int, ctypes.c_int32])
kind_name = _declare("korvane_kind_name", [ctypes.c_int], ctypes.c_char_p)
kind_identifier = _declare("korvane_kind_identifier", [ctypes.c_int], ctypes.c_char_p)
kind_param_count = _declare("korvane_kind_param_count", [ctypes.c_int])
param_name = _declare("korvane_param_name", [ctypes.c_int, ctypes.c_int], ctypes.c_char_p)
param_identifier = _declare("korvane_param_identifier", [ctypes.c_int, ctypes.c_int], ctypes.c_char_p)
render_s16 = _declare("korvane_render_s16", [context_p, ctypes.c_void_p, ctypes.c_size_t, size_p])
render_f32 = _declare("korvane_render_f32", [context_p, ctypes.c_void_p, ctypes.c_size_t, size_p])
render_wav = _declare("korvane_render_wav", [context_p, ctypes.c_void_p, ctypes.c_size_t, size_p])


ProgressCallback = ctypes.CFUNCTYPE(None, ctypes.c_double, ctypes.c_double, ctypes.c_void_p)


class MatchConfig(ctypes.Structure):
    _fields_ = [("struct_size", ctypes.c_size_t), ("kinds", ctypes.c_char_p), ("most_elements", ctypes.c_int),
                ("seconds", ctypes.c_double), ("seed", ctypes.c_ulonglong), ("thread_count", ctypes.c_int),
                ("progress", ProgressCallback), ("user_data", ctypes.c_void_p),
                ("cancel", ctypes.POINTER(ctypes.c_int))]


class MatchReport(ctypes.Structure):
    _fields_ = [("distance", ctypes.c_double), ("nearest_preset_distance", ctypes.c_double),
                ("nearest_preset", ctypes.c_char * 64), ("renders", ctypes.c_int)]


# The match came with 0.3; an older library has none.
match_config_init = _declare("korvane_match_config_init", [], MatchConfig) \
    if hasattr(lib, "korvane_match") else None
match = _declare("korvane_match", [context_p, ctypes.c_void_p, ctypes.c_size_t, ctypes.POINTER(MatchConfig),
                                   ctypes.POINTER(MatchReport)]) if hasattr(lib, "korvane_match") else None
