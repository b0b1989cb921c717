# The Python package ghgmodel (python/) needs pybind11's CMake files and an
# interpreter that has numpy and pandas. On Debian those are pybind11-dev,
# python3-pybind11 and python3-pandas for /usr/bin/python3, which need not be
# the python3 first on PATH (a pyenv shim, say): the first interpreter that
# imports pandas is taken, /usr/bin/python3 before PATH's, unless
# -DPython3_EXECUTABLE names one.
#
# GHG_PYTHON: AUTO (the default) builds the package when all of it is found,
# ON insists, OFF leaves it out. AUTO leaves it out of the sanitizer and fuzz
# builds (debug, tsan, fuzz), whose runtimes a Python process does not load. The libraries are
# then built position-independent, to be linked into the module.
set(GHG_PYTHON AUTO CACHE STRING "Build the Python package ghgmodel: AUTO (when pybind11 and pandas are found), ON or OFF")
set_property(CACHE GHG_PYTHON PROPERTY STRINGS AUTO ON OFF)
set(ghg_python_packages "pybind11-dev python3-pybind11 python3-pandas (and python3-pytest for its tests)")

set(ghg_build_python OFF)
if(GHG_PYTHON STREQUAL "ON" OR (GHG_PYTHON STREQUAL "AUTO" AND NOT GHG_SANITIZE AND NOT GHG_THREAD_SANITIZER
                                 AND NOT GHG_FUZZ))
  if(NOT Python3_EXECUTABLE)
    find_program(ghg_path_python3 python3 NO_CACHE)
    foreach(candidate /usr/bin/python3 ${ghg_path_python3})
      if(EXISTS ${candidate})
        execute_process(COMMAND ${candidate} -c "import numpy, pandas"
                        RESULT_VARIABLE has_pandas OUTPUT_QUIET ERROR_QUIET)
        if(has_pandas EQUAL 0)
          set(Python3_EXECUTABLE ${candidate})
          break()
        endif()
      endif()
    endforeach()
  endif()
  find_package(Python3 COMPONENTS Interpreter Development.Module QUIET)
  if(Python3_FOUND)
    find_package(pybind11 CONFIG QUIET)
    execute_process(COMMAND ${Python3_EXECUTABLE} -c "import numpy, pandas"
                    RESULT_VARIABLE has_pandas OUTPUT_QUIET ERROR_QUIET)
  endif()
  # What is missing, named; Debian's packages are suggested only for
  # Debian's own interpreter (a pyenv or conda Python has its own).
  set(ghg_python_missing "")
  if(NOT Python3_FOUND)
    list(APPEND ghg_python_missing "a Python 3 interpreter with its headers (Python.h)")
  else()
    if(NOT pybind11_FOUND)
      list(APPEND ghg_python_missing "pybind11's CMake files (pybind11Config.cmake)")
    endif()
    if(NOT has_pandas EQUAL 0)
      list(APPEND ghg_python_missing "numpy and pandas for ${Python3_EXECUTABLE}")
    endif()
  endif()
  if(Python3_EXECUTABLE MATCHES "^/usr/bin/" OR NOT Python3_EXECUTABLE)
    set(ghg_python_hint "apt-get install ${ghg_python_packages}")
  else()
    set(ghg_python_hint "install them for that interpreter: pip install pybind11 numpy pandas")
  endif()
  list(JOIN ghg_python_missing "; " ghg_python_missing)
  if(Python3_FOUND AND pybind11_FOUND AND has_pandas EQUAL 0)
    set(ghg_build_python ON)
    set(CMAKE_POSITION_INDEPENDENT_CODE ON)
    message(STATUS "Python package ghgmodel: built for ${Python3_EXECUTABLE} (Python ${Python3_VERSION})")
  elseif(GHG_PYTHON STREQUAL "ON")
    message(FATAL_ERROR "GHG_PYTHON=ON, but the Python package cannot be built: missing ${ghg_python_missing} "
                        "(${ghg_python_hint})")
  else()
    message(STATUS "Python package ghgmodel: not built: missing ${ghg_python_missing} (${ghg_python_hint})")
  endif()
elseif(GHG_PYTHON STREQUAL "AUTO")
  message(STATUS "Python package ghgmodel: left out of the sanitizer and fuzz builds (GHG_PYTHON=ON builds it)")
endif()
