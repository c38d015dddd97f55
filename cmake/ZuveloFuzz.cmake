# The fuzz targets (the frame decoder and the typed-JSON reader, the request fingerprint, the DICOM
# depth scan) need clang's libFuzzer: they are a
# project of its own (tests/fuzz), built here as an external project. A short run is a test;
# scripts/fuzz runs it long. Defined before every other target: Ninja starts the ready steps in the order
# they are written, and this one, the longest single step of a rebuild after a change to the data library,
# should not be left for last.
find_program(ZUVELO_CLANGXX NAMES clang++ clang++-14)
if(ZUVELO_CLANGXX)
  include(ExternalProject)
  ExternalProject_Add(zuvelo_fuzz
    SOURCE_DIR ${PROJECT_SOURCE_DIR}/tests/fuzz
    BINARY_DIR ${CMAKE_BINARY_DIR}/fuzz
    CMAKE_GENERATOR Ninja
    CMAKE_ARGS -DCMAKE_CXX_COMPILER=${ZUVELO_CLANGXX} -DCMAKE_BUILD_TYPE=Fuzz -DZUVELO_FUZZ_OPT=-O0
               -DCMAKE_CXX_COMPILER_LAUNCHER=${CCACHE_PROGRAM}
    BUILD_COMMAND ${CMAKE_COMMAND} --build <BINARY_DIR> -- -j2
    BUILD_ALWAYS ON
    INSTALL_COMMAND "")
  foreach(target fuzz_frames fuzz_fingerprint fuzz_dicomscan)
    add_test(NAME ${target} COMMAND ${PROJECT_SOURCE_DIR}/tests/fuzz/run-fuzz ${CMAKE_BINARY_DIR}/fuzz/${target}
                                    ${CMAKE_BINARY_DIR}/${target}-run -max_total_time=5)
    set_tests_properties(${target} PROPERTIES TIMEOUT 120)
  endforeach()
elseif(DEFINED ENV{CI})
  message(FATAL_ERROR "clang++ (scripts/install-deps) is needed for the fuzz target")
else()
  message(WARNING "No clang++: the fuzz target is not built")
endif()
