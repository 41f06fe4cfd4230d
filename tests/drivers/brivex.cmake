# The library's inner parts are tested directly as well as through the loaded Brivex_DLL.so.
zv_glob(BRIVEX_TESTED_SRC ${PROJECT_SOURCE_DIR}/drivers/pci/*.cpp)
list(FILTER BRIVEX_TESTED_SRC EXCLUDE REGEX "_exports\\.cpp$")
target_sources(drivers_tests PRIVATE ${BRIVEX_TESTED_SRC})
target_link_libraries(drivers_tests PRIVATE ${CMAKE_DL_LIBS})
add_dependencies(drivers_tests Brivex_DLL)
