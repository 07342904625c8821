#include "platform/com/listener.h"

#include "platform/com/connection.h"
#include "platform/com/socket.h"

#include <cerrno>
#include <sys/epoll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace com::remote {

Listener::Listener(Endpoint& endpoint, UniqueFd socket, std::filesystem::path path, const Guid& clsid,
                   ComPtr<IUnknown> object)
    : endpoint_(endpoint), socket_(std::move(socket)), path_(std::move(path)), clsid_(clsid),
      object_(std::move(object)) {
    watchKey_ = endpoint_.watch(socket_.get(), EPOLLIN, this);
}

Listener::~Listener() {
    endpoint_.unwatch(watchKey_, socket_.get());
    ::unlink(path_.c_str());
}

void Listener::onReady(std::uint32_t) {
    for (;;) {
        UniqueFd accepted(::accept4(socket_.get(), nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC));
        if (!accepted) {
            if (errno == EINTR || errno == ECONNABORTED)
                continue;
            return;
        }
        auto peer = peerCredentials(accepted.get());
        if (!peer || !peer->sameUser)
            continue; // closed unread
        ComPtr<IUnknown> object = object_;
        Guid clsid = clsid_;
        auto connection = Connection::open(endpoint_, std::move(accepted), Role::Server,
                                           [object, clsid](const Guid& asked, ComPtr<IUnknown>& root) {
                                               if (asked != clsid)
                                                   return MK_E_UNAVAILABLE;
                                               root = object;
                                               return S_OK;
                                           });
        connection->setPeerPid(peer->pid);
    }
}

} // namespace com::remote
