# The cross-process frame decoder. The codec's own sources are compiled
# into the fuzzer so that they carry its coverage instrumentation; seed
# frames are in remote_frames/.
quenlow_fuzzer(remote_frame_fuzzer
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/remote_frame_fuzzer.cpp
    ${PROJECT_SOURCE_DIR}/platform/com/frame_codec.cpp
    ${PROJECT_SOURCE_DIR}/platform/com/messages.cpp
    ${PROJECT_SOURCE_DIR}/platform/com/value_decoder.cpp
    ${PROJECT_SOURCE_DIR}/platform/com/value_encoder.cpp
    ${PROJECT_SOURCE_DIR}/platform/com/value_format.cpp
    ${PROJECT_SOURCE_DIR}/platform/com/wire_bytes.cpp
    ${PROJECT_SOURCE_DIR}/platform/com/wire_format.cpp
  LIBRARIES quenlow_com)
target_include_directories(remote_frame_fuzzer PRIVATE ${PROJECT_SOURCE_DIR})
