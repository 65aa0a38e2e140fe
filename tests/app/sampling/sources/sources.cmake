# Counter source tests
pellora_add_test(NAME sources_parsing_test
    SOURCES
        ${CMAKE_CURRENT_LIST_DIR}/unicode_text_test.cpp
        ${CMAKE_CURRENT_LIST_DIR}/powershell_output_parser_test.cpp
        ${CMAKE_CURRENT_LIST_DIR}/proc_net_dev_parser_test.cpp
        ${CMAKE_CURRENT_LIST_DIR}/proc_net_dev_fixtures.cpp
    LIBS pellora_app_impl)
pellora_add_test(NAME interface_totals_test
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/interface_totals_test.cpp
    LIBS pellora_core)
pellora_add_test(NAME channel_counter_source_test
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/channel_counter_source_test.cpp
    LIBS pellora_app_impl)

# These drive real processes, /proc and network namespaces.
if(PELLORA_PLATFORM STREQUAL "linux")
    pellora_add_test(NAME powershell_counter_source_test
        SOURCES ${CMAKE_CURRENT_LIST_DIR}/powershell_counter_source_test.cpp
        LIBS pellora_app_impl)
    pellora_add_test(NAME process_capture_test
        SOURCES ${CMAKE_CURRENT_LIST_DIR}/process_capture_test.cpp
        LIBS pellora_app_impl)
    pellora_add_test(NAME linux_system_counter_reader_test
        SOURCES
            ${CMAKE_CURRENT_LIST_DIR}/linux_system_counter_reader_test.cpp
            ${CMAKE_CURRENT_LIST_DIR}/proc_net_dev_fixtures.cpp
        LIBS pellora_app_impl)
    pellora_add_test(NAME namespace_traffic_test
        SOURCES ${CMAKE_CURRENT_LIST_DIR}/namespace_traffic_test.cpp
        LIBS pellora_app_impl)
endif()
