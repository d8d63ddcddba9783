"""Builds delspace._delspace through the project's own CMake, from the tree
that holds this folder, so that the library is built from its own list of
sources; the version is CMakeLists.txt's."""

import os
import re
import subprocess
import sys

from setuptools import Extension, setup
from setuptools.command.build_ext import build_ext

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))


def version():
    with open(os.path.join(ROOT, "CMakeLists.txt"), encoding="utf-8") as f:
        return re.search(r"project\(delspace VERSION ([0-9.]+)", f.read()).group(1)


class CMakeBuild(build_ext):
    def build_extension(self, ext):
        out = os.path.dirname(os.path.abspath(self.get_ext_fullpath(ext.name)))
        build = os.path.abspath(os.path.join(self.build_temp, "cmake"))
        subprocess.run(["cmake", "-S", ROOT, "-B", build, "-G", "Ninja",
                        "-DCMAKE_BUILD_TYPE=Release", "-DDELSPACE_TESTS=OFF",
                        "-DDELSPACE_BENCH=OFF", "-DDELSPACE_PYTHON=ON",
                        f"-DPython3_EXECUTABLE={sys.executable}",
                        f"-DDELSPACE_PYTHON_OUTPUT={out}"], check=True)
        subprocess.run(["cmake", "--build", build, "--target", "_delspace"], check=True)


setup(version=version(), ext_modules=[Extension("delspace._delspace", sources=[])],
      cmdclass={"build_ext": CMakeBuild})
