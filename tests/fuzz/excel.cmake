# The .xls reader: whole files and bare workbook streams. The reader's own
# sources are compiled into the fuzzer so that they carry its coverage
# instrumentation; the container library (libgsf) is the system's.
find_package(PkgConfig REQUIRED)
pkg_check_modules(FUZZ_GSF REQUIRED IMPORTED_TARGET libgsf-1)
quenlow_fuzzer(excel_reader_fuzzer
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/excel_reader_fuzzer.cpp
    ${PROJECT_SOURCE_DIR}/servers/excel/biff_records.cpp
    ${PROJECT_SOURCE_DIR}/servers/excel/cell_value.cpp
    ${PROJECT_SOURCE_DIR}/servers/excel/column_values.cpp
    ${PROJECT_SOURCE_DIR}/servers/excel/compound_file.cpp
    ${PROJECT_SOURCE_DIR}/servers/excel/workbook.cpp
    ${PROJECT_SOURCE_DIR}/servers/excel/workbook_reader.cpp
    ${PROJECT_SOURCE_DIR}/servers/excel/worksheet.cpp
  LIBRARIES quenlow_typelib quenlow_com PkgConfig::FUZZ_GSF)
target_include_directories(excel_reader_fuzzer PRIVATE ${PROJECT_SOURCE_DIR})
