# The flags a distribution builds with, in one place: hardening, paths that do not depend on the
# build folder, and debug info for the separate debug symbols package. Every program and library
# of the project links the interface target cv_distribution_flags (through cv_warnings).

add_library(cv_distribution_flags INTERFACE)

# ---- Hardening ----
# The flags a Debian build of any package gets from dpkg-buildflags. The tools read and rewrite
# files that other users may be able to write: an overflow must stop the program, not run on.
#
#   -fstack-protector-strong          canaries in every function with a local array or address taken
#   -D_FORTIFY_SOURCE=2               bounds-checked variants of the libc string and I/O functions
#   -Wformat -Werror=format-security  no printf format taken from data
#   -fstack-clash-protection          stack growth probed page by page, never past the guard page
#   -fcf-protection                   control-flow enforcement marks (x86: IBT and shadow stack)
#   PIE, -z relro, -z now             every address randomised; relocations resolved at start,
#                                     then made read-only
#
# CV_HARDEN=OFF builds without them (to measure what they cost, for instance). Sanitizer and fuzz
# builds leave them out: the sanitizers check more than these do, and the fortified libc wrappers
# would hide calls from their interceptors.
option(CV_HARDEN "Build with the distribution's hardening flags" ON)

if(CV_HARDEN AND NOT CV_SANITIZE AND NOT CV_FUZZ)
  include(CheckCXXCompilerFlag)
  include(CheckPIESupported)
  set(CMAKE_POSITION_INDEPENDENT_CODE ON)
  check_pie_supported(LANGUAGES CXX)

  target_compile_options(cv_distribution_flags INTERFACE
    -fstack-protector-strong
    -Wformat -Werror=format-security)
  # The fortified functions need the optimiser: a Debug build (-O0) would only warn.
  target_compile_options(cv_distribution_flags INTERFACE
    $<$<CONFIG:Release,RelWithDebInfo,MinSizeRel>:-U_FORTIFY_SOURCE -D_FORTIFY_SOURCE=2>)
  # Each of these exists only for some processors.
  foreach(flag IN ITEMS -fstack-clash-protection -fcf-protection)
    string(MAKE_C_IDENTIFIER "CV_HAVE${flag}" have_flag)
    check_cxx_compiler_flag(${flag} ${have_flag})
    if(${have_flag})
      target_compile_options(cv_distribution_flags INTERFACE ${flag})
    endif()
  endforeach()
  target_link_options(cv_distribution_flags INTERFACE LINKER:-z,relro LINKER:-z,now)
  # The linker marks a program as control-flow protected (IBT, SHSTK) only when every object in
  # it is marked. All of ours are, and so are the compiler's start files and the C++ runtime, but
  # the C library's three start stubs (Scrt1.o, crti.o, crtn.o) on Debian 12 are not, and take
  # the marks off the whole program. The stubs keep calls and returns paired, so the shadow-stack
  # mark is true of them and is given. The indirect-branch mark is not: _init, which the C
  # library calls through a pointer, starts without the end-branch instruction, so a system that
  # enforced the mark would stop the program at its start. It comes by itself where the C
  # library ships marked stubs.
  if(CV_HAVE_fcf_protection)
    target_link_options(cv_distribution_flags INTERFACE LINKER:-z,shstk)
  endif()
endif()

# ---- Reproducible paths ----
# The source and build folders' paths are replaced in debug info, assertion messages and __FILE__
# by one fixed folder, CV_SOURCE_PATH_IN_BINARIES, so that two builds of the same source in two
# folders give the same bytes. A debugger finds the sources there, or where it is told to look
# instead (gdb: set substitute-path /usr/src/corvane-label-tools <source folder>). With several
# matching maps the compiler takes the one given last: the build folder may lie inside the
# source folder.
set(CV_SOURCE_PATH_IN_BINARIES "/usr/src/corvane-label-tools")
target_compile_options(cv_distribution_flags INTERFACE
  -ffile-prefix-map=${PROJECT_SOURCE_DIR}=${CV_SOURCE_PATH_IN_BINARIES}
  -ffile-prefix-map=${PROJECT_BINARY_DIR}=${CV_SOURCE_PATH_IN_BINARIES}/build)

# ---- Debug info ----
# For an optimised build whose package ships the programs stripped and their debug info in a
# separate debug symbols package.
option(CV_DEBUG_INFO "Build with debug info (the package moves it into its debug symbols package)" OFF)
if(CV_DEBUG_INFO)
  target_compile_options(cv_distribution_flags INTERFACE -g)
endif()
