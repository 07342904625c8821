// The stand-in Excel through the wire: Value2 of a large area read and
// written in one call on a quenlow-excel process, and a cold activation up
// to the first answered call. quenlow-excel is the one built beside this program.

#include "platform/com/activation.h"
#include "platform/com/registry.h"
#include "platform/typelib/excel_library.h"

#include <benchmark/benchmark.h>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <unistd.h>

namespace {

namespace lib = typelib::excel;

// A registry and a runtime folder of these benchmarks' own, set while one
// of them runs and taken back after it, so that other benchmarks keep
// theirs.
class ExcelSetting {
public:
    // The old values are saved in the initialisers, before the body overwrites them. The variables
    // have to be set before registerLocalServer and before an Excel is activated, so an
    // ExcelSetting is made ahead of newExcel().
    explicit ExcelSetting(benchmark::State& state)
        : previousRuntime_(saved("XDG_RUNTIME_DIR")), previousRegistry_(saved("QUENLOW_COM_REGISTRY")) {
        // The link names the running program itself, so the server is found whatever the current
        // directory is.
        const std::filesystem::path program =
            std::filesystem::read_symlink("/proc/self/exe").parent_path() / "quenlow-excel";
        // mkdtemp writes the folder's final name over the X's, so the pattern has to be a writable
        // array and not a literal.
        char pattern[] = "/tmp/quenlow-excel-bench-XXXXXX";
        folder_ = ::mkdtemp(pattern);
        std::filesystem::create_directory(folder_ / "runtime");
        std::filesystem::permissions(folder_ / "runtime", std::filesystem::perms::owner_all);
        ::setenv("XDG_RUNTIME_DIR", (folder_ / "runtime").c_str(), 1);
        ::setenv("QUENLOW_COM_REGISTRY", (folder_ / "registry").c_str(), 1);
        // The file test comes first, so a missing program is not registered. A failure only marks
        // the benchmark as skipped; the constructor still completes, and the destructor puts the
        // environment back as usual.
        if (!std::filesystem::exists(program) ||
            com::failed(com::registerLocalServer(u"Excel.Application.10", lib::applicationClass, program)))
            state.SkipWithError("quenlow-excel is not built beside quenlow-bench");
    }
    ~ExcelSetting() {
        restore("XDG_RUNTIME_DIR", previousRuntime_);
        restore("QUENLOW_COM_REGISTRY", previousRegistry_);
        std::error_code ignored;
        std::filesystem::remove_all(folder_, ignored);
    }
    ExcelSetting(const ExcelSetting&) = delete;
    ExcelSetting& operator=(const ExcelSetting&) = delete;

private:
    // The value is copied because a later setenv may invalidate the pointer getenv gave. An unset
    // variable becomes nullopt, which keeps it apart from one set to an empty text.
    static std::optional<std::string> saved(const char* name) {
        const char* value = std::getenv(name);
        return value ? std::optional<std::string>(value) : std::nullopt;
    }
    static void restore(const char* name, const std::optional<std::string>& value) {
        if (value)
            ::setenv(name, value->c_str(), 1);
        else
            ::unsetenv(name);
    }

