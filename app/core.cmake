target_sources(pellora_core PRIVATE
    sampling/stopwatch.cpp
    sampling/rate_estimator.cpp
    meter/argb.cpp
    meter/ease_out_cubic.cpp
    meter/implicit_animation.cpp
    meter/meter_colours.cpp
    meter/visible_frame.cpp
    meter/panel_layout.cpp
    meter/rate_format.cpp
    theme/theme_transition.cpp
    window/centring.cpp
    window/drag_gesture.cpp
)
