// The stand-in Excel's own costs: opening a large workbook, and reading a
// large area's values in one call on an in-process application object.

#include "platform/com/text.h"
#include "platform/typelib/excel_library.h"
#include "servers/excel/application_object.h"
#include "servers/excel/biff_writer.h"
#include "servers/excel/objects.h"
#include "servers/excel/workbook_reader.h"

#include <benchmark/benchmark.h>
#include <filesystem>
#include <fstream>
#include <unistd.h>

namespace {

// A workbook file removed when the program ends.
struct TemporaryFile {
    explicit TemporaryFile(std::filesystem::path made) : path(std::move(made)) {}
    TemporaryFile(const TemporaryFile&) = delete;
    TemporaryFile& operator=(const TemporaryFile&) = delete;
    // The overload taking an error code does not throw, so a file that is already gone or cannot
    // be removed does not end the program from inside a destructor.
    ~TemporaryFile() {
        std::error_code ignored;
        std::filesystem::remove(path, ignored);
    }
    std::filesystem::path path;
};

// A workbook of mixed cells whose file is a little over 10 MB: numbers
// mostly, texts from a table of a thousand, and logical values.
const std::filesystem::path& largeWorkbook() {
    // A static local is built on the first call only, so the file is made once however often the
    // benchmark function runs, and is removed when statics are destroyed at exit.
    static const TemporaryFile file([] {
        excelserver::Workbook workbook(u"large.xls", u"large.xls");
        excelserver::Worksheet& sheet = workbook.addSheet(u"Data");
        for (int row = 1; row <= 6400; ++row) {
            for (int column = 1; column <= 100; ++column) {
                // Of the 20 remainders, 0 to 2 make a text, 3 a logical value and the other 16 a
                // number. The 100 columns of a row meet each remainder five times, so each row
                // holds 15 texts, 5 logical values and 80 numbers. Row 1, column 13 gives 20 % 20
                // = 0 and the text "text 14".
                int kind = (row * 7 + column) % 20;
                if (kind < 3)
                    sheet.setValue({row, column},
                                   excelserver::CellValue::text(
                                       u"text " + com::utf16(std::to_string((row + column) % 1000))));
                else if (kind == 3)
                    sheet.setValue({row, column}, excelserver::CellValue::boolean(row % 2 == 0));
                else
                    sheet.setValue({row, column}, excelserver::CellValue::number(row * 0.25 + column / 3.0));
            }
        }
        auto bytes = excelserver::makeCompoundFile(excelserver::writeWorkbookStream(workbook));
        auto made =
            std::filesystem::temp_directory_path() / ("quenlow-bench-" + std::to_string(getpid()) + ".xls");
        // The stream is a temporary, closed at the end of this statement, so its buffer is flushed
        // before the path is handed out.
        std::ofstream(made, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        return made;
    }());
    return file.path;
}

void ExcelOpen10MB(benchmark::State& state) {
    // The clock runs only inside the loop, so making the workbook here on the first call is not
    // counted.
    const auto& file = largeWorkbook();
    for (auto _ : state) {
        auto workbook = excelserver::readWorkbookFile(file);
        benchmark::DoNotOptimize(workbook);
    }
    state.counters["megabytes"] = static_cast<double>(std::filesystem::file_size(file)) / 1e6;
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(std::filesystem::file_size(file)));
}
BENCHMARK(ExcelOpen10MB)->UseRealTime()->Unit(benchmark::kMillisecond);

// Value2 of an area on an in-process Excel: the server's share of a bulk
// read, without the wire.
void value2InProcess(benchmark::State& state, int rows, int columns, bool mixed) {
    auto application = com::makeObject<excelserver::ApplicationObject>();
    auto workbook = application->session()->addWorkbook(1);
    excelserver::Worksheet& sheet = *workbook->sheet(0);
    // When mixed, (row + column) % 3 picks the kind: 0 a number, 1 a text, 2 the logical value
    // true. Cell (1, 1) has the sum 2 and becomes true; cell (1, 2) has the sum 3 and becomes 1 +
    // 2 / 8 = 1.25. When not mixed, the first test already holds and each cell is a number.
    for (int row = 1; row <= rows; ++row)
        for (int column = 1; column <= columns; ++column)
            if (!mixed || (row + column) % 3 == 0)
                sheet.setValue({row, column}, excelserver::CellValue::number(row + column / 8.0));
            else if ((row + column) % 3 == 1)
                sheet.setValue({row, column}, excelserver::CellValue::text(u"cell text"));
            else
                sheet.setValue({row, column}, excelserver::CellValue::boolean(true));
    com::Variant range(
        excelserver::makeRangeObject(application->session(), workbook->sheet(0), {1, 1, rows, columns}));
    // The id is looked up once, ahead of the loop, so that the search for the name is not timed.
    const com::DispId value2 = typelib::excel::range.idOf("Value2");
    for (auto _ : state) {
        // Declared inside the loop, the result is also released inside it, so freeing the values
        // is part of the time.
        com::Variant result;
        range.dispatch()->Invoke(value2, com::IID_NULL, 0, com::DISPATCH_PROPERTYGET, {}, &result, nullptr,
                                 nullptr);
        benchmark::DoNotOptimize(result);
    }
    state.SetItemsProcessed(state.iterations() * rows * columns);
}

void ExcelValue2InProcessNumbers1000x100(benchmark::State& state) {
    value2InProcess(state, 1000, 100, false);
}
BENCHMARK(ExcelValue2InProcessNumbers1000x100)->UseRealTime()->Unit(benchmark::kMillisecond);

void ExcelValue2InProcessMixed100k(benchmark::State& state) {
    value2InProcess(state, 1000, 100, true);
}
BENCHMARK(ExcelValue2InProcessMixed100k)->UseRealTime()->Unit(benchmark::kMillisecond);

} // namespace
