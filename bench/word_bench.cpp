// quenlow-word through the wire, measured beside RawSocketRoundTrip: a scan
// of seven-character windows over documents of two sizes and inside one long
// paragraph, opening a long RTF file and counting its pages, an edit while a
// client holds many ranges, starting Word by activation, and the server's
// memory after a million ranges.
#ifdef QUENLOW_WORD

#include "bench/raw_peer.h"
#include "platform/com/activation.h"
#include "platform/com/dispatch.h"
#include "platform/com/registry.h"
#include "platform/com/unique_fd.h"
#include "platform/typelib/word_library.h"
#include "tests/support/processes.h"

#include <algorithm>
#include <benchmark/benchmark.h>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <numeric>
#include <optional>
#include <poll.h>
#include <sstream>
#include <string>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

namespace word = typelib::word;

// A folder of the benchmarks' own, with the registry where quenlow-word is
// registered and a runtime folder; removed when the benchmarks end.
struct BenchmarkFolder {
    BenchmarkFolder() {
        char pattern[] = "/tmp/quenlow-word-bench-XXXXXX";
        path = ::mkdtemp(pattern);
        std::filesystem::create_directory(path / "runtime");
        std::filesystem::permissions(path / "runtime", std::filesystem::perms::owner_all);
        // Made within a WordSetting, which puts the earlier registry back.
        ::setenv("QUENLOW_COM_REGISTRY", (path / "registry").c_str(), 1);
        com::registerLocalServer(u"Word.Application.10", word::applicationClass, QUENLOW_WORD);
    }
    ~BenchmarkFolder() {
        std::error_code ignored;
        std::filesystem::remove_all(path, ignored);
    }
    BenchmarkFolder(const BenchmarkFolder&) = delete;
    BenchmarkFolder& operator=(const BenchmarkFolder&) = delete;

    std::filesystem::path path;
};

// A registry and runtime folder of the benchmarks' own, with quenlow-word
// registered, in force while one benchmark runs; the folders of whatever
// ran before are restored after it.
class WordSetting {
public:
    WordSetting() : runtime_(saved("XDG_RUNTIME_DIR")), registry_(saved("QUENLOW_COM_REGISTRY")) {
        ::setenv("XDG_RUNTIME_DIR", (folder() / "runtime").c_str(), 1);
        ::setenv("QUENLOW_COM_REGISTRY", (folder() / "registry").c_str(), 1);
    }
    ~WordSetting() {
        restore("XDG_RUNTIME_DIR", runtime_);
        restore("QUENLOW_COM_REGISTRY", registry_);
    }
    WordSetting(const WordSetting&) = delete;
    WordSetting& operator=(const WordSetting&) = delete;

    static const std::filesystem::path& folder() {
        static const BenchmarkFolder made;
        return made.path;
    }

private:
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

    std::optional<std::string> runtime_;
    std::optional<std::string> registry_;
};

// The quenlow-word processes this process started and has not reaped.
std::vector<int> startedWords() {
    return testsupport::childProcesses(::getpid(), "quenlow-word");
}

// Waits for a Word this process started to end, and reaps it.
void awaitEnd(int pid) {
    com::UniqueFd handle(static_cast<int>(::syscall(SYS_pidfd_open, pid, 0)));
    if (handle) {
        pollfd entry{handle.get(), POLLIN, 0};
        if (::poll(&entry, 1, 10000) <= 0)
            ::kill(pid, SIGKILL);
    }
    ::waitpid(pid, nullptr, 0);
}

using testsupport::residentBytes;

com::HRESULT invoke(com::IDispatch* object, com::DispId member, std::uint16_t flags,
                    std::vector<com::Variant> last, com::Variant* result) {
    com::DispParams params;
    params.args = std::move(last);
    if (flags & com::DISPATCH_PROPERTYPUT)
        params.namedIds.push_back(com::DISPID_PROPERTYPUT);
    return object->Invoke(member, com::IID_NULL, 0, flags, params, result, nullptr, nullptr);
}

com::ComPtr<com::IDispatch> objectOf(const com::Variant& value) {
    return value.isObject() ? com::ComPtr<com::IDispatch>(value.dispatch()) : nullptr;
}

