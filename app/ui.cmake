target_sources(pellora_app_impl PRIVATE
    main.cpp
    pellora_app.cpp
    pellora_widget.cpp
    meter/glow_sprite.cpp
    meter/meter_accessible.cpp
    meter/meter_fonts.cpp
    meter/meter_painter.cpp
    meter/panel_background.cpp
    meter/shaped_line.cpp
    meter/meter_view.cpp
    sampling/meter_services.cpp
    sampling/qt_sample_timer.cpp
    theme/app_theme.cpp
    theme/appearance_source.h
    theme/palette_appearance.cpp
    theme/style_hints_appearance.cpp
    theme/themed_application.cpp
    theme/platform_appearance.cpp
    theme/${PELLORA_APPEARANCE_PLATFORM}/system_appearance.cpp
    window/overlay_window.cpp
    window/panel_interaction.cpp
    window/panel_menu.cpp
    settings/autostart.cpp
    settings/settings_store.cpp
    window/quit_action.cpp
    window/window_controls.cpp
)
if(PELLORA_PLATFORM STREQUAL "linux")
    target_sources(pellora_app_impl PRIVATE theme/linux/portal_appearance.cpp)
endif()
