/*
 * Opens Unix stream sockets by path, either listening or connected, and reads who is at the other
 * end. Both openers first build an address, which may refer to an open folder descriptor, so that
 * descriptor lives until bind or connect has run. The caller's socket is assigned at the very end,
 * so a failure leaves it as it was. A connection is handed over once the kernel's record shows a
 * peer of the same user.
 */
#include "platform/com/socket.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace com::remote {

namespace {

// A socket address for `path`. A path longer than an address can hold is
// reached through the folder's descriptor, which `folder` then keeps open.
bool addressOf(const std::filesystem::path& path, sockaddr_un& address, UniqueFd& folder) {
    std::memset(&address, 0, sizeof address);
    address.sun_family = AF_UNIX;
    std::string text = path.string();
    // Equality counts as too long, as the address needs a closing zero: with the 108 bytes Linux
    // gives, a path of 107 fits and one of 108 goes through the folder.
    if (text.size() >= sizeof address.sun_path) {
        folder.reset(::open(path.parent_path().c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
        if (!folder)
            return false;
        text = "/proc/self/fd/" + std::to_string(folder.get()) + "/" + path.filename().string();
        if (text.size() >= sizeof address.sun_path)
            return false;
    }
    std::memcpy(address.sun_path, text.data(), text.size());
    return true;
}

} // namespace

void makeNonBlocking(int descriptor) {
    // The flags already set are read first, so that adding one keeps them.
    int flags = ::fcntl(descriptor, F_GETFL);
    if (flags >= 0)
        ::fcntl(descriptor, F_SETFL, flags | O_NONBLOCK);
}

HRESULT listenAt(const std::filesystem::path& path, UniqueFd* socket) {
    sockaddr_un address;
    UniqueFd folder;
    if (!addressOf(path, address, folder))
        return E_INVALIDARG;
    UniqueFd listener(::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0));
    if (!listener)
        return E_OUTOFMEMORY;
    // An entry already at the path, even one no one listens on, fails the bind and gives E_FAIL.
    if (::bind(listener.get(), reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 ||
        ::listen(listener.get(), 64) != 0)
        return errno == EACCES ? E_ACCESSDENIED : E_FAIL;
    *socket = std::move(listener);
    return S_OK;
}

HRESULT connectTo(const std::filesystem::path& path, UniqueFd* socket) {
    sockaddr_un address;
    UniqueFd folder;
    if (!addressOf(path, address, folder))
        return E_INVALIDARG;
    // Non-blocking: a server too busy to take the connection (its backlog
    // full) is passed over rather than waited for.
    UniqueFd connection(::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0));
    if (!connection)
        return E_OUTOFMEMORY;
    int result;
    do {
        result = ::connect(connection.get(), reinterpret_cast<const sockaddr*>(&address), sizeof address);
    } while (result != 0 && errno == EINTR);
    if (result != 0) {
        // Refused means an entry whose listener is gone; to the caller that is the same as no
        // entry at all.
        if (errno == ECONNREFUSED || errno == ENOENT)
            return MK_E_UNAVAILABLE;
        return errno == EAGAIN ? RPC_E_CALL_REJECTED : E_ACCESSDENIED;
    }
    auto peer = peerCredentials(connection.get());
    if (!peer || !peer->sameUser)
        return E_ACCESSDENIED;
    *socket = std::move(connection);
    return S_OK;
}

std::optional<PeerCredentials> peerCredentials(int socket) {
    ucred credentials{};
    socklen_t length = sizeof credentials;
    if (::getsockopt(socket, SOL_SOCKET, SO_PEERCRED, &credentials, &length) != 0 ||
        length != sizeof credentials)
        return std::nullopt;
    return PeerCredentials{credentials.pid, credentials.uid == ::geteuid()};
}

} // namespace com::remote
