#pragma once

#include "platform/com/call_observer.h"
#include "platform/com/endpoint.h"
#include "platform/com/export_table.h"
#include "platform/com/frame.h"
#include "platform/com/member_names.h"
#include "platform/com/unique_fd.h"

#include <cstdint>
#include <cstdlib>
#include <functional>
#include <memory>
#include <thread>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

namespace com::remote {

class Endpoint;
class ProxyManager;

// What a server answers to a client's first request: the class object of
// a class identifier, or its running object.
using BootstrapHandler = std::function<HRESULT(const Guid& clsid, ComPtr<IUnknown>& root)>;

// One socket to one peer process. Either side may call the other on it:
// requests are served as they arrive, also while a call of this side waits
// for its answer. Every frame is checked; one that is malformed closes the
// connection and nothing else.
class Connection final : public Watch,
                         public wire::ObjectMarshaler,
                         public ObservedConnection,
                         public std::enable_shared_from_this<Connection> {
public:
    // `socket` is connected and non-blocking; the peer's credentials have
    // been checked.
    static std::shared_ptr<Connection> open(Endpoint& endpoint, UniqueFd socket, Role role,
                                            BootstrapHandler bootstrap = {});
    ~Connection();
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    Role role() const override { return role_; }
    bool isOpen() const { return socket_.operator bool(); }
    // What calls fail with once the connection is closed:
    // RPC_S_SERVER_UNAVAILABLE when the peer went away,
    // RPC_E_DISCONNECTED when this side cut it off.
    HRESULT lostStatus() const { return lostStatus_; }
    int peerPid() const override { return peerPid_; }
    void setPeerPid(int pid) { peerPid_ = pid; }
    bool onOwnerThread() const { return std::this_thread::get_id() == thread_; }

    // Sends `request` and waits, serving whatever comes meanwhile, for its
    // reply of kind `replyKind`; gives up when `giveUp` holds (the
    // connection is then closed and RPC_E_TIMEOUT returned). A call without
    // `giveUp` may be ended by the apartment's message pump: it fails with
    // the pump's status, and its reply is dropped when it comes.
    HRESULT call(wire::Message request, wire::Kind replyKind, wire::Message& reply,
                 const std::function<bool()>& giveUp = {});
    // Sends a frame that has no reply; never waits and never fails.
    void post(const wire::Message& message);
    // Sends the releases of this client's proxies that wait for its next
    // frame (see holdRelease); the endpoint calls it before its thread waits.
    void sendHeldReleases();
    bool holdsReleases() const { return !heldReleases_.empty(); }

    // Closes the socket and drops every reference the peer held.
    void close(HRESULT status);

    void onReady(std::uint32_t events) override;
    // Blocks until the socket has something to read, or room for output
    // that waits.
    void waitUntilReady() const;
    // The endpoint's key for the socket's watch.
    std::uint64_t watchKey() const { return watchKey_; }
    // Serves frames already read; true when there was one.
    bool serveBuffered();
    // Reads what has come, without being told that something has, and
    // serves the whole frames held; whether anything came.
    bool serveIfReadable();
    // Told by the endpoint once a frame has taken longer than its deadline
    // to arrive: closes the connection unless what has come meanwhile ends it.
    void frameOverdue();

    // Exports and imports.
    wire::ObjectRef exportObject(IUnknown* object) override;
    void abandonExport(const wire::ObjectRef& ref) override;
    Variant importObject(const wire::ObjectRef& ref, VarType kind) override;
    ExportTable& exports() { return exports_; }
    std::optional<wire::ObjectId> wireIdOf(IUnknown* object) const override;

    // Called by a proxy's last release.
    void proxyReleased(wire::ObjectId id, std::uint32_t remoteReferences);
    // Called by the stub once an exported object's last peer reference is gone.
    void exportReleased();

    // Whether an observer hears of this connection's calls (the call trace;
    // read from the environment when the connection opens). The proxies and
    // the stub tell each call they make or serve in one place, and the
    // connection learns the member names of lookups and typed calls on the
    // way.
    bool observed() const { return observer_ != nullptr; }
    void observeLookup(const LookupCall& call);
    void observeInvoke(const InvokeCall& call);
    void observeQuery(const ObservedCall& call);
    void observeRelease(const ObservedCall& call);
    void observeAdvise(const ObservedCall& call);
    void observeUnadvise(const ObservedCall& call);
    const MemberNames& memberNames() const override { return memberNames_; }

    const BootstrapHandler& bootstrapHandler() const { return bootstrap_; }

    // Sends a reply or a request with a known call id; for the stub.
    HRESULT send(const wire::Message& message, std::uint32_t callId);

private:
    Connection(Endpoint& endpoint, UniqueFd socket, Role role, BootstrapHandler bootstrap);

    struct PendingCall {
        wire::Kind replyKind;
        bool done = false;
        wire::Message reply;
    };

    PendingCall* pendingCall(std::uint32_t callId) const;
    void forgetPending(std::uint32_t callId);
    // Whether anything came or waits to be served, or the connection ended.
    bool readAvailable(bool& ended);
    bool reserveInput(std::size_t bytes);
    bool resizeInput(std::size_t capacity);
    void dropInput();
    void trackFrame();
    bool serveOneFrame();
    void handle(std::uint32_t callId, wire::Message&& message);
    HRESULT transmit(wire::Bytes& frame);
    void holdRelease(const wire::Release& release);
    void flush();
    void updateInterest();
    void closeWhenIdle();
    void learnInterface(const ObservedCall& call);

    Endpoint& endpoint_;
    UniqueFd socket_;
    Role role_;
    BootstrapHandler bootstrap_;
    std::thread::id thread_;
    std::uint64_t watchKey_ = 0;
    HRESULT lostStatus_ = S_OK;
    int peerPid_ = 0;
    std::shared_ptr<CallObserver> observer_;
    MemberNames memberNames_;

    struct FreeInput {
        void operator()(std::uint8_t* bytes) const { std::free(bytes); }
    };
    // Grown with realloc: a large buffer is moved by remapping its pages,
    // not by copying them.
    std::unique_ptr<std::uint8_t, FreeInput> input_;
    std::size_t inputCapacity_ = 0;
    std::size_t inputBegin_ = 0;
    std::size_t inputEnd_ = 0;
    // What the endpoint counts of this connection's input.
    std::size_t inputCounted_ = 0;
    // The size of the frame at inputBegin_, header included, once its
    // header has come and while the rest has not.
    std::size_t partialFrame_ = 0;
    // Frames served so far, and whether the one arriving has a deadline
    // (started when framesServed_ was timedFrame_).
    std::uint64_t framesServed_ = 0;
    std::uint64_t timedFrame_ = 0;
    bool frameTimed_ = false;
    wire::Bytes output_;
    std::size_t outputBegin_ = 0;
    // The room of the last frame sent whole, which the next one is written
    // into.
    wire::Bytes spareFrame_;
    // Release frames not sent yet: they go ahead of the next frame.
    wire::Bytes heldReleases_;
    bool wantsWritable_ = false;

    std::uint32_t nextCallId_ = 1;
    // This side's calls waiting for their replies, the innermost last: few,
    // since only calls made while serving another one nest.
    std::vector<std::pair<std::uint32_t, PendingCall*>> pending_;
    std::unordered_set<std::uint32_t> abandoned_;
    ExportTable exports_;
    std::unordered_map<wire::ObjectId, ProxyManager*> proxies_;
    bool hadProxy_ = false;

    friend class ProxyManager;
};

} // namespace com::remote
