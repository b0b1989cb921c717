"""The build step of `pip install .`: the compiled module ghgmodel._ghgmodel
is built by the project's own CMake build (python/CMakeLists.txt), for the
interpreter that runs pip, and put beside the pure-Python package."""

import os
import re
import shutil
import subprocess
import sys

from setuptools import Extension, setup
from setuptools.command.build_ext import build_ext

HERE = os.path.dirname(os.path.abspath(__file__))


def project_version():
    with open(os.path.join(HERE, "CMakeLists.txt")) as f:
        return re.search(r"project\(ghgmodel VERSION ([0-9.]+)", f.read()).group(1)


def debian_python():
    """Whether this interpreter is Debian's own, whose packages apt installs."""
    return os.path.exists("/etc/debian_version") and os.path.realpath(sys.base_prefix) == "/usr"


def pybind11_cmake_dir():
    """pybind11's CMake files: from its Python package when there is one
    (pip's pybind11), else none (CMake then looks where Debian's pybind11-dev
    puts them)."""
    try:
        import pybind11
    except ImportError:
        return None
    return pybind11.get_cmake_dir()


def missing_tools():
    """What the build needs and does not find, each with what provides it."""
    missing = []
    debian = debian_python()
    if shutil.which("cmake") is None:
        missing.append("cmake 3.25 or later (%s)" % ("apt-get install cmake" if debian else "on PATH"))
    if shutil.which(os.environ.get("CXX", "c++")) is None and shutil.which("g++") is None:
        missing.append("a C++20 compiler (%s)" % ("apt-get install g++" if debian else "g++ 12 or clang 14 on PATH"))
    for module, package in (("numpy", "python3-numpy"), ("pandas", "python3-pandas")):
        try:
            __import__(module)
        except ImportError:
            missing.append("%s for %s (%s)" % (module, sys.executable,
                                               "apt-get install " + package if debian else "pip install " + module))
    if pybind11_cmake_dir() is None and not any(
            os.path.exists(os.path.join(d, "pybind11Config.cmake"))
            for d in ("/usr/lib/cmake/pybind11", "/usr/share/cmake/pybind11", "/usr/local/lib/cmake/pybind11",
                      "/usr/local/share/cmake/pybind11")):
        missing.append("pybind11 (%s)" % ("apt-get install pybind11-dev python3-pybind11" if debian
                                          else "pip install pybind11"))
    return missing


class CMakeBuild(build_ext):
    """Configures the project for this interpreter and builds the module's target alone."""

    def build_extension(self, ext):
        missing = missing_tools()
        if missing:
            sys.exit("ghgmodel cannot be built for %s: missing %s" % (sys.executable, "; ".join(missing)))
        build_dir = os.path.abspath(os.path.join(self.build_temp, "cmake"))
        configure = ["cmake", "-S", HERE, "-B", build_dir, "-DCMAKE_BUILD_TYPE=Release", "-DGHG_BUILD_TESTS=OFF",
                     "-DGHG_PYTHON=ON", "-DPython3_EXECUTABLE=" + sys.executable]
        cmake_dir = pybind11_cmake_dir()
        if cmake_dir:
            configure.append("-Dpybind11_DIR=" + cmake_dir)
        jobs = os.environ.get("CMAKE_BUILD_PARALLEL_LEVEL") or str(os.cpu_count() or 2)
        subprocess.run(configure, check=True)
        subprocess.run(["cmake", "--build", build_dir, "--target", "_ghgmodel", "-j", jobs], check=True)
        built = os.path.join(build_dir, "python", "ghgmodel")
        names = [n for n in os.listdir(built) if n.startswith("_ghgmodel") and n.endswith(".so")]
        if len(names) != 1:
            sys.exit("ghgmodel: the build left %s in %s, not one _ghgmodel module" % (names or "nothing", built))
        target = self.get_ext_fullpath(ext.name)
        os.makedirs(os.path.dirname(target), exist_ok=True)
        shutil.copyfile(os.path.join(built, names[0]), target)


if __name__ == "__main__":  # as pip's build backend runs it; importing it only defines the above
    setup(version=project_version(), ext_modules=[Extension("ghgmodel._ghgmodel", sources=[])],
          cmdclass={"build_ext": CMakeBuild})
