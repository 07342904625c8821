# The .xls reader: whole files and bare workbook streams.
quenlow_fuzzer(excel_reader_fuzzer
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/excel_reader_fuzzer.cpp
  LIBRARIES quenlow_excel_model)