    std::optional<std::string> previousRuntime_;
    std::optional<std::string> previousRegistry_;
    std::filesystem::path folder_;
};

// Gives null when activation fails, so callers test the pointer before the first call.
com::ComPtr<com::IDispatch> newExcel() {
    com::ComPtr<com::IDispatch> excel;
    if (com::failed(com::CoCreateInstance(lib::applicationClass, nullptr, com::CLSCTX_LOCAL_SERVER,
                                          com::IDispatch::iid, excel.putVoid())))
        return nullptr;
    return excel;
}

// One Invoke whose outcome is gathered in ok. Once ok is false, later calls are not sent and
// return an empty value, so a chain of calls can be checked at its end; but dispatch() on an
// earlier result must still be guarded by ok. The arguments come last first, the order Invoke
// expects.
com::Variant call(com::IDispatch& object, com::DispId member, std::uint16_t flags,
                  std::vector<com::Variant> lastFirst, bool& ok) {
    com::DispParams params;
    params.args = std::move(lastFirst);
    // A property put has to name its new value with DISPID_PROPERTYPUT, and it has no result,
    // hence the null result pointer below.
    if (flags & com::DISPATCH_PROPERTYPUT)
        params.namedIds = {com::DISPID_PROPERTYPUT};
    com::Variant result;
    ok = ok && com::succeeded(object.Invoke(member, com::IID_NULL, 0, flags, params,
                                            (flags & com::DISPATCH_PROPERTYPUT) ? nullptr : &result, nullptr,
                                            nullptr));
    return result;
}

// The value of cell (row, column) in the benchmarks' sheets: numbers only,
// or numbers, texts, logical values and blanks in turn.
com::Variant cellValue(int row, int column, bool mixed) {
    // In row 1, column 1 gives 8 % 4 = 0 and the number 1.25, column 2 gives 1 and "text d",
    // column 3 gives 2 and true, and column 4 gives 3 and a blank. The function depends on its
    // arguments alone, so the same call yields the value to write and later the value expected
    // back.
    const int kind = mixed ? (row * 7 + column) % 4 : 0;
    switch (kind) {
    case 1:
        return com::Variant(u"text " + std::u16string(1, static_cast<char16_t>(u'a' + (row + column) % 26)));
    case 2:
        return com::Variant((row + column) % 2 == 0);
    case 3:
        return com::Variant();
    default:
        return com::Variant(row * 0.25 + column);
    }
}

// Value2 of A1 to the last cell of a 1000 x 100 area, in one call through
// the wire.
void value2ThroughTheWire(benchmark::State& state, bool mixed) {
    // These have to agree with the address A1:CV1000 below: CV is column 3 * 26 + 22 = 100.
    constexpr int rows = 1000;
    constexpr int columns = 100;
    // Declared first and so destroyed last: the registry and runtime folder stay in place until
    // the objects below are released.
    ExcelSetting setting(state);
    auto excel = newExcel();
    if (!excel) {
        state.SkipWithError("quenlow-excel did not start");
        return;
    }
    bool ok = true;
    const com::Variant workbooks =
        call(*excel, lib::application.idOf("Workbooks"), com::DISPATCH_PROPERTYGET, {}, ok);
    if (ok)
        call(*workbooks.dispatch(), lib::workbooks.idOf("Add"), com::DISPATCH_METHOD, {}, ok);
    const com::Variant area = ok ? call(*excel, lib::application.idOf("Range"), com::DISPATCH_PROPERTYGET,
                                        {com::Variant(u"A1:CV1000")}, ok)
                                 : com::Variant();
    // Both dimensions start at 1, so an element's indices are the row and column of its cell.
    com::SafeArray values({{1, rows}, {1, columns}});
    for (int column = 1; column <= columns; ++column)
        for (int row = 1; row <= rows; ++row)
            *values.element({row, column}) = cellValue(row, column, mixed);
    if (ok)
        call(*area.dispatch(), lib::range.idOf("Value2"), com::DISPATCH_PROPERTYPUT,
             {com::Variant(std::move(values))}, ok);
    if (!ok) {
        state.SkipWithError("the workbook could not be filled");
        return;
    }

    com::IDispatch& range = *area.dispatch();
    const com::DispParams none;
    for (auto _ : state) {
        com::Variant result;
        // 1388 is used as the id of Value2, so no name lookup is timed. Comparing the whole array
        // would weigh on the timing, so only its shape, its count of 100,000 and its last element
        // are checked. That element is cell (1000, 100), where 7100 % 4 = 0 makes it the number
        // 350 in both variants.
        if (range.Invoke(1388, com::IID_NULL, 0, com::DISPATCH_PROPERTYGET, none, &result, nullptr,
                         nullptr) != com::S_OK ||
            !result.isArray() || result.array().count() != rows * columns ||
            !(result.array().valueAt(rows * columns - 1) == cellValue(rows, columns, mixed)))
            state.SkipWithError("Value2 failed");
        benchmark::DoNotOptimize(result);
    }
    state.SetItemsProcessed(state.iterations() * rows * columns);
    // Each cell counts as the 8 bytes of a double whatever its kind, 800,000 bytes an iteration,
    // so the rates of the two variants compare by cells and not by bytes sent.
    state.SetBytesProcessed(state.iterations() * rows * columns * static_cast<std::int64_t>(sizeof(double)));

    call(*excel, lib::application.idOf("Quit"), com::DISPATCH_METHOD, {}, ok);
}

void ExcelValue2Numbers1000x100(benchmark::State& state) {
    value2ThroughTheWire(state, false);
}
BENCHMARK(ExcelValue2Numbers1000x100)->UseRealTime()->Unit(benchmark::kMillisecond);

void ExcelValue2Mixed100k(benchmark::State& state) {
    value2ThroughTheWire(state, true);
}
BENCHMARK(ExcelValue2Mixed100k)->UseRealTime()->Unit(benchmark::kMillisecond);

// A new Excel with one new workbook, and its range A1:IP4000: a million
// cells, as a sheet has 256 columns only.
struct MillionCells {
    // Failure does not throw: it marks the benchmark as skipped and leaves area empty, so the
    // caller has to test the object and return before using area.
    explicit MillionCells(benchmark::State& state) : setting(state), excel(newExcel()) {
        bool ok = excel != nullptr;
        const com::Variant workbooks =
            ok ? call(*excel, lib::application.idOf("Workbooks"), com::DISPATCH_PROPERTYGET, {}, ok)
               : com::Variant();
        if (ok)
            call(*workbooks.dispatch(), lib::workbooks.idOf("Add"), com::DISPATCH_METHOD, {}, ok);
        if (ok)
            area = call(*excel, lib::application.idOf("Range"), com::DISPATCH_PROPERTYGET,
                        {com::Variant(u"A1:IP4000")}, ok);
        if (!ok)
            state.SkipWithError("quenlow-excel did not start or make a workbook");
    }
    // Quit is sent while excel is still held. The members then go in reverse order, area, excel
    // and last setting, which removes the folder and restores the environment.
    ~MillionCells() {
        bool ok = true;
        if (excel)
            call(*excel, lib::application.idOf("Quit"), com::DISPATCH_METHOD, {}, ok);
    }
    explicit operator bool() const { return area.isObject(); }

