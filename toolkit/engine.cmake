target_sources(pellora_toolkit PRIVATE
    binding.cpp
    binding.h
    display_service.h
    engine.cpp
    engine.h
    plugin_registry.h
    uncaught_errors.cpp
    uncaught_errors.h
    view_controller.cpp
    view_controller.h
    window_facility.h
)
