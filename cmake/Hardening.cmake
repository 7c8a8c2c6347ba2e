# The distribution's hardening in Release builds: the programs parse USB reports, files from
# people and a car list fetched over http. Stack protector, fortified libc calls, read-only
# relocations bound at start, and position-independent executables (as dpkg-buildflags gives them).
# The sanitizer and fuzz builds keep their own instrumentation instead.
include(CheckPIESupported)
if(NOT RZ4M_SANITIZE AND NOT RZ4M_FUZZ AND CMAKE_BUILD_TYPE MATCHES "^(Release|RelWithDebInfo|MinSizeRel)$"
   AND CMAKE_SYSTEM_NAME STREQUAL "Linux")
  check_pie_supported(LANGUAGES CXX)
  set(CMAKE_POSITION_INDEPENDENT_CODE ON)
  add_compile_options(-fstack-protector-strong -fstack-clash-protection -U_FORTIFY_SOURCE -D_FORTIFY_SOURCE=2)
  if(CMAKE_SYSTEM_PROCESSOR MATCHES "x86_64|amd64|i.86")
    add_compile_options(-fcf-protection)
  endif()
  add_link_options(-Wl,-z,relro -Wl,-z,now)
  set(RZ4M_HARDENED ON)
else()
  set(RZ4M_HARDENED OFF)
endif()
# Builds made for reproduction name no build folder in what they produce.
add_compile_options(-ffile-prefix-map=${CMAKE_SOURCE_DIR}=. -ffile-prefix-map=${CMAKE_BINARY_DIR}=build)
