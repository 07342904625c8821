#pragma once

#include "platform/com/dispatch.h"
#include "platform/com/frame.h"
#include "platform/com/member_table.h"
#include "platform/com/unique_fd.h"

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace com::remote {

class Connection;

struct TraceArgument {
    const Variant* value = nullptr;
    bool byRef = false;
};

// One call across a process, as the trace tells it.
struct TraceRecord {
    bool server = false;
    wire::ObjectId object = 0;
    Guid interfaceId;
    const char* call = "";
    std::optional<DispId> dispid;
    std::u16string name;                  // empty when neither side knows it
    std::uint16_t kind = 0;               // DISPATCH_* flags; 0 for calls that are not member calls
    std::vector<TraceArgument> arguments; // in the order the caller wrote them
    std::vector<std::u16string> named;
    HRESULT status = S_OK;
    std::int64_t microseconds = 0;
};

// Appends one JSON object a line to the file QUENLOW_COM_TRACE names, for
// every call this process makes or serves across a process.
class Tracer {
public:
    // The tracer of the file QUENLOW_COM_TRACE names now; null when it
    // names none or the file cannot be opened.
    static std::shared_ptr<Tracer> fromEnvironment();

    explicit Tracer(UniqueFd file) : file_(std::move(file)) {}
    void write(const TraceRecord& record, const Connection& connection);

private:
    UniqueFd file_;
};

// The arguments of `params` in the order the caller wrote them: positional
// ones first to last, then the named ones as they were named.
std::vector<TraceArgument> callerOrder(const DispParams& params);
std::vector<TraceArgument> callerOrder(const std::vector<Variant>& args, const std::vector<bool>& byRef);

// A member's name and its named arguments' names from the object library,
// when the interface is known there.
std::u16string libraryMemberName(const Guid& iid, DispId member);
std::vector<std::u16string> libraryParameterNames(const Guid& iid, DispId member,
                                                  const std::vector<DispId>& namedIds);
// The same from a member table at hand (null: none known).
std::u16string tableMemberName(const InterfaceInfo* info, DispId member);
std::vector<std::u16string> tableParameterNames(const InterfaceInfo* info, DispId member,
                                                const std::vector<DispId>& namedIds);

// Measures one call for the trace.
class Stopwatch {
public:
    Stopwatch() : start_(std::chrono::steady_clock::now()) {}
    std::int64_t microseconds() const {
        return std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() -
                                                                     start_)
            .count();
    }

private:
    std::chrono::steady_clock::time_point start_;
};

} // namespace com::remote
