# The KX-60 tests: a scripted fake libftd2xx.so in a folder of its own (the real one sits beside
# KX60_DLL.so), and the stream parser linked in directly.
add_library(fake_ftd2xx SHARED ${CMAKE_CURRENT_LIST_DIR}/fake_ftd2xx/fake_ftd2xx.cpp)
set_target_properties(fake_ftd2xx PROPERTIES
  OUTPUT_NAME ftd2xx
  CXX_VISIBILITY_PRESET hidden
  LIBRARY_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests/fake_ftd2xx)
target_include_directories(fake_ftd2xx PRIVATE ${PROJECT_SOURCE_DIR})
add_dependencies(${target} fake_ftd2xx KX60_DLL)
if(TARGET ftd2xx)
  add_dependencies(${target} ftd2xx)
endif()
target_link_libraries(${target} PRIVATE kx60_parser)
target_compile_definitions(${target} PRIVATE ZV_FAKE_FTD2XX_DIR="${CMAKE_BINARY_DIR}/tests/fake_ftd2xx")