// One Word started by activation for one benchmark, told to quit at the end.
class WordSession {
public:
    explicit WordSession(benchmark::State& state) {
        if (com::failed(com::CoCreateInstance(word::applicationClass, nullptr, com::CLSCTX_LOCAL_SERVER,
                                              com::IDispatch::iid, application_.putVoid()))) {
            state.SkipWithError("quenlow-word did not start");
            return;
        }
        const std::vector<int> started = startedWords();
        pid_ = started.empty() ? 0 : started.back();
    }
    ~WordSession() {
        if (application_) {
            com::Variant ignored;
            invoke(application_.get(), word::application.idOf("Quit"), com::DISPATCH_METHOD,
                   {com::Variant(0)}, &ignored);
            application_ = nullptr;
        }
        if (pid_)
            awaitEnd(pid_);
    }
    WordSession(const WordSession&) = delete;
    WordSession& operator=(const WordSession&) = delete;

    explicit operator bool() const { return application_.operator bool(); }
    int pid() const { return pid_; }
    com::ComPtr<com::IDispatch> application() const { return application_; }

    com::ComPtr<com::IDispatch> get(com::IDispatch* object, std::string_view member,
                                    const com::InterfaceInfo& of) const {
        com::Variant result;
        invoke(object, of.idOf(member), com::DISPATCH_METHOD | com::DISPATCH_PROPERTYGET, {}, &result);
        return objectOf(result);
    }
    com::ComPtr<com::IDispatch> documents() const {
        return get(application_.get(), "Documents", word::application);
    }
    // A new document holding `text`.
    com::ComPtr<com::IDispatch> newDocument(const std::u16string& text) const {
        com::Variant added;
        invoke(documents().get(), word::documents.idOf("Add"), com::DISPATCH_METHOD, {}, &added);
        com::ComPtr<com::IDispatch> document = objectOf(added);
        com::Variant whole;
        invoke(document.get(), word::document.idOf("Range"), com::DISPATCH_METHOD, {}, &whole);
        com::Variant ignored;
        invoke(objectOf(whole).get(), word::range.idOf("Text"), com::DISPATCH_PROPERTYPUT,
               {com::Variant(std::u16string(text))}, &ignored);
        return document;
    }

private:
    WordSetting setting_;
    com::ComPtr<com::IDispatch> application_;
    int pid_ = 0;
};

// Prose in paragraphs of about 600 characters, `length` characters in all.
std::u16string prose(std::size_t length) {
    static const std::u16string sentence =
        u"The quick brown fox jumps over the lazy dog, and a Picture of it hangs on the wall. ";
    std::u16string text;
    while (text.size() < length) {
        text += sentence;
        if (text.size() % 600 < sentence.size())
            text += u'\r';
    }
    text.resize(length);
    return text;
}

// A window of the scan is Range(i, i + 7) with its bounds by reference,
// then the range's Text; an iteration is one window, or beside raw round
// trips a run of them, each timed against two round trips. The windows
// visit the whole document: each starts a fixed stride after the one
// before, the stride being about 0.618 of the document and prime to its
// length, so that every window is read once before any is read again.
void scanWindows(benchmark::State& state, const std::u16string& content, bool besideRaw = false) {
    WordSession session(state);
    if (!session)
        return;
    const com::ComPtr<com::IDispatch> document = session.newDocument(content);
    const com::DispId rangeId = word::document.idOf("Range");
    const com::DispId textId = word::range.idOf("Text");
    const auto windows = static_cast<std::int32_t>(content.size() - 7);
    auto stride = static_cast<std::int32_t>(windows * 0.6180339887);
    while (std::gcd(stride, windows) != 1)
        ++stride;
    std::int32_t i = 0;
    std::int32_t lowest = windows;
    std::int32_t highest = 0;
    // The range is released within the window, as a client's scan does.
    const auto window = [&] {
        lowest = std::min(lowest, i);
        highest = std::max(highest, i);
        const std::int32_t at = i;
        i = static_cast<std::int32_t>((std::int64_t{i} + stride) % windows);
        com::Variant start(at);
        com::Variant end(at + 7);
        com::Variant range;
        com::Variant text;
        return com::succeeded(invoke(document.get(), rangeId, com::DISPATCH_METHOD,
                                     {com::Variant::byRef(&end), com::Variant::byRef(&start)}, &range)) &&
               com::succeeded(invoke(objectOf(range).get(), textId, com::DISPATCH_PROPERTYGET, {}, &text)) &&
               text.string().size() == 7;
    };
    std::optional<bench::BesideRaw> timing;
    if (besideRaw)
        timing.emplace(state, 2);
    for (auto _ : state) {
        if (!(timing ? timing->measure(window) : window())) {
            state.SkipWithError("a window failed");
            break;
        }
    }
    state.counters["characters"] = static_cast<double>(content.size());
    state.counters["first_window"] = lowest;
    state.counters["last_window"] = highest;
}

