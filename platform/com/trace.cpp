/*
 * Writes each observed call as one line of JSON to the file an environment variable names.
 * Connections share one Tracer per process, made by fromEnvironment while one of them holds it.
 * Each event method fills a Line, format turns it into text with the help of the append functions,
 * and write puts it in the file. A Line borrows the call and its arguments, so it is formatted
 * before the method returns.
 */
#include "platform/com/trace.h"

#include "platform/com/member_names.h"
#include "platform/com/text.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <mutex>
#include <sys/stat.h>
#include <unistd.h>

namespace com::remote {

namespace {

// Appends a JSON string. The text is cut into whole code points before utf8 sees it, since a
// surrogate passed alone would become U+FFFD.
void appendString(std::string& out, std::u16string_view text) {
    out += '"';
    for (std::size_t i = 0; i < text.size(); ++i) {
        char16_t unit = text[i];
        bool high = unit >= 0xD800 && unit <= 0xDBFF;
        bool pairs = high && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF;
        if (pairs) {
            out += utf8(text.substr(i, 2));
            ++i;
        } else if (unit >= 0xD800 && unit <= 0xDFFF) {
            // A lone surrogate is written as an escape, so the trace shows the exact unit; six
            // characters and the closing zero fit the buffer.
            char escape[8];
            std::snprintf(escape, sizeof escape, "\\u%04x", static_cast<unsigned>(unit));
            out += escape;
        } else if (unit == u'"') {
            out += "\\\"";
        } else if (unit == u'\\') {
            out += "\\\\";
        } else if (unit == u'\n') {
            out += "\\n";
        } else if (unit == u'\r') {
            out += "\\r";
        } else if (unit == u'\t') {
            out += "\\t";
        } else if (unit < 0x20) {
            char escape[8];
            std::snprintf(escape, sizeof escape, "\\u%04x", static_cast<unsigned>(unit));
            out += escape;
        } else {
            out += utf8(text.substr(i, 1));
        }
    }
    out += '"';
}

// JSON has no form for NaN or the infinities, so they are written as strings; a reader must expect
// either a number or one of those three strings.
void appendNumber(std::string& out, double number) {
    if (std::isnan(number)) {
        out += "\"NaN\"";
    } else if (std::isinf(number)) {
        out += number > 0 ? "\"Infinity\"" : "\"-Infinity\"";
    } else {
        char text[32];
        // Seventeen significant digits are enough to read the same double back; 0.1 appears as
        // 0.10000000000000001.
        std::snprintf(text, sizeof text, "%.17g", number);
        out += text;
    }
}

void appendHex(std::string& out, HRESULT status) {
    char text[16];
    // Eight digits of the unsigned value, so E_FAIL reads "80004005" and not a negative number.
    std::snprintf(text, sizeof text, "\"%08x\"", static_cast<unsigned>(status));
    out += text;
}

// Declared ahead because the two functions call each other: an array's elements are written with
// their types, and an element may need appendValue again.
void appendValue(std::string& out, const Variant& value, const ObservedConnection& connection);

void appendTyped(std::string& out, const Variant& value, bool byRef, const ObservedConnection& connection) {
    out += "{\"kind\":";
    appendString(out, utf16(typeName(value.type())));
    out += ",\"value\":";
    appendValue(out, value, connection);
    out += ",\"byref\":";
    out += byRef ? "true" : "false";
    out += '}';
}

void appendValue(std::string& out, const Variant& value, const ObservedConnection& connection) {
    switch (value.type()) {
    case VarType::Empty:
    case VarType::Null:
        out += "null";
        return;
    case VarType::I2:
        out += std::to_string(value.i2());
        return;
    case VarType::I4:
        out += std::to_string(value.i4());
        return;
    case VarType::R4:
        appendNumber(out, value.r4());
        return;
    case VarType::R8:
        appendNumber(out, value.r8());
        return;
    case VarType::Date:
        appendNumber(out, value.date());
        return;
    case VarType::Currency:
        // Currency is held as an integer in ten-thousandths: 125000 is written as 12.5.
        appendNumber(out, static_cast<double>(value.currency()) / 10000.0);
        return;
    case VarType::Bool:
        out += value.boolean() ? "true" : "false";
        return;
    case VarType::BStr:
        appendString(out, value.string());
        return;
    case VarType::Error:
        appendHex(out, value.error());
        return;
    case VarType::Dispatch:
    case VarType::Unknown: {
        // An object is told by its id on this connection and is never called for a description.
        // One with no id there, or a null reference, is written as null.
        auto id = value.unknown() ? connection.wireIdOf(value.unknown()) : std::nullopt;
        out += id ? "{\"object\":" + std::to_string(*id) + "}" : std::string("null");
        return;
    }
    default:
        break;
    }
    // Types without a case of their own arrive here; those that are no array give null, though
    // their kind is still named by appendTyped.
    if (!value.holdsArray()) {
        out += "null";
        return;
    }
    // Each dimension is written as its lower bound and its count, so three elements starting at 1
    // give [[1,3]]. The elements follow as one flat list whatever the number of dimensions, and
    // the bounds are what a reader needs to place them.
    const SafeArray& array = value.array();
    out += "{\"bounds\":[";
    for (std::size_t d = 0; d < array.dimensions(); ++d) {
        if (d)
            out += ',';
        out += "[" + std::to_string(array.bounds()[d].lowerBound) + "," +
               std::to_string(array.bounds()[d].count) + "]";
    }
    out += "],\"elements\":[";
    for (std::size_t i = 0; i < array.count(); ++i) {
        if (i)
            out += ',';
        appendTyped(out, array.valueAt(i), false, connection);
    }
    out += "]}";
}

// The flags can be combined, so the names are joined: a call that may be a method or a property
// read gives "method|get". Bits outside the table add nothing.
std::string kindText(std::uint16_t flags) {
    std::string text;
    const std::pair<std::uint16_t, const char*> names[] = {
        {DISPATCH_METHOD, "method"},
        {DISPATCH_PROPERTYGET, "get"},
        {DISPATCH_PROPERTYPUT, "put"},
        {DISPATCH_PROPERTYPUTREF, "putref"},
    };
    for (const auto& [flag, name] : names) {
        if (flags & flag) {
            if (!text.empty())
                text += '|';
            text += name;
        }
    }
    return text;
}

// One line of the trace: the fields every call has, then those of a member call.
struct Line {
    // A reference, like the pointer to the arguments below: a Line must not outlive the call it
    // was made from. Fields left at their defaults come out as null or as an empty list.
    const ObservedCall& call;
    const char* kind;
    std::optional<DispId> dispid = std::nullopt;
    std::u16string name = {};
    std::uint16_t flags = 0;
    const DispParams* params = nullptr;
    std::vector<std::u16string> named = {};
};

// Builds the whole line in memory, so that it can be handed to the file in one piece. Every key is
// written for every kind of call, with null or an empty list where it does not apply, so readers
// can count on the same keys throughout.
std::string format(const Line& record, const ObservedConnection& connection) {
    const ObservedCall& call = record.call;
    std::string line;
    line.reserve(256);
    line += "{\"pid\":" + std::to_string(::getpid());
    line += std::string(",\"side\":\"") + (call.side == Side::Server ? "server" : "client") + "\"";
    line += ",\"peer_pid\":";
    line += connection.peerPid() > 0 ? std::to_string(connection.peerPid()) : std::string("null");
    // The side belongs to the call and the role to the connection, so they are written separately;
    // the peer's role is the opposite of this end's.
    line +=
        std::string(",\"peer_role\":\"") + (connection.role() == Role::Client ? "server" : "client") + "\"";
    line += ",\"object\":" + std::to_string(call.object);
    line += ",\"interface\":\"" + formatGuid(call.interfaceId) + "\"";
    line += std::string(",\"call\":\"") + record.kind + "\"";
    line += ",\"dispid\":";
    line += record.dispid ? std::to_string(*record.dispid) : std::string("null");
    line += ",\"name\":";
    if (record.name.empty())
        line += "null";
    else
        appendString(line, record.name);
    line += ",\"kind\":";
    // Lookups, queries, releases and subscriptions carry no flags, which gives null here.
    if (record.flags == 0)
        line += "null";
    else
        line += "\"" + kindText(record.flags) + "\"";
    line += ",\"args\":[";
    if (record.params) {
        // In the order the caller wrote them: arguments are passed last first.
        const std::vector<Variant>& args = record.params->args;
        // Arguments stored as {3, 2, 1} are written 1, 2, 3. The index drops before the body runs,
        // so the first one written is the last in storage and is the one without a comma.
        for (std::size_t i = args.size(); i-- > 0;) {
            if (i + 1 < args.size())
                line += ',';
            const Variant& arg = args[i];
            // A by-reference argument shows the value it points at when the line is written; a
            // null pointer is shown as an empty value with byref true.
            const Variant* value = arg.isByRef() ? arg.reference() : &arg;
            appendTyped(line, value ? *value : Variant(), arg.isByRef(), connection);
        }
    }
    line += "],\"named\":[";
    for (std::size_t i = 0; i < record.named.size(); ++i) {
        if (i)
            line += ',';
        appendString(line, record.named[i]);
    }
    line += "],\"status\":";
    appendHex(line, call.status);
    line += ",\"us\":" + std::to_string(call.microseconds) + "}\n";
    return line;
}

// The trace receives every call's arguments, document text included: it
// is written only to a regular file of this user, never through a link,
// and one it makes is for this user alone: a file another user made in a
// shared folder would be read by that user. A pipe named there is refused
// without waiting for a reader.
UniqueFd openTraceFile(const char* path, std::string& refusal) {
    // The mode counts for a file made here; one that exists keeps its permissions and is judged by
    // the checks below.
    UniqueFd file(::open(path, O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK, 0600));
    if (!file) {
        refusal = errno == ELOOP ? std::string("it is a symbolic link") : std::strerror(errno);
        return {};
    }
    struct stat status {};
    // The open descriptor is examined and not the path, so the checks apply to the very file that
    // will be written even if the path changes meanwhile.
    if (::fstat(file.get(), &status) != 0) {
        refusal = std::strerror(errno);
        return {};
    }
    if (!S_ISREG(status.st_mode)) {
        refusal = "it is not a regular file";
        return {};
    }
    if (status.st_uid != ::geteuid()) {
        refusal = "the file belongs to user " + std::to_string(status.st_uid);
        return {};
    }
    return file;
}

} // namespace

// Gives the process's tracer, or null when the variable is unset or empty or its file was refused.
// The statics are shared by all callers and are touched under the mutex. Holding the tracer weakly
// lets the file close when its last user goes; a later call opens it again and appends.
std::shared_ptr<Tracer> Tracer::fromEnvironment() {
    static std::mutex mutex;
    static std::string openedPath;
    static std::weak_ptr<Tracer> opened;
    static std::string refusedPath;
    const char* path = std::getenv("QUENLOW_COM_TRACE");
    if (!path || !*path)
        return nullptr;
    std::lock_guard lock(mutex);
    // The path is compared too, as the variable may have changed since the tracer was made; a
    // changed path gets a tracer of its own.
    if (auto tracer = opened.lock(); tracer && openedPath == path)
        return tracer;
    // A refused path is not tried again while it is the last one refused, even if the file has
    // since become usable.
    if (refusedPath == path)
        return nullptr;
    std::string refusal;
    UniqueFd file = openTraceFile(path, refusal);
    if (!file) {
        // Said once: every connection of the process would ask again.
        refusedPath = path;
        std::fprintf(stderr, "%s: not tracing to %s: %s\n", program_invocation_short_name, path,
                     refusal.c_str());
        return nullptr;
    }
    auto tracer = std::make_shared<Tracer>(std::move(file));
    opened = tracer;
    openedPath = path;
    return tracer;
}

// The first name is the member's and the others are its arguments', which is why they go to
// different fields. An id still at DISPID_UNKNOWN is left out, so a failed lookup shows a null
// dispid beside the name that was sought.
void Tracer::lookedUp(const ObservedConnection& connection, const LookupCall& call) {
    Line record{call, "lookup"};
    if (!call.ids.empty() && call.ids[0] != DISPID_UNKNOWN)
        record.dispid = call.ids[0];
    if (!call.names.empty())
        record.name = call.names[0];
    // Goes backwards and stops before index 0: {Open, A, B} gives B, A. With no names at all the
    // first test, 0 > 1, already fails.
    for (std::size_t i = call.names.size(); i-- > 1;)
        record.named.push_back(call.names[i]);
    write(format(record, connection));
}

void Tracer::invoked(const ObservedConnection& connection, const InvokeCall& call) {
    const MemberNames& names = connection.memberNames();
    Line record{call, "invoke", call.member};
    // The call carries just a number, so the names come from what the connection knows about this
    // object and interface. An empty name is written as null, and the dispid still identifies the
    // member.
    record.name = names.memberName(call.side, call.object, call.interfaceId, call.member);
    record.flags = call.flags;
    record.params = call.params;
    if (call.params)
        record.named =
            names.argumentNames(call.side, call.object, call.interfaceId, call.member, call.params->namedIds);
    write(format(record, connection));
}

void Tracer::queried(const ObservedConnection& connection, const ObservedCall& call) {
    write(format({call, "query"}, connection));
}

void Tracer::released(const ObservedConnection& connection, const ObservedCall& call) {
    write(format({call, "release"}, connection));
}

void Tracer::advised(const ObservedConnection& connection, const ObservedCall& call) {
    write(format({call, "advise"}, connection));
}

void Tracer::unadvised(const ObservedConnection& connection, const ObservedCall& call) {
    write(format({call, "unadvise"}, connection));
}

void Tracer::write(const std::string& line) {
    // One write per line: lines of several processes appending to the same
    // file do not interleave.
    const char* at = line.data();
    std::size_t left = line.size();
    while (left > 0) {
        ssize_t written = ::write(file_.get(), at, left);
        // A failed write gives up the rest of the line without a word, so a full disk costs trace
        // lines but does not disturb the call being traced. A short write goes round the loop
        // again with what is left.
        if (written <= 0)
            return;
        at += written;
        left -= static_cast<std::size_t>(written);
    }
}

} // namespace com::remote
