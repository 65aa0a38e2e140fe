# Counter source benchmarks
pellora_add_benchmark(NAME sources_bench SOURCES ${CMAKE_CURRENT_LIST_DIR}/sources_bench.cpp LIBS pellora_app_impl)
