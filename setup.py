"""Builds the wheel of the Python module with the C library inside it: CMake makes libkorvane (the sound
core and the C library, nothing else) in build-python/library, and the wheel carries it beside the
module as korvane/libkorvane.so.0. The metadata is in pyproject.toml."""

import os
import shutil
import subprocess

from setuptools import Distribution, setup
from setuptools.command.build_py import build_py

SOURCE = os.path.dirname(os.path.abspath(__file__))
WORK = os.path.join(SOURCE, "build-python")
LIBRARY = "libkorvane.so.0"


class BuildWithLibrary(build_py):
    """The module's files, and the library built for them."""

    def run(self):
        super().run()
        library_build = os.path.join(WORK, "library")
        jobs = os.environ.get("KORVANE_JOBS", str(os.cpu_count() or 2))
        subprocess.check_call(["cmake", "-S", SOURCE, "-B", library_build, "-DCMAKE_BUILD_TYPE=Release",
                               "-DKORVANE_CORE_ONLY=ON", "-DKORVANE_BUILD_TESTS=OFF"], stdout=subprocess.DEVNULL)
        subprocess.check_call(["cmake", "--build", library_build, "--target", "korvane_library", "-j", jobs])
        built = os.path.realpath(os.path.join(library_build, "capi", LIBRARY))
        shutil.copyfile(built, os.path.join(self.build_lib, "korvane", LIBRARY))


class LibraryDistribution(Distribution):
    """The wheel holds a compiled library: it belongs to one platform (any Python 3 on it)."""

    def has_ext_modules(self):
        return True


commands = {"build_py": BuildWithLibrary}
try:
    from wheel.bdist_wheel import bdist_wheel
except ImportError:
    pass
else:

    class PlatformWheel(bdist_wheel):
        # ctypes, not the CPython interface: one wheel serves every Python 3 of the platform.
        def get_tag(self):
            _, _, platform = super().get_tag()
            return "py3", "none", platform

    commands["bdist_wheel"] = PlatformWheel

os.makedirs(WORK, exist_ok=True)
setup(
    cmdclass=commands,
    distclass=LibraryDistribution,
    options={"build": {"build_base": os.path.join(WORK, "setuptools")}, "egg_info": {"egg_base": WORK}},
)
