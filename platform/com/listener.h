#pragma once

#include "platform/com/endpoint.h"
#include "platform/com/guid.h"
#include "platform/com/unknown.h"

#include <chrono>
#include <filesystem>

namespace com::remote {

// One running-object registration: a listening socket in the user's
// runtime folder that hands `object` to every client that connects and
// asks for `clsid`. Connections from another user are closed before
// anything is read from them.
//
// When the process has no descriptor left for a new connection, the socket
// is left unwatched for a short while, longer each time it happens again,
// and the clients wait in its queue until descriptors are free once more.
class Listener final : public Watch {
public:
    Listener(Endpoint& endpoint, UniqueFd socket, std::filesystem::path path, const Guid& clsid,
             ComPtr<IUnknown> object);
    ~Listener();
    Listener(const Listener&) = delete;
    Listener& operator=(const Listener&) = delete;

    void onReady(std::uint32_t events) override;
    IUnknown* object() const { return object_.get(); }
    const Guid& clsid() const { return clsid_; }
    const std::filesystem::path& path() const { return path_; }

private:
    class Pause;
    void pause();
    void resume();

    Endpoint& endpoint_;
    UniqueFd socket_;
    std::filesystem::path path_;
    Guid clsid_;
    ComPtr<IUnknown> object_;
    std::uint64_t watchKey_ = 0;
    std::unique_ptr<Pause> pause_;
    std::chrono::milliseconds pauseLength_{0};
};

} // namespace com::remote
