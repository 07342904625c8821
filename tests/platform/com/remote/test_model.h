#pragma once

#include "platform/com/class_factory.h"
#include "platform/com/connection_point.h"
#include "platform/com/dispatch_object.h"

#include <atomic>
#include <functional>

// The object model of the test server: an object that holds a value and
// hands out child objects, counts the live objects of its process, fires
// an event, fails as asked, keeps a caller waiting as asked, and ends its
// process as asked.
namespace quenlow::testserver {

inline constexpr com::Guid TEST_CLSID = com::guid("{4B1F7C2E-9A3D-4E65-B8C1-2D7F0A9E6B31}");
inline constexpr com::Guid TEST_OBJECT_IID = com::guid("{4B1F7C2E-9A3D-4E65-B8C1-2D7F0A9E6B32}");
inline constexpr com::Guid TEST_EVENTS_IID = com::guid("{4B1F7C2E-9A3D-4E65-B8C1-2D7F0A9E6B33}");
inline constexpr char16_t TEST_PROGID[] = u"Quenlow.TestServer";

namespace member {
inline constexpr com::DispId Value = 1;
inline constexpr com::DispId Echo = 2;
inline constexpr com::DispId Child = 3;
inline constexpr com::DispId LiveObjects = 4;
inline constexpr com::DispId Fail = 5;
inline constexpr com::DispId Fire = 6;
inline constexpr com::DispId Exit = 7;
inline constexpr com::DispId Crash = 8;
inline constexpr com::DispId Name = 9;
inline constexpr com::DispId Matrix = 10;
inline constexpr com::DispId Replace = 11;
inline constexpr com::DispId Same = 12;
inline constexpr com::DispId Register = 13;
inline constexpr com::DispId Revoke = 14;
inline constexpr com::DispId Pid = 15;
inline constexpr com::DispId CallBack = 16;
inline constexpr com::DispId Disconnect = 17;
inline constexpr com::DispId Hold = 18;
inline constexpr com::DispId Held = 19;
inline constexpr com::DispId Numbers = 20;
inline constexpr com::DispId Sleep = 21;
inline constexpr com::DispId Notified = 1; // of the event interface
} // namespace member

extern const com::InterfaceInfo testObjectInterface;
extern const com::InterfaceInfo testEventsInterface;

// Objects of the model alive in this process.
std::int32_t liveObjects();
// Running-object registrations the model made in this process.
std::int32_t activeRegistrations();

// What the process does when a client calls Exit (after the reply has gone).
void onExitRequested(std::function<void(int)> handler);

class TestObject final : public com::DispatchObject<TestObject, com::IConnectionPointContainer> {
public:
    TestObject();
    ~TestObject() override;
    static std::span<const Binding> bindings();

    com::HRESULT FindConnectionPoint(const com::Guid& iid, com::IConnectionPoint** point) override;

private:
    com::Variant value(com::Arguments&);
    void setValue(com::Arguments&);
    com::Variant echo(com::Arguments&);
    com::Variant child(com::Arguments&);
    com::Variant live(com::Arguments&);
    com::Variant fail(com::Arguments&);
    com::Variant fire(com::Arguments&);
    com::Variant exit(com::Arguments&);
    com::Variant crash(com::Arguments&);
    com::Variant name(com::Arguments&);
    com::Variant matrix(com::Arguments&);
    com::Variant numbers(com::Arguments&);
    com::Variant replace(com::Arguments&);
    com::Variant same(com::Arguments&);
    com::Variant registerRunning(com::Arguments&);
    com::Variant revoke(com::Arguments&);
    com::Variant pid(com::Arguments&);
    com::Variant callBack(com::Arguments&);
    com::Variant disconnect(com::Arguments&);
    com::Variant hold(com::Arguments&);
    com::Variant held(com::Arguments&);
    com::Variant sleep(com::Arguments&);

    com::Variant value_;
    com::Variant held_;
    com::ComPtr<com::EventSource> events_;
};

// The factory of the server's class.
com::ComPtr<com::IClassFactory> makeTestFactory();

// An event sink for the client side: records what the server notified, and
// answers its default member (a get of the value it holds) for CallBack.
class TestSink final : public com::DispatchObject<TestSink> {
public:
    explicit TestSink(com::Variant answer = {});
    static std::span<const Binding> bindings();
    const std::vector<com::Variant>& notifications() const { return notifications_; }

private:
    com::Variant notified(com::Arguments&);
    com::Variant answer(com::Arguments&);
    std::vector<com::Variant> notifications_;
    com::Variant answer_;
};

} // namespace quenlow::testserver