void WordScan10k(benchmark::State& state) {
    scanWindows(state, prose(10000));
}
BENCHMARK(WordScan10k)->UseRealTime()->Unit(benchmark::kMicrosecond);

void WordScan100k(benchmark::State& state) {
    scanWindows(state, prose(100000));
}
BENCHMARK(WordScan100k)->UseRealTime()->Unit(benchmark::kMicrosecond);

void WordScan100kBesideRaw(benchmark::State& state) {
    scanWindows(state, prose(100000), true);
}
BENCHMARK(WordScan100kBesideRaw)->UseRealTime()->Unit(benchmark::kMicrosecond);

// The same scan inside one paragraph of a million characters: a window
// there should cost what it costs in a short paragraph.
void WordScanOneLongParagraph(benchmark::State& state) {
    std::u16string content = prose(1000000);
    std::replace(content.begin(), content.end(), u'\r', u' ');
    scanWindows(state, content);
}
BENCHMARK(WordScanOneLongParagraph)->UseRealTime()->Unit(benchmark::kMicrosecond);

const char* const rtfHeader =
    "{\\rtf1\\ansi\\ansicpg1252\\deff0{\\fonttbl{\\f0 Times New Roman;}}\\f0\\fs24\n";

// An RTF file of `paragraphs` paragraphs of about 600 characters, every
// tenth in bold; seven of them fill a page at Word's default page setup.
std::filesystem::path writeLongDocument(const char* name, int paragraphs) {
    std::filesystem::path file = WordSetting::folder() / name;
    std::ofstream out(file, std::ios::binary);
    out << rtfHeader;
    const std::u16string paragraph = prose(600);
    std::string ascii(paragraph.begin(), paragraph.end());
    ascii.erase(std::remove(ascii.begin(), ascii.end(), '\r'), ascii.end());
    for (int i = 0; i < paragraphs; ++i)
        out << (i % 10 == 0 ? "{\\b " : "{") << ascii << "}\\par\n";
    out << "}";
    return file;
}

// An RTF file of at least 100 pages at Word's default page setup.
const std::filesystem::path& hundredPages() {
    static const std::filesystem::path path = writeLongDocument("hundred-pages.doc", 700);
    return path;
}

// An RTF file of at least 1,000 pages.
const std::filesystem::path& thousandPages() {
    static const std::filesystem::path path = writeLongDocument("thousand-pages.doc", 7000);
    return path;
}

// ComputeStatistics(wdStatisticPages) of `document`, or -1.
int pagesOf(com::IDispatch* document) {
    com::Variant counted;
    if (com::failed(invoke(document, word::document.idOf("ComputeStatistics"), com::DISPATCH_METHOD,
                           {com::Variant(word::constants::wdStatisticPages)}, &counted)) ||
        counted.type() != com::VarType::I4)
        return -1;
    return counted.i4();
}

void closeDocument(com::IDispatch* document) {
    com::Variant ignored;
    invoke(document, word::document.idOf("Close"), com::DISPATCH_METHOD, {com::Variant(0)}, &ignored);
}

