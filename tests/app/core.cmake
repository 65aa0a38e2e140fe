pellora_add_test(NAME core_test
    SOURCES
        ${CMAKE_CURRENT_LIST_DIR}/sampling/rate_estimator_test.cpp
        ${CMAKE_CURRENT_LIST_DIR}/meter/rate_format_test.cpp
        ${CMAKE_CURRENT_LIST_DIR}/meter/argb_test.cpp
        ${CMAKE_CURRENT_LIST_DIR}/meter/ease_out_cubic_test.cpp
        ${CMAKE_CURRENT_LIST_DIR}/meter/visible_frame_test.cpp
        ${CMAKE_CURRENT_LIST_DIR}/meter/frame_time_test.cpp
        ${CMAKE_CURRENT_LIST_DIR}/meter/panel_layout_test.cpp
        ${CMAKE_CURRENT_LIST_DIR}/theme/theme_transition_test.cpp
        ${CMAKE_CURRENT_LIST_DIR}/window/centring_test.cpp
        ${CMAKE_CURRENT_LIST_DIR}/window/drag_gesture_test.cpp
        ${CMAKE_CURRENT_LIST_DIR}/window/placement_test.cpp
        ${CMAKE_CURRENT_LIST_DIR}/meter/panel_details_test.cpp
        ${CMAKE_CURRENT_LIST_DIR}/settings/autostart_entry_test.cpp
        ${CMAKE_CURRENT_LIST_DIR}/settings/setting_values_test.cpp
    LIBS pellora_core)
