# `cmake --graphviz=<file>.dot build` draws the programs and the libraries with what each links: the
# layers of docs/architecture.md, without the tests, benchmarks, fuzz targets and Qt's own plumbing.
set(GRAPHVIZ_GRAPH_NAME "ORMALIX")
set(GRAPHVIZ_IGNORE_TARGETS "^test_" "^bench_" "^fuzz_" "^ormalix_test_main$" "^ormalix_bench_main$"
    "^instance_probe$" "^project_crash_writer$" "^GTest::" "^benchmark::" "^Qt6::(moc|uic|rcc|Platform|Test)$"
    "^Wrap" "^OpenGL::" "^Threads::" "^/")
set(GRAPHVIZ_GENERATE_PER_TARGET FALSE)
set(GRAPHVIZ_GENERATE_DEPENDERS FALSE)