    // Numbers, a different one in every cell, held packed as a client's
    // array of values is after it has crossed.
    static com::Variant numbers(double shift) {
        // Steps of 0.5 are exact in a double at this size, so the benchmarks can compare what they
        // read with == and need no tolerance.
        std::vector<double> values(rows * columns);
        for (std::size_t i = 0; i < values.size(); ++i)
            values[i] = static_cast<double>(i) * 0.5 + shift;
        return com::Variant(com::SafeArray::ofNumberValues({{1, rows}, {1, columns}}, values));
    }

    // These have to agree with A1:IP4000: IP is column 9 * 26 + 16 = 250, and 4000 * 250 is
    // 1,000,000.
    static constexpr int rows = 4000;
    static constexpr int columns = 250;
    // Has to stay ahead of excel: members are initialised in this order, and newExcel() needs the
    // registry that setting makes.
    ExcelSetting setting;
    com::ComPtr<com::IDispatch> excel;
    com::Variant area;
};

void ExcelValue2Get1M(benchmark::State& state) {
    MillionCells cells(state);
    if (!cells)
        return;
    bool ok = true;
    const com::Variant numbers = MillionCells::numbers(1);
    call(*cells.area.dispatch(), 1388, com::DISPATCH_PROPERTYPUT, {numbers}, ok);
    const com::DispParams none;
    // Kept outside the loop so that the last answer can be compared after it, where checking a
    // million numbers is not timed. A write that failed above shows in that comparison too.
    com::Variant result;
    for (auto _ : state) {
        // Drops the previous array, so each read starts from an empty value.
        result = com::Variant();
        if (cells.area.dispatch()->Invoke(1388, com::IID_NULL, 0, com::DISPATCH_PROPERTYGET, none, &result,
                                          nullptr, nullptr) != com::S_OK) {
            state.SkipWithError("Value2 failed");
            break;
        }
        benchmark::DoNotOptimize(result);
    }
    if (!(result == numbers))
        state.SkipWithError("Value2 did not read the numbers written");
    state.SetItemsProcessed(state.iterations() * MillionCells::rows * MillionCells::columns);
}
BENCHMARK(ExcelValue2Get1M)->UseRealTime()->Unit(benchmark::kMillisecond);

void ExcelValue2Put1M(benchmark::State& state) {
    MillionCells cells(state);
    if (!cells)
        return;
    // Built once and sent again in each iteration, so making the million numbers is not timed;
    // args[0] also serves as the expected value afterwards.
    com::DispParams put;
    put.args = {MillionCells::numbers(2)};
    put.namedIds = {com::DISPID_PROPERTYPUT};
    for (auto _ : state) {
        if (cells.area.dispatch()->Invoke(1388, com::IID_NULL, 0, com::DISPATCH_PROPERTYPUT, put, nullptr,
                                          nullptr, nullptr) != com::S_OK) {
            state.SkipWithError("Value2 failed");
            break;
        }
    }
    bool ok = true;
    // One read after the loop proves the writes without adding to their time.
    const com::Variant written = call(*cells.area.dispatch(), 1388, com::DISPATCH_PROPERTYGET, {}, ok);
    if (!ok || !(written == put.args[0]))
        state.SkipWithError("Value2 did not write the numbers");
    state.SetItemsProcessed(state.iterations() * MillionCells::rows * MillionCells::columns);
}
BENCHMARK(ExcelValue2Put1M)->UseRealTime()->Unit(benchmark::kMillisecond);

// From the creation of a new Excel to its first answered call; the Excel
// then ends by itself once its client lets go.
void ExcelColdActivation(benchmark::State& state) {
    // One setting serves all iterations, so registering the server is not part of the activation
    // time.
    ExcelSetting setting(state);
    const com::DispParams none;
    for (auto _ : state) {
        auto excel = newExcel();
        com::Variant visible;
        if (!excel || excel->Invoke(lib::application.idOf("Visible"), com::IID_NULL, 0,
                                    com::DISPATCH_PROPERTYGET, none, &visible, nullptr, nullptr) != com::S_OK)
            state.SkipWithError("quenlow-excel did not start");
        state.PauseTiming();
        // Released by hand while the clock is stopped; left to the end of the scope, the release
        // would come after ResumeTiming and be counted.
        excel = nullptr;
        state.ResumeTiming();
    }
}
BENCHMARK(ExcelColdActivation)->UseRealTime()->Unit(benchmark::kMillisecond);

} // namespace
