# Fixture driver libraries for the acquisition tests: stand-ins of KX60_DLL, Brivex_DLL and the older
# brivex library, one build per left-out export, each in a folder of its own (the program loads them
# by file name from one folder).
set(ACQ_FIXTURE_SRC ${CMAKE_CURRENT_LIST_DIR}/acq_fixtures)
set(ACQ_FIXTURE_DIR ${CMAKE_BINARY_DIR}/tests/acq_fixtures)
function(zv_acq_fixture name source file omit folder)
  add_library(${name} SHARED ${ACQ_FIXTURE_SRC}/${source})
  set_target_properties(${name} PROPERTIES PREFIX "" OUTPUT_NAME ${file} CXX_VISIBILITY_PRESET hidden
    LIBRARY_OUTPUT_DIRECTORY ${ACQ_FIXTURE_DIR}/${folder})
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR})
  target_compile_definitions(${name} PRIVATE FIXTURE_OMIT=${omit} ${ARGN})
  add_dependencies(${target} ${name})
endfunction()
foreach(omit RANGE 0 12)
  zv_acq_fixture(acq_kx60_${omit} fixture_kx60.cpp KX60_DLL ${omit} kx60_${omit})
endforeach()
foreach(omit RANGE 0 7)
  zv_acq_fixture(acq_brivex_new_${omit} fixture_brivex.cpp Brivex_DLL ${omit} brivex_new_${omit})
endforeach()
foreach(omit RANGE 0 6)
  zv_acq_fixture(acq_brivex_old_${omit} fixture_brivex.cpp brivex ${omit} brivex_old_${omit} FIXTURE_OLD)
endforeach()
# A newer library that lacks SetSquelch beside a complete older one.
zv_acq_fixture(acq_fallback_new fixture_brivex.cpp Brivex_DLL 7 fallback)
zv_acq_fixture(acq_fallback_old fixture_brivex.cpp brivex 0 fallback FIXTURE_OLD)
target_compile_definitions(${target} PRIVATE ZV_ACQ_FIXTURE_DIR="${ACQ_FIXTURE_DIR}")
add_dependencies(${target} KX60_DLL)
