# Channel tests
pellora_add_test(NAME toolkit_channel_test
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/method_channel_test.cpp ${CMAKE_CURRENT_LIST_DIR}/standard_codec_test.cpp
    LIBS pellora_toolkit)
