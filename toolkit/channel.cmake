# Method channel and codec.
target_sources(pellora_toolkit PRIVATE
    message_router.cpp
    message_router.h
    encodable_value.h
    method_channel.cpp
    method_channel.h
    standard_codec.cpp
    standard_codec.h
)
