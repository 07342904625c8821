# The RTF reader of the stand-in Word, fed arbitrary bytes. The model library
# is built with coverage for the fuzzer and the sanitizers it runs under.
target_compile_options(quenlow_word_model PRIVATE -fsanitize=fuzzer-no-link,address,undefined)
target_link_options(quenlow_word_model INTERFACE -fsanitize=address,undefined)
quenlow_fuzzer(word_rtf_fuzzer
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/word_rtf_fuzzer.cpp
  LIBRARIES quenlow_word_model)
