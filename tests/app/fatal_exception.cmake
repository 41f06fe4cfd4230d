# A write that throws on demand, preloaded into the started program by the tests of an exception that
# ends its run. It is built without the sanitizers: preloaded, it goes ahead of their runtime, which the
# tests tell the program to allow.
add_library(zv_throwing_write SHARED ${CMAKE_CURRENT_SOURCE_DIR}/support/throwing_write.cpp)
foreach(property IN ITEMS COMPILE_OPTIONS LINK_OPTIONS)
  get_target_property(options zv_throwing_write ${property})
  if(options)
    list(FILTER options EXCLUDE REGEX "sanitize")
    set_target_properties(zv_throwing_write PROPERTIES ${property} "${options}")
  endif()
endforeach()
set_target_properties(zv_throwing_write PROPERTIES LIBRARY_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
target_link_libraries(zv_throwing_write PRIVATE ${CMAKE_DL_LIBS})
add_dependencies(app_tests zv_throwing_write)
target_compile_definitions(app_tests PRIVATE ZV_THROWING_WRITE_LIB="$<TARGET_FILE:zv_throwing_write>")
