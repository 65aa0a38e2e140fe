# Counter sources.
target_sources(pellora_core PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/utf8_validation.cpp
    ${CMAKE_CURRENT_LIST_DIR}/unicode_trim.cpp
    ${CMAKE_CURRENT_LIST_DIR}/powershell_output_parser.cpp
    ${CMAKE_CURRENT_LIST_DIR}/proc_net_dev_parser.cpp
    ${CMAKE_CURRENT_LIST_DIR}/interface_totals.cpp
)
target_sources(pellora_app_impl PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/channel_counter_source.cpp
    ${CMAKE_CURRENT_LIST_DIR}/process_capture.cpp
    ${CMAKE_CURRENT_LIST_DIR}/process_keeper.cpp
    ${CMAKE_CURRENT_LIST_DIR}/powershell_counter_source.cpp
    ${CMAKE_CURRENT_LIST_DIR}/system_counter_source.cpp
    # One system reader, chosen by platform.
    ${CMAKE_CURRENT_LIST_DIR}/${PELLORA_PLATFORM}/system_counter_reader.cpp
)