// Opens `file` in each iteration and closes it untimed. With `leastPages`
// each timing also counts the pages, which lays the whole document out, and
// the count must reach it; without, the pages are counted once, untimed.
void openRepeatedly(benchmark::State& state, const std::filesystem::path& path, int leastPages = 0) {
    const bool layoutTimed = leastPages > 0;
    WordSession session(state);
    if (!session)
        return;
    const std::u16string file = path.u16string();
    const com::ComPtr<com::IDispatch> documents = session.documents();
    int pages = 0;
    for (auto _ : state) {
        com::Variant opened;
        if (com::failed(invoke(documents.get(), word::documents.idOf("Open"), com::DISPATCH_METHOD,
                               {com::Variant(file)}, &opened)) ||
            (layoutTimed && (pages = pagesOf(objectOf(opened).get())) < leastPages)) {
            state.SkipWithError("the file did not open, or has fewer pages than it should");
            break;
        }
        state.PauseTiming();
        const com::ComPtr<com::IDispatch> document = objectOf(opened);
        if (!pages)
            pages = pagesOf(document.get());
        closeDocument(document.get());
        state.ResumeTiming();
    }
    state.counters["pages"] = pages;
    state.counters["kilobytes"] = static_cast<double>(std::filesystem::file_size(path)) / 1e3;
}

void WordOpen100Pages(benchmark::State& state) {
    openRepeatedly(state, hundredPages());
}
BENCHMARK(WordOpen100Pages)->UseRealTime()->Unit(benchmark::kMillisecond);

// Open a file of 1,000 pages and count its pages: the layout of the whole
// document. Closing it is not counted.
void WordLayout1000Pages(benchmark::State& state) {
    openRepeatedly(state, thousandPages(), 1000);
}
BENCHMARK(WordLayout1000Pages)->UseRealTime()->Unit(benchmark::kMillisecond);

// One InsertAfter on a range while the client holds state.range(0) other
// ranges of the same document, spread over it; the server's resident memory
// per held range is reported beside it.
void RangeEditWithLiveRanges(benchmark::State& state) {
    WordSession session(state);
    if (!session)
        return;
    const auto held = static_cast<int>(state.range(0));
    const com::ComPtr<com::IDispatch> document = session.newDocument(prose(10000));
    const com::DispId rangeId = word::document.idOf("Range");
    auto rangeOf = [&](int start, int end) {
        com::Variant range;
        invoke(document.get(), rangeId, com::DISPATCH_METHOD, {com::Variant(end), com::Variant(start)},
               &range);
        return objectOf(range);
    };
    const com::ComPtr<com::IDispatch> edited = rangeOf(100, 110);
    const long before = residentBytes(session.pid());
    std::vector<com::ComPtr<com::IDispatch>> ranges;
    ranges.reserve(static_cast<std::size_t>(held));
    for (int i = 0; i < held; ++i) {
        const int start = static_cast<int>((std::int64_t{i} * 7919) % 9990);
        ranges.push_back(rangeOf(start, start + 10));
        if (!ranges.back()) {
            state.SkipWithError("a range failed");
            return;
        }
    }
    const long after = residentBytes(session.pid());
    const com::DispId insertAfter = word::range.idOf("InsertAfter");
    for (auto _ : state) {
        com::Variant ignored;
        if (com::failed(
                invoke(edited.get(), insertAfter, com::DISPATCH_METHOD, {com::Variant(u"x")}, &ignored))) {
            state.SkipWithError("InsertAfter failed");
            break;
        }
    }
    state.counters["ranges"] = held;
    if (held > 0)
        state.counters["server_bytes_per_range"] = static_cast<double>(after - before) / held;
}
BENCHMARK(RangeEditWithLiveRanges)
    ->Arg(0)
    ->Arg(1000)
    ->Arg(100000)
    ->UseRealTime()
    ->Unit(benchmark::kMicrosecond);

// From CoCreateInstance to the answer of the first call.
void WordColdActivation(benchmark::State& state) {
    WordSetting setting;
    for (auto _ : state) {
        com::ComPtr<com::IDispatch> application;
        com::Variant visible;
        if (com::failed(com::CoCreateInstance(word::applicationClass, nullptr, com::CLSCTX_LOCAL_SERVER,
                                              com::IDispatch::iid, application.putVoid())) ||
            com::failed(invoke(application.get(), word::application.idOf("Visible"),
                               com::DISPATCH_PROPERTYGET, {}, &visible))) {
            state.SkipWithError("quenlow-word did not answer");
            break;
        }
        state.PauseTiming();
        // An invisible Word ends once its last client has gone.
        const std::vector<int> started = startedWords();
        application = nullptr;
        for (int pid : started)
            awaitEnd(pid);
        state.ResumeTiming();
    }
}
BENCHMARK(WordColdActivation)->UseRealTime()->Unit(benchmark::kMillisecond);

