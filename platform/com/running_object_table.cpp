#include "platform/com/running_object_table.h"

#include "platform/com/activation.h"
#include "platform/com/connection.h"
#include "platform/com/endpoint.h"
#include "platform/com/listener.h"
#include "platform/com/runtime_folder.h"
#include "platform/com/socket.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <charconv>
#include <cstdio>
#include <ctime>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace com {

namespace {

std::atomic<std::uint32_t> nextCookie{1};

// An entry is named <class identifier>.<process id>.<cookie>.
struct Entry {
    std::filesystem::path path;
    int pid = 0;
    std::uint32_t cookie = 0;
    timespec registered{};
};

std::string entryName(const Guid& clsid, int pid, std::uint32_t cookie) {
    return formatGuid(clsid) + "." + std::to_string(pid) + "." + std::to_string(cookie);
}

template <class Number> bool parseNumber(std::string_view text, Number& number) {
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), number);
    return error == std::errc() && end == text.data() + text.size();
}

std::vector<Entry> entriesOf(const std::filesystem::path& folder, const Guid& clsid) {
    std::vector<Entry> entries;
    std::string prefix = formatGuid(clsid) + ".";
    std::error_code error;
    for (const auto& file : std::filesystem::directory_iterator(folder, error)) {
        std::string name = file.path().filename().string();
        if (name.compare(0, prefix.size(), prefix) != 0)
            continue;
        std::string_view rest(name);
        rest.remove_prefix(prefix.size());
        std::size_t dot = rest.find('.');
        Entry entry;
        entry.path = file.path();
        if (dot == std::string_view::npos || !parseNumber(rest.substr(0, dot), entry.pid) ||
            !parseNumber(rest.substr(dot + 1), entry.cookie))
            continue;
        struct stat status {};
        if (::lstat(entry.path.c_str(), &status) != 0 || !S_ISSOCK(status.st_mode))
            continue;
        entry.registered = status.st_mtim;
        entries.push_back(std::move(entry));
    }
    std::sort(entries.begin(), entries.end(), [](const Entry& left, const Entry& right) {
        if (left.registered.tv_sec != right.registered.tv_sec)
            return left.registered.tv_sec < right.registered.tv_sec;
        if (left.registered.tv_nsec != right.registered.tv_nsec)
            return left.registered.tv_nsec < right.registered.tv_nsec;
        return left.cookie < right.cookie;
    });
    return entries;
}

// The entry's time orders the registrations of a class, earliest first. The
// file system stamps a new file only to the kernel's tick, within which two
// servers may well register: the entry is stamped again to the nanosecond.
void stampRegistered(const std::filesystem::path& path) {
    timespec now{};
    ::clock_gettime(CLOCK_REALTIME, &now);
    const timespec times[2] = {now, now};
    ::utimensat(AT_FDCWD, path.c_str(), times, AT_SYMLINK_NOFOLLOW);
}

// A client takes an entry that no one listens at for one left by a server
// that died, and removes it. Between binding a socket and listening at it
// there is such a moment: the socket is made under a name no client looks
// for and takes the entry's name only once it listens.
HRESULT listenThenPublish(const std::filesystem::path& path, UniqueFd* socket) {
    std::filesystem::path unpublished = path;
    unpublished += ".new";
    ::unlink(unpublished.c_str());
    UniqueFd listening;
    if (HRESULT hr = remote::listenAt(unpublished, &listening); failed(hr))
        return hr;
    stampRegistered(unpublished);
    if (::rename(unpublished.c_str(), path.c_str()) != 0) {
        const int error = errno;
        ::unlink(unpublished.c_str());
        return error == EACCES ? E_ACCESSDENIED : E_FAIL;
    }
    *socket = std::move(listening);
    return S_OK;
}

HRESULT connectToEntry(const Entry& entry, const Guid& clsid, IUnknown** object) {
    UniqueFd socket;
    if (HRESULT hr = remote::connectTo(entry.path, &socket); failed(hr)) {
        if (hr == MK_E_UNAVAILABLE)
            ::unlink(entry.path.c_str()); // no one listens: left by a server that died
        return hr;
    }
    auto peer = remote::peerCredentials(socket.get());
    auto connection =
        remote::Connection::open(remote::Endpoint::current(), std::move(socket), remote::Role::Client);
    if (peer)
        connection->setPeerPid(peer->pid);
    // A server that hangs is passed over after the same time a starting
    // server has to answer.
    wire::Message reply;
    HRESULT hr;
    {
        remote::Timer deadline(activationTimeout());
        hr = connection->call(wire::Bootstrap{clsid}, wire::Kind::ObjectReply, reply,
                              [&] { return deadline.expired(); });
    }
    if (failed(hr))
        return hr;
    auto& answer = std::get<wire::ObjectReply>(reply);
    if (failed(answer.status) || !answer.object.unknown()) {
        connection->close(RPC_E_DISCONNECTED);
        return failed(answer.status) ? answer.status : MK_E_UNAVAILABLE;
    }
    *object = answer.object.unknown();
    (*object)->AddRef();
    return S_OK;
}

} // namespace

HRESULT RegisterActiveObject(IUnknown* object, const Guid& clsid, std::uint32_t* cookie) {
    if (!object || !cookie)
        return E_POINTER;
    std::filesystem::path folder;
    if (HRESULT hr = runtimeFolder(&folder); failed(hr))
        return hr;
    std::uint32_t made = nextCookie++;
    std::filesystem::path path = folder / entryName(clsid, ::getpid(), made);
    UniqueFd socket;
    if (HRESULT hr = listenThenPublish(path, &socket); failed(hr))
        return hr;
    remote::Endpoint& endpoint = remote::Endpoint::current();
    endpoint.addRegistration(made, std::make_unique<remote::Listener>(endpoint, std::move(socket), path,
                                                                      clsid, ComPtr<IUnknown>(object)));
    *cookie = made;
    return S_OK;
}

HRESULT RevokeActiveObject(std::uint32_t cookie) {
    return remote::Endpoint::current().removeRegistration(cookie) ? S_OK : E_INVALIDARG;
}

HRESULT GetActiveObject(const Guid& clsid, IUnknown** object) {
    if (!object)
        return E_POINTER;
    *object = nullptr;
    std::filesystem::path folder;
    if (HRESULT hr = runtimeFolder(&folder); failed(hr))
        return hr;
    remote::Endpoint& endpoint = remote::Endpoint::current();
    for (const Entry& entry : entriesOf(folder, clsid)) {
        if (entry.pid == ::getpid()) {
            // This thread's own registration is the object itself, not a
            // proxy through a socket to itself.
            if (remote::Listener* own = endpoint.registration(entry.cookie)) {
                *object = own->object();
                (*object)->AddRef();
                return S_OK;
            }
        }
        if (succeeded(connectToEntry(entry, clsid, object)))
            return S_OK;
    }
    return MK_E_UNAVAILABLE;
}

} // namespace com
