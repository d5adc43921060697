# Third-party libraries: Debian's packages natively, Debian's source packages for WebAssembly.
if(EMSCRIPTEN)
  add_compile_options(-fexceptions)
  add_link_options(-fexceptions)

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
  set(VARKEL_CORE_DEPS polyclipping double-conversion nlohmann_json::nlohmann_json)
else()
  find_package(PkgConfig REQUIRED)
  pkg_check_modules(POLYCLIPPING REQUIRED IMPORTED_TARGET polyclipping)
  find_package(double-conversion REQUIRED)
  find_package(nlohmann_json 3.11 REQUIRED)
  find_package(GTest REQUIRED)
  find_package(benchmark REQUIRED)
  set(VARKEL_CORE_DEPS PkgConfig::POLYCLIPPING double-conversion::double-conversion
    nlohmann_json::nlohmann_json)
endif()
