# The installed package, used as an application would use it, one step at a time:
#   cmake -DSTEP=install|pkg-config|find-package|remove -DBUILD=DIR -DPREFIX=DIR -DSOURCE=DIR
#         -DCOMPILER=C++ [-DLAUNCHER=ccache] [-DSANITIZE=LIST] [-DWORK=DIR] -P Installed.cmake
# install     installs the build into PREFIX, outside the source tree, and runs the installed host
#             on an effect that reads the resources, so that they are found from the installed tree
# pkg-config  builds examples/application.cpp with the flags of kelpin-effects.pc and runs it
# find-package  builds it with find_package(KelpinEffects) and runs it
# remove      removes PREFIX
cmake_minimum_required(VERSION 3.25)

# A sanitizer build's tests preload its runtime, which the compilers and CMake do without; the
# programs built against the package keep it.
set(preload "$ENV{LD_PRELOAD}")

# run(NAME COMMAND...): runs a tool without the preload and fails with its output.
function(run name)
  set(ENV{LD_PRELOAD} "")
  execute_process(COMMAND ${ARGN} RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err)
  set(ENV{LD_PRELOAD} "${preload}")
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "${name} failed (${status}):\n${out}${err}")
  endif()
endfunction()

# expect(TEXT COMMAND...): runs a program built against the package; it must print TEXT.
function(expect text)
  execute_process(COMMAND ${ARGN} RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err)
  string(FIND "${out}" "${text}" at)
  if(NOT status EQUAL 0 OR at EQUAL -1)
    message(FATAL_ERROR "${ARGN} gave ${status}, not \"${text}\":\n${out}${err}")
  endif()
endfunction()

set(application ${SOURCE}/examples/application.cpp)
set(flags "")
if(SANITIZE)
  set(flags -fsanitize=${SANITIZE})
endif()

if(STEP STREQUAL "install")
  file(REMOVE_RECURSE ${PREFIX})
  run("cmake --install" ${CMAKE_COMMAND} --install ${BUILD} --prefix ${PREFIX})
  foreach(file bin/kelpin-host include/kelpin-effects/proc/Registry.h share/kelpin-effects/resources/openglEffects/rgba-noise-64x64
      share/kelpin-effects/examples/EffectCrop.json)
    if(NOT EXISTS ${PREFIX}/${file})
      message(FATAL_ERROR "${file} is not installed")
    endif()
  endforeach()
  # Four pixels of raw RGBA, rendered by the installed host with the module it finds beside it.
  file(WRITE ${PREFIX}/in.rgba "0123456789abcdef")
  expect("EffectGlitchMpeg" ${PREFIX}/bin/kelpin-host list)
  expect("" ${PREFIX}/bin/kelpin-host render EffectGlitchMpeg -i ${PREFIX}/in.rgba --size 2x2 -o ${PREFIX}/out.rgba)
  file(SIZE ${PREFIX}/out.rgba size)
  if(NOT size EQUAL 16)
    message(FATAL_ERROR "The installed host wrote ${size} bytes for a frame of 2x2")
  endif()
  file(REMOVE ${PREFIX}/in.rgba ${PREFIX}/out.rgba)
elseif(STEP STREQUAL "pkg-config")
  file(GLOB pcfile ${PREFIX}/lib*/pkgconfig/kelpin-effects.pc ${PREFIX}/lib/*/pkgconfig/kelpin-effects.pc)
  if(NOT pcfile)
    message(FATAL_ERROR "No kelpin-effects.pc in ${PREFIX}")
  endif()
  cmake_path(GET pcfile PARENT_PATH folder)
  set(ENV{PKG_CONFIG_PATH} ${folder})
  foreach(query cflags libs variable=libdir variable=module)
    execute_process(COMMAND pkg-config --${query} kelpin-effects RESULT_VARIABLE status OUTPUT_VARIABLE value
      ERROR_VARIABLE err OUTPUT_STRIP_TRAILING_WHITESPACE)
    if(NOT status EQUAL 0)
      message(FATAL_ERROR "pkg-config --${query} kelpin-effects failed: ${err}")
    endif()
    string(REPLACE "variable=" "" name ${query})
    separate_arguments(${name} UNIX_COMMAND "${value}")
  endforeach()
  run("Compiling the application" ${LAUNCHER} ${COMPILER} -std=c++20 ${flags} ${cflags} ${application} ${libs}
    -Wl,-rpath,${libdir} -o ${WORK}/application-pkg-config)
  expect("Inverted a frame and played a crossfade" ${WORK}/application-pkg-config ${module})
elseif(STEP STREQUAL "find-package")
  file(REMOVE_RECURSE ${WORK}/find-package)
  set(launcher "")
  if(LAUNCHER)
    set(launcher -DCMAKE_CXX_COMPILER_LAUNCHER=${LAUNCHER})
  endif()
  run("Configuring the application" ${CMAKE_COMMAND} -S ${SOURCE}/tests/install -B ${WORK}/find-package -G Ninja
    -DCMAKE_PREFIX_PATH=${PREFIX} -DCMAKE_CXX_COMPILER=${COMPILER} ${launcher} "-DCMAKE_CXX_FLAGS=${flags}"
    -DAPPLICATION=${application})
  run("Building the application" ${CMAKE_COMMAND} --build ${WORK}/find-package)
  file(READ ${WORK}/find-package/module-path.txt module)
  expect("Inverted a frame and played a crossfade" ${WORK}/find-package/application ${module})
elseif(STEP STREQUAL "remove")
  file(REMOVE_RECURSE ${PREFIX})
else()
  message(FATAL_ERROR "Unknown STEP ${STEP}")
endif()
