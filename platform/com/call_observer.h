#pragma once

#include "platform/com/dispatch.h"
#include "platform/com/frame.h"

#include <chrono>
#include <cstdint>
#include <optional>
#include <span>
#include <string>

namespace com::remote {

class MemberNames;

// Which side opened the connection: a client connected to a server, or a
// server accepted (or was started for) a client.
enum class Role { Client, Server };

// Which end of one call this process is: the one that made it, or the one
// that served it. A client of a connection serves the calls its event
// sinks get.
enum class Side { Client, Server };

// What every observed call tells: whose object it went to, through which
// interface, how it ended and how long it took.
struct ObservedCall {
    Side side = Side::Client;
    wire::ObjectId object = 0;
    Guid interfaceId;
    HRESULT status = S_OK;
    std::int64_t microseconds = 0;
};

// A lookup of a member name and its named arguments' names.
struct LookupCall : ObservedCall {
    std::span<const std::u16string> names; // the member's first
    std::span<const DispId> ids;           // DISPID_UNKNOWN where none was found
};

// A call of a member by id.
struct InvokeCall : ObservedCall {
    DispId member = DISPID_UNKNOWN;
    std::uint16_t flags = 0;
    // As the caller passed them, or as the server got them: last first,
    // by-reference ones pointing at their values as they are after the call.
    const DispParams* params = nullptr;
    // Where served: the object called, which may know its own members.
    IDispatch* target = nullptr;
};

// The connection a call went over, as an observer sees it.
class ObservedConnection {
public:
    virtual Role role() const = 0;
    // The peer's process id; 0 when it is not known.
    virtual int peerPid() const = 0;
    virtual const MemberNames& memberNames() const = 0;
    // The wire id of an object as this connection knows it.
    virtual std::optional<wire::ObjectId> wireIdOf(IUnknown* object) const = 0;

protected:
    ~ObservedConnection() = default;
};

// Told of every call across a connection, on the side that makes it and on
// the side that serves it, once the call is done.
class CallObserver {
public:
    virtual ~CallObserver() = default;
    virtual void lookedUp(const ObservedConnection& connection, const LookupCall& call) = 0;
    virtual void invoked(const ObservedConnection& connection, const InvokeCall& call) = 0;
    virtual void queried(const ObservedConnection& connection, const ObservedCall& call) = 0;
    // A proxy's last release; a release never has a status of its own.
    virtual void released(const ObservedConnection& connection, const ObservedCall& call) = 0;
    // An event subscription made or ended, under the event interface.
    virtual void advised(const ObservedConnection& connection, const ObservedCall& call) = 0;
    virtual void unadvised(const ObservedConnection& connection, const ObservedCall& call) = 0;
};

// Measures one call for an observer; reads no clock when there is none.
class Stopwatch {
public:
    explicit Stopwatch(bool running) {
        if (running)
            start_ = std::chrono::steady_clock::now();
    }
    std::int64_t microseconds() const {
        if (!start_)
            return 0;
        return std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() -
                                                                     *start_)
            .count();
    }

private:
    std::optional<std::chrono::steady_clock::time_point> start_;
};

} // namespace com::remote
