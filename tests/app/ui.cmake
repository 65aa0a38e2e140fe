pellora_add_test(NAME app_test
    SOURCES
        ${CMAKE_CURRENT_LIST_DIR}/main_test.cpp
        ${CMAKE_CURRENT_LIST_DIR}/pellora_app_test.cpp
        ${CMAKE_CURRENT_LIST_DIR}/pellora_widget_test.cpp
        ${CMAKE_CURRENT_LIST_DIR}/sampling/meter_services_test.cpp
        ${CMAKE_CURRENT_LIST_DIR}/meter/meter_fonts_test.cpp
        ${CMAKE_CURRENT_LIST_DIR}/meter/meter_render_test.cpp
        ${CMAKE_CURRENT_LIST_DIR}/meter/meter_accessible_test.cpp
        ${CMAKE_CURRENT_LIST_DIR}/meter/panel_background_test.cpp
        ${CMAKE_CURRENT_LIST_DIR}/meter/shaped_line_test.cpp
        ${CMAKE_CURRENT_LIST_DIR}/meter/wordmark_render_test.cpp
        ${CMAKE_CURRENT_LIST_DIR}/window/panel_interaction_test.cpp
        ${CMAKE_CURRENT_LIST_DIR}/window/window_controls_test.cpp
        ${CMAKE_CURRENT_LIST_DIR}/window/panel_menu_test.cpp
        ${CMAKE_CURRENT_LIST_DIR}/window/overlay_window_test.cpp
        ${CMAKE_CURRENT_LIST_DIR}/settings/settings_store_test.cpp
        ${CMAKE_CURRENT_LIST_DIR}/settings/autostart_test.cpp
        ${PROJECT_SOURCE_DIR}/tests/support/fake_interface_selection.h
        ${PROJECT_SOURCE_DIR}/tests/support/private_config.h
        ${PROJECT_SOURCE_DIR}/tests/support/fake_appearance.h
        ${PROJECT_SOURCE_DIR}/tests/support/fake_counter_source.h
    LIBS pellora_app_impl)
if(PELLORA_PLATFORM STREQUAL "linux")
    pellora_add_test(NAME appearance_test
        SOURCES
            ${CMAKE_CURRENT_LIST_DIR}/theme/portal_appearance_test.cpp
            ${CMAKE_CURRENT_LIST_DIR}/theme/first_frame_test.cpp
            ${CMAKE_CURRENT_LIST_DIR}/theme/stand_in_portal.h
            ${PROJECT_SOURCE_DIR}/tests/support/fake_counter_source.h
        LIBS pellora_app_impl)
endif()
