# The life-cycle tests start the real program: build it before the tests run.
add_dependencies(app_tests ZarvaneVesk)
