#include "platform/com/connection.h"

#include "platform/com/endpoint.h"
#include "platform/com/interface_library.h"
#include "platform/com/proxy.h"
#include "platform/com/stub.h"
#include "platform/com/trace.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <poll.h>
#include <sys/epoll.h>
#include <sys/socket.h>
#include <sys/uio.h>
#include <utility>

namespace com::remote {

namespace {
constexpr std::size_t READ_CHUNK = 64 * 1024;
// An empty input buffer larger than this is let go once its frames are
// served: a large frame does not keep its room after it, while answers of
// the usual sizes (Value2 of 100,000 cells is some 900 KB) reuse theirs.
constexpr std::size_t KEPT_INPUT = std::size_t{1} << 20;
// Unless the frame just served needed that room and it is no larger than
// this: large frames that follow one another (a million cells put, or read,
// at a time) reuse it rather than have the kernel make it afresh for each,
// and the first smaller frame lets it go.
constexpr std::size_t REUSED_INPUT = std::size_t{16} << 20;
// The room of a frame sent whole is kept for the next one up to this size.
constexpr std::size_t KEPT_FRAME = 64 * 1024;
// A client's releases wait for its next frame, up to this many bytes of them.
constexpr std::size_t HELD_RELEASES = 4096;
// Output a peer leaves unread beyond this closes its connection: a server
// never waits on a client, and never keeps unbounded memory for one either.
constexpr std::size_t MAX_QUEUED_OUTPUT = std::size_t{256} << 20;
} // namespace

std::shared_ptr<Connection> Connection::open(Endpoint& endpoint, UniqueFd socket, Role role,
                                             BootstrapHandler bootstrap) {
    std::shared_ptr<Connection> connection(
        new Connection(endpoint, std::move(socket), role, std::move(bootstrap)));
    connection->watchKey_ = endpoint.watch(connection->socket_.get(), EPOLLIN, connection.get());
    endpoint.addConnection(connection);
    return connection;
}

Connection::Connection(Endpoint& endpoint, UniqueFd socket, Role role, BootstrapHandler bootstrap)
    : endpoint_(endpoint), socket_(std::move(socket)), role_(role), bootstrap_(std::move(bootstrap)),
      thread_(std::this_thread::get_id()), observer_(Tracer::fromEnvironment()) {}

Connection::~Connection() {
    if (socket_)
        endpoint_.unwatch(watchKey_, socket_.get());
}

HRESULT Connection::call(wire::Message request, wire::Kind replyKind, wire::Message& reply,
                         const std::function<bool()>& giveUp) {
    if (!isOpen())
        return lostStatus_;
    if (!onOwnerThread())
        return RPC_E_WRONG_THREAD;
    auto self = shared_from_this();
    std::uint32_t id = nextCallId_++;
    if (nextCallId_ == 0)
        nextCallId_ = 1;
    PendingCall pending{replyKind};
    pending_.emplace_back(id, &pending);
    HRESULT hr = send(request, id);
    if (failed(hr)) {
        forgetPending(id);
        return hr;
    }
    WaitingCall waiting;
    waiting.serverPid = peerPid_;
    waiting.cancellable = !giveUp;
    // What the wait asks after each turn, held in one place so that the
    // check it is given fits in place, without an allocation of its own.
    struct Waited {
        Connection& connection;
        const PendingCall& pending;
        const std::function<bool()>& giveUp;
        bool gaveUp = false;
    } waited{*this, pending, giveUp};
    HRESULT ended = endpoint_.waitUntil(
        [&waited] {
            if (waited.pending.done || !waited.connection.isOpen())
                return true;
            waited.gaveUp = waited.giveUp && waited.giveUp();
            return waited.gaveUp;
        },
        this, &waiting);
    const bool gaveUp = waited.gaveUp;
    forgetPending(id);
    if (failed(ended)) {
        abandoned_.insert(id);
        return ended;
    }
    if (pending.done) {
        reply = std::move(pending.reply);
        return S_OK;
    }
    if (gaveUp) {
        close(RPC_E_TIMEOUT);
        return RPC_E_TIMEOUT;
    }
    return lostStatus_;
}

Connection::PendingCall* Connection::pendingCall(std::uint32_t callId) const {
    for (auto call = pending_.rbegin(); call != pending_.rend(); ++call)
        if (call->first == callId)
            return call->second;
    return nullptr;
}

void Connection::forgetPending(std::uint32_t callId) {
    auto found = std::find_if(pending_.rbegin(), pending_.rend(),
                              [callId](const auto& call) { return call.first == callId; });
    if (found != pending_.rend())
        pending_.erase(std::next(found).base());
}

void Connection::post(const wire::Message& message) {
    send(message, 0);
}

HRESULT Connection::send(const wire::Message& message, std::uint32_t callId) {
    if (!isOpen())
        return lostStatus_;
    // Taken rather than borrowed: encoding may send on this connection too
    // (another peer's call, served meanwhile, answered here).
    wire::Bytes frame = std::move(spareFrame_);
    try {
        wire::encodeFrameInto(frame, message, callId, *this);
    } catch (const wire::FrameError& error) {
        return error.status();
    }
    if (!isOpen()) // encoding may have called other peers, and this one may have gone meanwhile
        return lostStatus_;
    HRESULT hr = transmit(frame);
    if (frame.capacity() > 0 && frame.capacity() <= KEPT_FRAME)
        spareFrame_ = std::move(frame);
    return hr;
}

void Connection::sendHeldReleases() {
    if (!isOpen() || heldReleases_.empty())
        return;
    wire::Bytes none;
    transmit(none);
}

// The releases held back, then `frame`: in one system call when the socket
// takes them all, and what it does not take waits in the output (`frame`
// itself moved there where it can be).
HRESULT Connection::transmit(wire::Bytes& frame) {
    const std::size_t held = heldReleases_.size();
    const std::size_t total = held + frame.size();
    std::size_t sent = 0;
    if (outputBegin_ == output_.size()) {
        while (sent < total) {
            iovec parts[2];
            int count = 0;
            if (sent < held)
                parts[count++] = {heldReleases_.data() + sent, held - sent};
            if (std::size_t into = sent > held ? sent - held : 0; into < frame.size())
                parts[count++] = {frame.data() + into, frame.size() - into};
            ssize_t written;
            if (count == 1) {
                written =
                    ::send(socket_.get(), parts[0].iov_base, parts[0].iov_len, MSG_NOSIGNAL | MSG_DONTWAIT);
            } else {
                msghdr message{};
                message.msg_iov = parts;
                message.msg_iovlen = 2;
                written = ::sendmsg(socket_.get(), &message, MSG_NOSIGNAL | MSG_DONTWAIT);
            }
            if (written > 0) {
                sent += static_cast<std::size_t>(written);
            } else if (written < 0 && errno == EINTR) {
                continue;
            } else if (written < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
                break;
            } else {
                close(RPC_S_SERVER_UNAVAILABLE);
                return lostStatus_;
            }
        }
        if (sent == total) {
            heldReleases_.clear();
            return S_OK;
        }
        if (sent >= held) {
            output_ = std::move(frame);
            outputBegin_ = sent - held;
        } else {
            output_.assign(heldReleases_.begin() + static_cast<std::ptrdiff_t>(sent), heldReleases_.end());
            output_.insert(output_.end(), frame.begin(), frame.end());
            outputBegin_ = 0;
        }
    } else {
        output_.insert(output_.end(), heldReleases_.begin(), heldReleases_.end());
        output_.insert(output_.end(), frame.begin(), frame.end());
    }
    heldReleases_.clear();
    if (output_.size() - outputBegin_ > MAX_QUEUED_OUTPUT) {
        close(RPC_E_DISCONNECTED);
        return lostStatus_;
    }
    updateInterest();
    return S_OK;
}

void Connection::flush() {
    while (isOpen() && outputBegin_ < output_.size()) {
        ssize_t count = ::send(socket_.get(), output_.data() + outputBegin_, output_.size() - outputBegin_,
                               MSG_NOSIGNAL | MSG_DONTWAIT);
        if (count > 0) {
            outputBegin_ += static_cast<std::size_t>(count);
        } else if (count < 0 && errno == EINTR) {
            continue;
        } else if (count < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            break;
        } else {
            close(RPC_S_SERVER_UNAVAILABLE);
            return;
        }
    }
    if (outputBegin_ == output_.size()) {
        output_.clear();
        outputBegin_ = 0;
    }
    updateInterest();
}

void Connection::updateInterest() {
    if (!isOpen())
        return;
    bool wants = outputBegin_ < output_.size();
    if (wants != wantsWritable_) {
        wantsWritable_ = wants;
        endpoint_.changeWatch(watchKey_, socket_.get(), EPOLLIN | (wants ? EPOLLOUT : 0u));
    }
}

// Room for `bytes` more after the input. The buffer grows as bytes come,
// by doubling but never past the frame being read, and only while the
// endpoint's connections together stay within its budget.
bool Connection::reserveInput(std::size_t bytes) {
    if (inputCapacity_ - inputEnd_ >= bytes)
        return true;
    std::size_t used = inputEnd_ - inputBegin_;
    if (inputBegin_ > 0) {
        std::memmove(input_.get(), input_.get() + inputBegin_, used);
        inputBegin_ = 0;
        inputEnd_ = used;
        if (inputCapacity_ - used >= bytes)
            return true;
    }
    std::size_t wanted = std::max(inputCapacity_ * 2, used + bytes);
    if (partialFrame_ > used)
        wanted = std::min(wanted, std::max(partialFrame_, used + bytes));
    // Near the budget, what the next bytes need may still fit where a doubling does not.
    return resizeInput(wanted) || (wanted > used + bytes && resizeInput(used + bytes));
}

// The ordinary read buffer is not counted: the budget bounds what frames
// larger than it hold.
bool Connection::resizeInput(std::size_t capacity) {
    std::size_t counted = capacity > READ_CHUNK ? capacity - READ_CHUNK : 0;
    std::size_t growth = counted > inputCounted_ ? counted - inputCounted_ : 0;
    if (growth && !endpoint_.holdInput(growth))
        return false;
    auto* resized = static_cast<std::uint8_t*>(std::realloc(input_.get(), capacity));
    if (!resized) {
        endpoint_.releaseInput(growth);
        return false;
    }
    (void)input_.release();
    input_.reset(resized);
    inputCapacity_ = capacity;
    if (counted < inputCounted_)
        endpoint_.releaseInput(inputCounted_ - counted);
    inputCounted_ = counted;
    return true;
}

void Connection::dropInput() {
    input_.reset();
    inputCapacity_ = inputBegin_ = inputEnd_ = partialFrame_ = 0;
    endpoint_.releaseInput(inputCounted_);
    inputCounted_ = 0;
}

bool Connection::readAvailable(bool& ended) {
    // A bounded amount per turn, so that one busy peer cannot starve the others.
    std::size_t budget = 16 * READ_CHUNK;
    bool came = false;
    while (isOpen() && budget > 0) {
        // Room for what comes next, and no more than the rest of a frame
        // begun; a whole one is served before more is read.
        std::size_t room = READ_CHUNK;
        if (std::size_t held = inputEnd_ - inputBegin_; partialFrame_ > 0) {
            if (held >= partialFrame_)
                return true;
            room = std::min(room, partialFrame_ - held);
        }
        if (!reserveInput(room)) {
            // The frame would take more than the endpoint holds for all
            // its peers: refused as a malformed one is.
            close(RPC_E_DISCONNECTED);
            return true;
        }
        std::size_t space = inputCapacity_ - inputEnd_;
        ssize_t count = ::recv(socket_.get(), input_.get() + inputEnd_, space, MSG_DONTWAIT);
        if (count > 0) {
            came = true;
            inputEnd_ += static_cast<std::size_t>(count);
            budget -= std::min(budget, static_cast<std::size_t>(count));
            if (static_cast<std::size_t>(count) < space)
                return true;
        } else if (count == 0) {
            ended = true;
            return true;
        } else if (errno == EINTR) {
            continue;
        } else if (errno == EAGAIN || errno == EWOULDBLOCK) {
            return came;
        } else {
            ended = true;
            return true;
        }
    }
    return came;
}

bool Connection::serveOneFrame() {
    std::size_t available = inputEnd_ - inputBegin_;
    if (!isOpen() || available < wire::HEADER_BYTES)
        return false;
    wire::FrameHeader header =
        wire::decodeHeader(std::span<const std::uint8_t>(input_.get() + inputBegin_, wire::HEADER_BYTES));
    std::size_t total = wire::HEADER_BYTES + header.bodyLength;
    if (available < total) {
        partialFrame_ = total;
        return false;
    }
    wire::Message message = wire::decodeBody(
        header,
        std::span<const std::uint8_t>(input_.get() + inputBegin_ + wire::HEADER_BYTES, header.bodyLength),
        *this);
    inputBegin_ += total;
    partialFrame_ = 0;
    ++framesServed_;
    if (inputBegin_ == inputEnd_) {
        inputBegin_ = inputEnd_ = 0;
        const bool reused = total > KEPT_INPUT && inputCapacity_ <= REUSED_INPUT;
        if (inputCapacity_ > KEPT_INPUT && !reused)
            dropInput();
    }
    handle(header.callId, std::move(message));
    return true;
}

// A frame has a deadline from its first byte: one that begins as another
// ends gets one of its own, one that ends lets go of its own.
void Connection::trackFrame() {
    if (!isOpen())
        return;
    if (inputEnd_ == inputBegin_) {
        if (std::exchange(frameTimed_, false))
            endpoint_.frameEnded(this);
        return;
    }
    if (frameTimed_ && timedFrame_ == framesServed_)
        return;
    frameTimed_ = true;
    timedFrame_ = framesServed_;
    endpoint_.frameBegun(this);
}

void Connection::frameOverdue() {
    auto self = shared_from_this();
    // The thread may have been busy while the rest came: what is there counts.
    onReady(EPOLLIN);
    if (isOpen() && frameTimed_ && timedFrame_ == framesServed_ && inputEnd_ > inputBegin_)
        close(RPC_E_DISCONNECTED);
}

bool Connection::serveBuffered() {
    auto self = shared_from_this();
    bool served = false;
    try {
        while (serveOneFrame())
            served = true;
    } catch (const wire::FrameError&) {
        close(RPC_E_DISCONNECTED);
        served = true;
    }
    trackFrame();
    return served;
}

void Connection::handle(std::uint32_t callId, wire::Message&& message) {
    wire::Kind kind = wire::kindOf(message);
    if (wire::isReply(kind)) {
        PendingCall* found = pendingCall(callId);
        // The late answer of a call that was given up goes unread; whatever
        // it holds is released.
        if (!found && abandoned_.erase(callId))
            return;
        if (!found || found->done)
            throw wire::FrameError("a reply to no call");
        if (found->replyKind != kind)
            throw wire::FrameError("a reply of the wrong kind");
        found->reply = std::move(message);
        found->done = true;
        return;
    }
    serveRequest(*this, callId, std::move(message));
}

void Connection::waitUntilReady() const {
    if (!isOpen())
        return;
    pollfd entry{socket_.get(), static_cast<short>(POLLIN | (wantsWritable_ ? POLLOUT : 0)), 0};
    while (::poll(&entry, 1, -1) < 0 && errno == EINTR) {
    }
}

void Connection::onReady(std::uint32_t events) {
    auto self = shared_from_this();
    if (events & EPOLLOUT)
        flush();
    if (events & (EPOLLIN | EPOLLHUP | EPOLLERR))
        serveIfReadable();
}

bool Connection::serveIfReadable() {
    auto self = shared_from_this();
    if (!isOpen())
        return false;
    bool ended = false;
    const bool came = readAvailable(ended);
    serveBuffered();
    if (ended && isOpen()) {
        // Whatever whole frames came before the end have been served.
        close(RPC_S_SERVER_UNAVAILABLE);
    }
    return came;
}

void Connection::close(HRESULT status) {
    if (!isOpen())
        return;
    auto self = shared_from_this();
    lostStatus_ = status;
    endpoint_.unwatch(watchKey_, socket_.get());
    socket_.reset();
    dropInput();
    if (std::exchange(frameTimed_, false))
        endpoint_.frameEnded(this);
    output_.clear();
    output_.shrink_to_fit();
    outputBegin_ = 0;
    heldReleases_.clear();
    std::vector<ComPtr<IUnknown>> released = exports_.takeAll();
    endpoint_.removeConnection(this);
    // Dropped last: releasing an object may run code that calls out again.
    released.clear();
}

void Connection::closeWhenIdle() {
    if (role_ == Role::Client && isOpen() && hadProxy_ && proxies_.empty() && exports_.empty() &&
        pending_.empty()) {
        // The peer hears of the last releases before the end.
        sendHeldReleases();
        close(RPC_E_DISCONNECTED);
    }
}

wire::ObjectRef Connection::exportObject(IUnknown* object) {
    if (ProxyManager* proxy = proxyOf(object)) {
        if (&proxy->connection() == this)
            return {wire::Owner::Receiver, proxy->id(), 0};
        return exports_.add(static_cast<IRemoteObject*>(proxy), proxy->shapes());
    }
    ComPtr<IUnknown> identity;
    if (failed(object->QueryInterface(IUnknown::iid, identity.putVoid())) || !identity)
        throw wire::FrameError("an object without an identity cannot be sent", E_NOINTERFACE);
    if (exports_.idOf(identity.get()))
        return exports_.add(identity.get(), 0);
    return exports_.add(identity.get(), standardShapes(identity.get()));
}

void Connection::abandonExport(const wire::ObjectRef& ref) {
    ComPtr<IUnknown> released;
    exports_.release(ref.id, 1, released);
}

Variant Connection::importObject(const wire::ObjectRef& ref, VarType kind) {
    bool asDispatch = kind == VarType::Dispatch;
    switch (ref.owner) {
    case wire::Owner::None:
        break;
    case wire::Owner::Receiver: {
        ExportEntry* entry = exports_.find(ref.id);
        if (!entry)
            throw wire::FrameError("a reference to object " + std::to_string(ref.id) +
                                   ", which was never sent");
        if (entry->disconnected())
            break;
        if (asDispatch)
            return Variant(entry->dispatchInterface());
        return Variant::fromUnknown(entry->identity);
    }
    case wire::Owner::Sender: {
        ProxyManager* manager;
        auto found = proxies_.find(ref.id);
        if (found != proxies_.end()) {
            manager = found->second;
            manager->addRemoteReference();
        } else {
            manager = new ProxyManager(shared_from_this(), ref.id, ref.shapes);
            proxies_.emplace(ref.id, manager);
            hadProxy_ = true;
        }
        if (asDispatch)
            return Variant(ComPtr<IDispatch>(
                static_cast<IDispatch*>(manager->facet(IDispatch::iid, wire::Shape::Dispatch))));
        return Variant::fromUnknown(ComPtr<IUnknown>(static_cast<IRemoteObject*>(manager)));
    }
    }
    return asDispatch ? Variant(ComPtr<IDispatch>()) : Variant::fromUnknown(nullptr);
}

std::optional<wire::ObjectId> Connection::wireIdOf(IUnknown* object) const {
    if (ProxyManager* proxy = proxyOf(object))
        if (&proxy->connection() == this)
            return proxy->id();
    ComPtr<IUnknown> identity;
    if (failed(object->QueryInterface(IUnknown::iid, identity.putVoid())))
        return std::nullopt;
    return exports_.idOf(identity.get());
}

void Connection::proxyReleased(wire::ObjectId id, std::uint32_t remoteReferences) {
    proxies_.erase(id);
    if (!isOpen())
        return;
    if (role_ == Role::Client)
        holdRelease(wire::Release{id, remoteReferences});
    else
        post(wire::Release{id, remoteReferences});
    observeRelease({Side::Client, id, IUnknown::iid});
    closeWhenIdle();
}

// A client's release waits for the next frame it sends, or for its thread's
// next wait, whichever comes first: the peer then reads both at once, and a
// client that lets go of each result before its next call (a scan) costs
// the peer no turn of its own for the release.
void Connection::holdRelease(const wire::Release& release) {
    try {
        wire::appendFrame(heldReleases_, release, 0, *this);
    } catch (const wire::FrameError&) {
        return; // a release holds no value that could fail to travel
    }
    if (heldReleases_.size() >= HELD_RELEASES)
        sendHeldReleases();
}

void Connection::exportReleased() {
    closeWhenIdle();
}

// A typed call names the interface its object answers: its members name
// the object's calls made through plain IDispatch too.
void Connection::learnInterface(const ObservedCall& call) {
    if (call.side != Side::Client || call.interfaceId == IDispatch::iid || failed(call.status))
        return;
    if (const InterfaceInfo* table = findInterfaceInfo(call.interfaceId))
        memberNames_.learnTable(Side::Client, call.object, table);
}

void Connection::observeLookup(const LookupCall& call) {
    if (!observer_)
        return;
    if (succeeded(call.status))
        memberNames_.learnLookup(call.side, call.object, call.names, call.ids);
    learnInterface(call);
    observer_->lookedUp(*this, call);
}

void Connection::observeInvoke(const InvokeCall& call) {
    if (!observer_)
        return;
    if (call.side == Side::Server && call.target && !memberNames_.knowsTable(Side::Server, call.object)) {
        // A served object may know its own members.
        auto table = ComPtr<IDispatch>(call.target).query<IMemberTable>();
        memberNames_.learnTable(Side::Server, call.object, table ? &table->memberTable() : nullptr);
    }
    learnInterface(call);
    observer_->invoked(*this, call);
}

void Connection::observeQuery(const ObservedCall& call) {
    if (!observer_)
        return;
    learnInterface(call);
    observer_->queried(*this, call);
}

void Connection::observeRelease(const ObservedCall& call) {
    if (!observer_)
        return;
    if (call.side == Side::Client || !exports_.find(call.object))
        memberNames_.forget(call.side, call.object);
    observer_->released(*this, call);
}

void Connection::observeAdvise(const ObservedCall& call) {
    if (observer_)
        observer_->advised(*this, call);
}

void Connection::observeUnadvise(const ObservedCall& call) {
    if (observer_)
        observer_->unadvised(*this, call);
}

} // namespace com::remote
