# The custom-map tests read a crop saved by the map utility.
target_link_libraries(display_tests PRIVATE zrvmap_core)
