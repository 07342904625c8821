// Feeds arbitrary bytes to the .xls reader, as a whole file (container and
// workbook stream) when they begin with the compound-file signature, else as
// a workbook stream alone. The reader must fail with an ExcelError or read
// the workbook: never crash, hang or leak.

#include "servers/excel/compound_file.h"
#include "servers/excel/excel_error.h"
#include "servers/excel/workbook_reader.h"

#include <cstddef>
#include <cstdint>
#include <span>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::span<const std::uint8_t> bytes(data, size);
    try {
        if (excelserver::CompoundFile::hasSignature(bytes))
            excelserver::readWorkbook(bytes, u"fuzz.xls", u"/fuzz/fuzz.xls");
        else
            excelserver::readWorkbookStream(bytes, u"fuzz.xls", u"/fuzz/fuzz.xls");
    } catch (const excelserver::ExcelError&) {
    }
    return 0;
}