// A million ranges made and released through the wire; the server's
// resident memory afterwards against where it stood after the first
// thousands.
void WordRangeChurn(benchmark::State& state) {
    WordSession session(state);
    if (!session)
        return;
    const com::ComPtr<com::IDispatch> document = session.newDocument(prose(10000));
    const com::DispId rangeId = word::document.idOf("Range");
    const com::DispId startId = word::range.idOf("Start");
    auto churn = [&](int count) {
        for (int i = 0; i < count; ++i) {
            com::Variant range;
            com::Variant start;
            if (com::failed(invoke(document.get(), rangeId, com::DISPATCH_METHOD,
                                   {com::Variant(i % 9000 + 7), com::Variant(i % 9000)}, &range)))
                return false;
            benchmark::DoNotOptimize(range);
        }
        // A last answered call: every release sent before it has been served.
        com::Variant whole;
        com::Variant start;
        return com::succeeded(invoke(document.get(), rangeId, com::DISPATCH_METHOD, {}, &whole)) &&
               com::succeeded(invoke(objectOf(whole).get(), startId, com::DISPATCH_PROPERTYGET, {}, &start));
    };
    constexpr int ranges = 1000000;
    double growth = 0;
    double startMiB = 0;
    for (auto _ : state) {
        state.PauseTiming();
        const bool warmed = churn(10000);
        const long before = residentBytes(session.pid());
        state.ResumeTiming();
        if (!warmed || !churn(ranges)) {
            state.SkipWithError("a range failed");
            break;
        }
        state.PauseTiming();
        const long after = residentBytes(session.pid());
        growth = static_cast<double>(after - before) / (1024.0 * 1024.0);
        startMiB = static_cast<double>(before) / (1024.0 * 1024.0);
        state.ResumeTiming();
    }
    state.counters["server_rss_start_MiB"] = startMiB;
    state.counters["server_rss_growth_MiB"] = growth;
    state.SetItemsProcessed(state.iterations() * ranges);
    if (growth > 5.0)
        state.SkipWithError("the server grew by more than 5 MiB");
}
BENCHMARK(WordRangeChurn)->UseRealTime()->Unit(benchmark::kMillisecond)->Iterations(1);

// The large documents: one paragraph of 2 MiB, 60,000 bookmarks, 15 MB built
// through automation and 1,000 pages, each in a visible Word, where the
// window lays the document out. A document counts as open once the call
// after Open has its answer: the window is up and the layout done.

// Makes the session's Word visible; false, the benchmark skipped, when it
// did not become so.
bool showWord(benchmark::State& state, const WordSession& session) {
    com::Variant ignored;
    if (com::succeeded(invoke(session.application().get(), word::application.idOf("Visible"),
                              com::DISPATCH_PROPERTYPUT, {com::Variant(true)}, &ignored)))
        return true;
    state.SkipWithError("Word did not become visible");
    return false;
}

std::string asciiProse(std::size_t length) {
    const std::u16string text = prose(length);
    std::string ascii(text.begin(), text.end());
    std::replace(ascii.begin(), ascii.end(), '\r', ' ');
    return ascii;
}

// Opens `file` in a visible Word, checks the opened document with `check`
// (timed: it is what makes the document's state known), and closes it
// untimed.
template <typename Check>
void openVisible(benchmark::State& state, const std::filesystem::path& file, Check check) {
    WordSession session(state);
    if (!session || !showWord(state, session))
        return;
    const std::u16string name = file.u16string();
    const com::ComPtr<com::IDispatch> documents = session.documents();
    for (auto _ : state) {
        com::Variant opened;
        if (com::failed(invoke(documents.get(), word::documents.idOf("Open"), com::DISPATCH_METHOD,
                               {com::Variant(name)}, &opened))) {
            state.SkipWithError("the file did not open");
            break;
        }
        const com::ComPtr<com::IDispatch> document = objectOf(opened);
        if (!check(state, session, document.get()))
            break;
        state.PauseTiming();
        closeDocument(document.get());
        state.ResumeTiming();
    }
    state.counters["kilobytes"] = static_cast<double>(std::filesystem::file_size(file)) / 1e3;
}

