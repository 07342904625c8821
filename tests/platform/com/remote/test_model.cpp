/*
 * Implements the object that a test server process exposes over COM, together with the event sink
 * used on the client's side. A call arrives by dispatch id; the static tables map that id to a
 * name and to a method, which reads its Arguments and returns a Variant or throws. Process-wide
 * state sits in two atomic counters and one exit handler, which the server's main program uses to
 * decide when to stop. The handler has to be installed before calls are served.
 */
#include "tests/platform/com/remote/test_model.h"

#include "platform/com/local_server.h"
#include "platform/com/running_object_table.h"
#include "platform/com/text.h"

#include <chrono>
#include <csignal>
#include <thread>
#include <unistd.h>

namespace quenlow::testserver {

namespace {

using com::Arguments;
using com::Variant;

// Describes to callers what bindings() implements, matched by id, so a new member needs an entry
// in both tables. The comma-separated parameter names follow argument positions: for Fail, Status
// is index 0 and Description index 1, which is how a named argument finds its place.
constexpr com::MemberInfo objectMembers[] = {
    {"Value", member::Value, com::Get | com::Put},
    {"Echo", member::Echo, com::Method, "Value"},
    {"Child", member::Child, com::Method | com::Get},
    {"LiveObjects", member::LiveObjects, com::Get},
    {"Fail", member::Fail, com::Method, "Status,Description"},
    {"Fire", member::Fire, com::Method, "Argument"},
    {"Exit", member::Exit, com::Method, "Code"},
    {"Crash", member::Crash, com::Method},
    {"Name", member::Name, com::Get},
    {"Matrix", member::Matrix, com::Method, "Rows,Columns"},
    {"Numbers", member::Numbers, com::Method, "Rows,Columns"},
    {"Replace", member::Replace, com::Method, "Target,With"},
    {"Same", member::Same, com::Method, "Left,Right"},
    {"Register", member::Register, com::Method},
    {"Revoke", member::Revoke, com::Method, "Cookie"},
    {"Pid", member::Pid, com::Get},
    {"CallBack", member::CallBack, com::Method, "Target"},
    {"Disconnect", member::Disconnect, com::Method},
    {"Hold", member::Hold, com::Method, "Object"},
    {"Held", member::Held, com::Get},
    {"Sleep", member::Sleep, com::Method, "Milliseconds"},
};

// Ids here belong to a separate interface, so Notified may share the number 1 with the object's
// Value. The Value entry is the default member that CallBack reads.
constexpr com::MemberInfo eventMembers[] = {
    {"Value", com::DISPID_VALUE, com::Get},
    {"Notified", member::Notified, com::Method, "Value"},
};

std::atomic<std::int32_t> liveCount{0};
// Counts registrations made through Register only; an object that the main program registers
// itself is not included.
std::atomic<std::int32_t> registrations{0};
std::function<void(int)> exitHandler;

} // namespace

const com::InterfaceInfo testObjectInterface{"TestServer", "TestObject", TEST_OBJECT_IID, objectMembers};
const com::InterfaceInfo testEventsInterface{"TestServer", "TestEvents", TEST_EVENTS_IID, eventMembers};

std::int32_t liveObjects() {
    return liveCount.load();
}
std::int32_t activeRegistrations() {
    return registrations.load();
}
void onExitRequested(std::function<void(int)> handler) {
    exitHandler = std::move(handler);
}

TestObject::TestObject()
    : DispatchObject(testObjectInterface), events_(com::makeObject<com::EventSource>(TEST_EVENTS_IID)) {
    // Children are counted too, since they are built by this same constructor.
    ++liveCount;
}

TestObject::~TestObject() {
    --liveCount;
}

// The table is static because the returned span only points at it. Value alone has a second
// handler, for puts; order is irrelevant, as entries carry their ids.
std::span<const TestObject::Binding> TestObject::bindings() {
    static const Binding table[] = {
        {member::Value, &TestObject::value, &TestObject::setValue},
        {member::Echo, &TestObject::echo},
        {member::Child, &TestObject::child},
        {member::LiveObjects, &TestObject::live},
        {member::Fail, &TestObject::fail},
        {member::Fire, &TestObject::fire},
        {member::Exit, &TestObject::exit},
        {member::Crash, &TestObject::crash},
        {member::Name, &TestObject::name},
        {member::Matrix, &TestObject::matrix},
        {member::Numbers, &TestObject::numbers},
        {member::Replace, &TestObject::replace},
        {member::Same, &TestObject::same},
        {member::Register, &TestObject::registerRunning},
        {member::Revoke, &TestObject::revoke},
        {member::Pid, &TestObject::pid},
        {member::CallBack, &TestObject::callBack},
        {member::Disconnect, &TestObject::disconnect},
        {member::Hold, &TestObject::hold},
        {member::Held, &TestObject::held},
        {member::Sleep, &TestObject::sleep},
    };
    return table;
}

com::HRESULT TestObject::FindConnectionPoint(const com::Guid& iid, com::IConnectionPoint** point) {
    if (!point)
        return com::E_POINTER;
    *point = nullptr;
    // The out pointer is already null here, so a caller asking for another interface never sees a
    // stale value. On success the caller owns the reference added below and must release it.
    if (iid != TEST_EVENTS_IID)
        return com::hresult(0x80040200); // CONNECT_E_NOCONNECTION
    *point = events_.get();
    (*point)->AddRef();
    return com::S_OK;
}

Variant TestObject::value(Arguments&) {
    return value_;
}
void TestObject::setValue(Arguments& arguments) {
    value_ = arguments.putValue();
}
// A missing argument comes back as an empty Variant rather than an error.
Variant TestObject::echo(Arguments& arguments) {
    return arguments.find(0) ? *arguments.find(0) : Variant();
}
Variant TestObject::child(Arguments&) {
    return Variant(com::ComPtr<com::IDispatch>(com::makeObject<TestObject>()));
}
Variant TestObject::live(Arguments&) {
    return Variant(quenlow::testserver::liveObjects());
}

// Reports failure by throwing, so the status and description reach the caller as exception
// details. With 0x800A0001 as Status, the caller's Invoke returns DISP_E_EXCEPTION and not that
// number.
Variant TestObject::fail(Arguments& arguments) {
    throw com::DispatchError(arguments.integer(0), com::utf8(arguments.text(1)));
}

Variant TestObject::fire(Arguments& arguments) {
    events_->fire(member::Notified, {arguments.find(0) ? *arguments.find(0) : Variant()});
    return Variant();
}

// Does nothing when no handler is installed. The server's handler stores the code and stops the
// server, so the process ends by returning from its run loop.
Variant TestObject::exit(Arguments& arguments) {
    if (exitHandler)
        exitHandler(arguments.integer(0, 0));
    return Variant();
}

// SIGKILL cannot be caught, so no destructor runs and no reply is written; the caller sees the
// connection break.
Variant TestObject::crash(Arguments&) {
    ::raise(SIGKILL);
    return Variant();
}

Variant TestObject::name(Arguments&) {
    return Variant(u"Quenlow");
}

namespace {
// Rows x columns, from 1, each element its offset plus a half.
std::vector<com::ArrayBound> matrixBounds(Arguments& arguments) {
    std::int32_t rows = arguments.integer(0);
    std::int32_t columns = arguments.integer(1);
    // Checked before the casts below, which would turn -1 into 4294967295. Zero is allowed and
    // gives an array without elements.
    if (rows < 0 || columns < 0)
        arguments.fail(com::E_INVALIDARG, "needs counts of 0 or more");
    return {{1, static_cast<std::uint32_t>(rows)}, {1, static_cast<std::uint32_t>(columns)}};
}
} // namespace

// An array of values holding doubles.
Variant TestObject::matrix(Arguments& arguments) {
    std::vector<com::ArrayBound> bounds = matrixBounds(arguments);
    // Widened before multiplying, so the product is not computed in 32 bits. For 2 rows and 3
    // columns the count is 6 and the elements run from 0.5 to 5.5.
    std::size_t count = std::size_t{bounds[0].count} * bounds[1].count;
    std::vector<Variant> elements;
    elements.reserve(count);
    for (std::size_t i = 0; i < count; ++i)
        elements.push_back(Variant(static_cast<double>(i) + 0.5));
    return Variant(com::SafeArray(std::move(bounds), std::move(elements)));
}

// The same numbers as an array of doubles.
Variant TestObject::numbers(Arguments& arguments) {
    std::vector<com::ArrayBound> bounds = matrixBounds(arguments);
    std::vector<double> numbers(std::size_t{bounds[0].count} * bounds[1].count);
    for (std::size_t i = 0; i < numbers.size(); ++i)
        numbers[i] = static_cast<double>(i) + 0.5;
    return Variant(com::SafeArray::ofDoubles(std::move(bounds), std::move(numbers)));
}

// Writes through the caller's own variable, so Target must be passed by reference. Without With,
// the variable becomes empty.
Variant TestObject::replace(Arguments& arguments) {
    Variant* target = arguments.reference(0);
    if (!target)
        arguments.fail(com::DISP_E_TYPEMISMATCH, "needs Target by reference");
    *target = arguments.find(1) ? *arguments.find(1) : Variant();
    return Variant();
}

// COM guarantees a stable pointer only for IUnknown, so both arguments are queried for it before
// comparing. The reference taken is dropped on return, which leaves the pointer fit for comparison
// and not for calls. Two missing or null objects do not count as the same.
Variant TestObject::same(Arguments& arguments) {
    auto identity = [&](std::size_t index) -> com::IUnknown* {
        const Variant* given = arguments.find(index);
        if (!given || !given->unknown())
            return nullptr;
        com::ComPtr<com::IUnknown> unknown;
        given->unknown()->QueryInterface(com::IUnknown::iid, unknown.putVoid());
        return unknown.get();
    };
    com::IUnknown* left = identity(0);
    return Variant(left != nullptr && left == identity(1));
}

Variant TestObject::registerRunning(Arguments& arguments) {
    std::uint32_t cookie = 0;
    com::HRESULT hr = com::RegisterActiveObject(static_cast<com::IDispatch*>(this), TEST_CLSID, &cookie);
    if (com::failed(hr))
        arguments.fail(hr, "could not register the running object");
    // Reached only after success, so the count matches what is registered. While it is above zero,
    // the server keeps running after its last client has gone.
    ++registrations;
    return Variant(static_cast<std::int32_t>(cookie));
}

// The cookie travels as a signed integer and is cast back here, which restores the same 32 bits. A
// refused cookie leaves the count unchanged.
Variant TestObject::revoke(Arguments& arguments) {
    com::HRESULT hr = com::RevokeActiveObject(static_cast<std::uint32_t>(arguments.integer(0)));
    if (com::failed(hr))
        arguments.fail(hr, "could not revoke the running object");
    --registrations;
    return Variant();
}

Variant TestObject::pid(Arguments&) {
    return Variant(static_cast<std::int32_t>(::getpid()));
}

// Answers only after the time asked for, serving nothing meanwhile.
Variant TestObject::sleep(Arguments& arguments) {
    std::this_thread::sleep_for(std::chrono::milliseconds(arguments.integer(0)));
    return Variant();
}

// Makes a call on the caller's object while the caller still waits for this one, so the caller
// must be able to serve calls meanwhile. A failed status is passed on to it.
Variant TestObject::callBack(Arguments& arguments) {
    com::ComPtr<com::IDispatch> target = arguments.object(0);
    Variant result;
    com::ExcepInfo exception;
    com::HRESULT hr = target->Invoke(com::DISPID_VALUE, com::IID_NULL, 0, com::DISPATCH_PROPERTYGET,
                                     com::DispParams{}, &result, &exception, nullptr);
    if (com::failed(hr))
        arguments.fail(hr, "could not call the client back");
    return result;
}

// Cuts remote clients off from this object, even though they have not released it.
Variant TestObject::disconnect(Arguments&) {
    com::CoDisconnectObject(static_cast<com::IDispatch*>(this));
    return Variant();
}

// Keeps the given value, and with it any object inside, until the next Hold or the end of this
// object. Calling it without an argument lets go.
Variant TestObject::hold(Arguments& arguments) {
    held_ = arguments.find(0) ? *arguments.find(0) : Variant();
    return Variant();
}

Variant TestObject::held(Arguments&) {
    return held_;
}

// Each activation runs the lambda and gets a fresh object, so clients share no value or held
// object.
com::ComPtr<com::IClassFactory> makeTestFactory() {
    return com::makeClassFactory([] {
        auto made = com::makeObject<TestObject>();
        return com::ComPtr<com::IUnknown>(static_cast<com::IDispatch*>(made.get()));
    });
}

TestSink::TestSink(Variant answer) : DispatchObject(testEventsInterface), answer_(std::move(answer)) {}

std::span<const TestSink::Binding> TestSink::bindings() {
    static const Binding table[] = {
        {com::DISPID_VALUE, &TestSink::answer},
        {member::Notified, &TestSink::notified},
    };
    return table;
}

// An event without an argument still adds an empty entry, so the list's length equals the number
// of events received.
Variant TestSink::notified(Arguments& arguments) {
    notifications_.push_back(arguments.find(0) ? *arguments.find(0) : Variant());
    return Variant();
}

Variant TestSink::answer(Arguments&) {
    return answer_;
}

} // namespace quenlow::testserver
