# Estimator and rendering benchmarks
pellora_add_benchmark(NAME estimator_bench SOURCES ${CMAKE_CURRENT_LIST_DIR}/estimator_bench.cpp LIBS pellora_core)
pellora_add_benchmark(NAME render_bench SOURCES ${CMAKE_CURRENT_LIST_DIR}/render_bench.cpp LIBS pellora_app_impl)
