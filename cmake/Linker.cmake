# KESTU_LINKER picks the linker: every test program links the whole framework statically, and
# LLVM's lld does that several times faster than the default BFD linker. Empty keeps the
# toolchain's default; the test command asks for lld when it is installed.
set(KESTU_LINKER "" CACHE STRING "Linker for g++ -fuse-ld= (e.g. lld or gold); empty: the default")
if(KESTU_LINKER)
  add_link_options(-fuse-ld=${KESTU_LINKER})
endif()
