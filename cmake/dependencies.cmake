# Third-party libraries: Debian's packages natively, Debian's source packages for WebAssembly.
if(EMSCRIPTEN)
  # WebAssembly's own exceptions: no JavaScript trampoline around every call that may throw, which
  # made the core twice as slow as native on edits; and bulk memory, so that copies are one
  # instruction instead of a call out to JavaScript. Chromium, WebKitGTK and node 20 run both.
  add_compile_options(-fwasm-exceptions -mbulk-memory)
  add_link_options(-fwasm-exceptions -mbulk-memory)

  # Clipper, reachable as <polyclipping/clipper.hpp> like the installed header.
  set(clipper_src ${VARKEL_THIRD_PARTY}/libpolyclipping-6.4.2/cpp)
  set(clipper_inc ${CMAKE_BINARY_DIR}/include/clipper)
  file(MAKE_DIRECTORY ${clipper_inc})
  file(CREATE_LINK ${clipper_src} ${clipper_inc}/polyclipping SYMBOLIC)
  add_library(polyclipping STATIC ${clipper_src}/clipper.cpp)
  target_include_directories(polyclipping SYSTEM PUBLIC ${clipper_inc})

  file(GLOB dc_sources ${VARKEL_THIRD_PARTY}/double-conversion-3.2.1/double-conversion/*.cc)
  add_library(double-conversion STATIC ${dc_sources})
  target_include_directories(double-conversion SYSTEM PUBLIC
    ${VARKEL_THIRD_PARTY}/double-conversion-3.2.1)

  # nlohmann from the system without the rest of /usr/include, which breaks Emscripten's sysroot.
  set(nlohmann_inc ${CMAKE_BINARY_DIR}/include/nlohmann)
  file(MAKE_DIRECTORY ${nlohmann_inc})
  file(CREATE_LINK /usr/include/nlohmann ${nlohmann_inc}/nlohmann SYMBOLIC)
  add_library(nlohmann_json INTERFACE)
  target_include_directories(nlohmann_json SYSTEM INTERFACE ${nlohmann_inc})
  add_library(nlohmann_json::nlohmann_json ALIAS nlohmann_json)
  # libharu without zlib and libpng (pages are written uncompressed, images are JPEG only), from
  # its sources with our own configuration header instead of its CMake project.
  set(hpdf_src ${VARKEL_THIRD_PARTY}/libharu-RELEASE_2_3_0)
  set(hpdf_config ${CMAKE_BINARY_DIR}/include/hpdf)
  string(CONCAT hpdf_config_text
    "/* libharu configuration for the WebAssembly build. */\n"
    "#ifndef _INCLUDE_HPDF_CONFIG_H\n#define _INCLUDE_HPDF_CONFIG_H 1\n"
    "#define LIBHPDF_HAVE_NOZLIB 1\n#define LIBHPDF_HAVE_NOPNGLIB 1\n#define HPDF_NOPNGLIB 1\n"
    "#define LIBHPDF_HAVE_STDLIB_H 1\n#define LIBHPDF_HAVE_STRING_H 1\n"
    "#define LIBHPDF_STDC_HEADERS 1\n#endif\n")
  # CONFIGURE rewrites the header only when its text changes, so reconfiguring rebuilds nothing.
  file(CONFIGURE OUTPUT ${hpdf_config}/hpdf_config.h CONTENT "${hpdf_config_text}" @ONLY)
  file(GLOB hpdf_sources ${hpdf_src}/src/*.c)
  add_library(hpdf STATIC ${hpdf_sources})
  target_include_directories(hpdf SYSTEM BEFORE PUBLIC ${hpdf_config} ${hpdf_src}/include)
  set(VARKEL_SUPPORT_DEPS double-conversion nlohmann_json::nlohmann_json)
  set(VARKEL_KERNEL_DEPS polyclipping)
  set(VARKEL_FABRICATION_DEPS hpdf)
else()
  find_package(PkgConfig REQUIRED)
  pkg_check_modules(POLYCLIPPING REQUIRED IMPORTED_TARGET polyclipping)
  find_package(double-conversion REQUIRED)
  find_package(nlohmann_json 3.11 REQUIRED)
  find_package(GTest REQUIRED)
  find_package(benchmark REQUIRED)
  # libharu ships neither a CMake nor a pkg-config file; its header sits in /usr/include, so the
  # header search only makes a missing package fail here rather than at the first compile.
  find_library(HPDF_LIBRARY hpdf REQUIRED)
  find_path(HPDF_INCLUDE_DIR hpdf.h REQUIRED)
  set(VARKEL_SUPPORT_DEPS double-conversion::double-conversion nlohmann_json::nlohmann_json)
  set(VARKEL_KERNEL_DEPS PkgConfig::POLYCLIPPING)
  set(VARKEL_FABRICATION_DEPS ${HPDF_LIBRARY})
endif()