// One paragraph of 2 MiB of prose: no line break anywhere.
const std::filesystem::path& longParagraph() {
    static const std::filesystem::path path = [] {
        std::filesystem::path file = WordSetting::folder() / "long-paragraph.doc";
        std::ofstream out(file, std::ios::binary);
        out << rtfHeader << asciiProse(std::size_t{2} << 20) << "\\par\n}";
        return file;
    }();
    return path;
}

void WordOpenLongParagraph2MiB(benchmark::State& state) {
    int pages = 0;
    openVisible(state, longParagraph(),
                [&](benchmark::State& running, const WordSession&, com::IDispatch* document) {
                    pages = pagesOf(document);
                    if (pages < 100) {
                        running.SkipWithError("the paragraph has fewer pages than it fills");
                        return false;
                    }
                    return true;
                });
    state.counters["pages"] = pages;
}
BENCHMARK(WordOpenLongParagraph2MiB)->UseRealTime()->Unit(benchmark::kMillisecond);

constexpr int manyBookmarks = 60000;

// A word marked by each of 60,000 bookmarks, the marks in the order of the
// text.
const std::filesystem::path& bookmarkedWords() {
    static const std::filesystem::path path = [] {
        std::filesystem::path file = WordSetting::folder() / "bookmarks.doc";
        std::ofstream out(file, std::ios::binary);
        out << rtfHeader;
        for (int i = 0; i < manyBookmarks; ++i) {
            out << "{\\*\\bkmkstart mark" << i << "}word" << i << "{\\*\\bkmkend mark" << i << "} ";
            if (i % 50 == 49)
                out << "\\par\n";
        }
        out << "\\par\n}";
        return file;
    }();
    return path;
}

void WordOpen60kBookmarks(benchmark::State& state) {
    openVisible(
        state, bookmarkedWords(),
        [](benchmark::State& running, const WordSession& session, com::IDispatch* document) {
            const com::ComPtr<com::IDispatch> bookmarks = session.get(document, "Bookmarks", word::document);
            com::Variant count;
            com::Variant last;
            if (!bookmarks ||
                com::failed(invoke(bookmarks.get(), word::bookmarks.idOf("Count"), com::DISPATCH_PROPERTYGET,
                                   {}, &count)) ||
                count.type() != com::VarType::I4 || count.i4() != manyBookmarks ||
                com::failed(invoke(bookmarks.get(), word::bookmarks.idOf("Exists"), com::DISPATCH_METHOD,
                                   {com::Variant(std::u16string(u"mark59999"))}, &last)) ||
                !last.boolean()) {
                running.SkipWithError("the bookmarks were not all there");
                return false;
            }
            return true;
        });
    state.counters["bookmarks"] = manyBookmarks;
}
BENCHMARK(WordOpen60kBookmarks)->UseRealTime()->Unit(benchmark::kMillisecond);

// 150 InsertAfter of 100 kB of prose on a new document's content in a
// visible Word, then its page count: 15 MB laid out.
void WordBuild15MB(benchmark::State& state) {
    WordSession session(state);
    if (!session || !showWord(state, session))
        return;
    const com::ComPtr<com::IDispatch> documents = session.documents();
    const com::Variant piece(prose(100000));
    constexpr int pieces = 150;
    int pages = 0;
    for (auto _ : state) {
        com::Variant added;
        invoke(documents.get(), word::documents.idOf("Add"), com::DISPATCH_METHOD, {}, &added);
        const com::ComPtr<com::IDispatch> document = objectOf(added);
        const com::ComPtr<com::IDispatch> content = session.get(document.get(), "Content", word::document);
        if (!content) {
            state.SkipWithError("no new document");
            break;
        }
        bool inserted = true;
        for (int i = 0; i < pieces && inserted; ++i) {
            com::Variant ignored;
            inserted = com::succeeded(invoke(content.get(), word::range.idOf("InsertAfter"),
                                             com::DISPATCH_METHOD, {piece}, &ignored));
        }
        pages = pagesOf(document.get());
        if (!inserted || pages < 1000) {
            state.SkipWithError("the document was not built");
            break;
        }
        state.PauseTiming();
        closeDocument(document.get());
        state.ResumeTiming();
    }
    state.counters["pages"] = pages;
    state.counters["megabytes"] = pieces * 0.1;
}
BENCHMARK(WordBuild15MB)->UseRealTime()->Unit(benchmark::kMillisecond);

} // namespace

#endif
