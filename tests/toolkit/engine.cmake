# Engine tests
pellora_add_test(NAME toolkit_engine_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/engine_test.cpp LIBS pellora_toolkit)
