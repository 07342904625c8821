/*
 * Keeps class registrations as small text files in one folder, each named after its CLSID, and
 * reads them afresh for every question. A lookup by CLSID opens the one file, while a lookup by
 * ProgID reads through the folder until a file lists the name. Registering merges the new entry
 * into what the file holds and then replaces it whole. localServerOf only works out a server's
 * path; whether the program may be run is for checkLocalServer to say, and the caller has to ask
 * it separately.
 */
#include "platform/com/registry.h"

#include "platform/com/error_info.h"
#include "platform/com/text.h"
#include "platform/com/unique_fd.h"

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <sstream>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>

namespace com {

namespace {

constexpr Guid registrySource = guid("{5B0C8E22-3D47-4F6A-9B12-7E4D2C9A1F30}");

struct Registration {
    Guid clsid;
    std::vector<std::u16string> progIds;
    std::string localServer; // as written: relative to the folder
};

std::filesystem::path executableFolder() {
    std::error_code error;
    // The link names the running program whatever the current folder is; that folder is used only
    // when the link can't be read.
    std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", error);
    if (error)
        return std::filesystem::current_path(error);
    return self.parent_path();
}

std::string fileNameOf(const Guid& clsid) {
    std::string text = formatGuid(clsid);
    // Drops the braces around the id: 38 characters become 36, followed by the extension that
    // CLSIDFromProgID looks for.
    return text.substr(1, text.size() - 2) + ".class";
}

// A registration is a small regular file. Anything else named so (a FIFO,
// a device, a folder) is skipped without blocking on it.
std::optional<std::string> readSmallRegularFile(const std::filesystem::path& file) {
    constexpr std::size_t largestRegistration = 64 * 1024;
    UniqueFd handle(::open(file.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY));
    if (!handle)
        return std::nullopt;
    struct stat status {};
    // Asks about the open handle rather than the path, so the file checked is the very one read
    // below.
    if (::fstat(handle.get(), &status) != 0 || !S_ISREG(status.st_mode) ||
        static_cast<std::size_t>(status.st_size) > largestRegistration)
        return std::nullopt;
    std::string text;
    char buffer[4096];
    for (;;) {
        ssize_t count = ::read(handle.get(), buffer, sizeof buffer);
        if (count < 0 && errno == EINTR)
            continue;
        if (count < 0)
            return std::nullopt;
        if (count == 0)
            return text;
        text.append(buffer, static_cast<std::size_t>(count));
        // Checked again because the file may grow after fstat. Text holds at most 65536 bytes
        // before a read and a read adds up to 4096, so it never passes 69632.
        if (text.size() > largestRegistration)
            return std::nullopt;
    }
}

// Reads KEY=value lines. ProgID lines add up, a later CLSID or LocalServer line replaces an
// earlier one, and unknown keys are ignored. Without a valid CLSID the whole file counts as no
// registration.
std::optional<Registration> readRegistration(const std::filesystem::path& file) {
    auto text = readSmallRegularFile(file);
    if (!text)
        return std::nullopt;
    std::istringstream in(*text);
    Registration registration;
    bool hasClsid = false;
    std::string line;
    while (std::getline(in, line)) {
        // Lets files with CRLF line ends be read; the stray character would otherwise become part
        // of the value.
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        std::size_t equals = line.find('=');
        if (line.empty() || line.front() == '#' || equals == std::string::npos)
            continue;
        // Split at the first equals sign, so a value may contain others. Blanks are not trimmed:
        // "CLSID =" has the key "CLSID " and is ignored. Both views point into line and hold only
        // until the next getline, so what is kept gets copied.
        std::string_view key(line.data(), equals);
        std::string_view value(line.data() + equals + 1, line.size() - equals - 1);
        if (key == "CLSID") {
            auto parsed = parseGuid(value);
            if (!parsed)
                return std::nullopt;
            registration.clsid = *parsed;
            hasClsid = true;
        } else if (key == "ProgID" && !value.empty()) {
            registration.progIds.push_back(utf16(value));
        } else if (key == "LocalServer") {
            registration.localServer = std::string(value);
        }
    }
    if (!hasClsid)
        return std::nullopt;
    return registration;
}

std::optional<Registration> registrationOf(const Guid& clsid) {
    auto registration = readRegistration(registryFolder() / fileNameOf(clsid));
    // The id inside must match the file's name, so a file copied to another class's name does not
    // register that class.
    if (registration && registration->clsid != clsid)
        return std::nullopt;
    return registration;
}

// A missing piece of the registry's path is a missing folder, not file.
HRESULT statusOf(int error) {
    return error == ENOENT ? ERROR_PATH_NOT_FOUND_HR : hresultFromErrno(error);
}

HRESULT statusOf(const std::error_code& error) {
    if (!error)
        return S_OK;
    // Only these two categories carry errno values; a number from another one would be misread.
    return error.category() == std::generic_category() || error.category() == std::system_category()
               ? statusOf(error.value())
               : E_FAIL;
}

HRESULT writeWhole(const std::filesystem::path& path, const std::string& text) {
    // O_TRUNC empties a leftover of the same name, and O_NOFOLLOW makes the open fail if that name
    // is a symbolic link.
    UniqueFd handle(::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0644));
    if (!handle)
        return statusOf(errno);
    std::size_t written = 0;
    while (written < text.size()) {
        // A write may take only part of the text; the next round goes on from there.
        ssize_t count = ::write(handle.get(), text.data() + written, text.size() - written);
        if (count < 0 && errno == EINTR)
            continue;
        if (count < 0)
            return statusOf(errno);
        written += static_cast<std::size_t>(count);
    }
    // The data has to reach the disk before the rename, or a crash could leave the final name on
    // an incomplete file.
    if (::fsync(handle.get()) != 0)
        return statusOf(errno);
    // The handle is released first so that it isn't closed twice, and closed here so that a late
    // write error is still reported.
    return ::close(handle.release()) == 0 ? S_OK : statusOf(errno);
}

// Written beside its final name and renamed over it, so that a reader
// never sees half a file.
HRESULT writeRegistration(const Registration& registration) {
    std::filesystem::path folder = registryFolder();
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    if (error)
        return statusOf(error);
    std::ostringstream text;
    text << "# Class registration, written by the server's --regserver or by the build.\n";
    text << "CLSID=" << formatGuid(registration.clsid) << "\n";
    for (const auto& progId : registration.progIds)
        text << "ProgID=" << utf8(progId) << "\n";
    if (!registration.localServer.empty())
        text << "LocalServer=" << registration.localServer << "\n";
    std::filesystem::path final = folder / fileNameOf(registration.clsid);
    std::filesystem::path temporary = final;
    // Process 4711 writes "<id>.class.4711.new". The number keeps processes apart, and the last
    // extension makes CLSIDFromProgID pass over the file. Being in the same folder, it can be
    // renamed in one step.
    temporary += "." + std::to_string(::getpid()) + ".new";
    if (HRESULT hr = writeWhole(temporary, text.str()); failed(hr)) {
        std::filesystem::remove(temporary, error);
        return hr;
    }
    std::filesystem::rename(temporary, final, error);
    if (error) {
        // A code of its own, so that the removal doesn't overwrite the rename's error returned
        // below.
        std::error_code ignored;
        std::filesystem::remove(temporary, ignored);
    }
    return statusOf(error);
}

// Starts from what is registered for the class, or from an empty registration, and adds progId
// unless it is empty or already listed in any letter case. An existing LocalServer is kept, which
// registerProgId relies on.
Registration startRegistration(std::u16string_view progId, const Guid& clsid) {
    Registration registration = registrationOf(clsid).value_or(Registration{clsid, {}, {}});
    bool known = false;
    for (const auto& existing : registration.progIds)
        known = known || equalsIgnoringCase(existing, progId);
    if (!known && !progId.empty())
        registration.progIds.emplace_back(progId);
    return registration;
}

} // namespace

std::filesystem::path registryFolder() {
    const char* configured = std::getenv("QUENLOW_COM_REGISTRY");
    // A variable that is set but empty counts as not set.
    if (configured && *configured)
        return std::filesystem::path(configured);
    return executableFolder() / "registry";
}

HRESULT CLSIDFromProgID(std::u16string_view progId, Guid* clsid) {
    if (!clsid)
        return E_POINTER;
    *clsid = Guid{};
    if (progId.empty())
        return CO_E_CLASSSTRING;
    std::error_code error;
    std::filesystem::directory_iterator entries(registryFolder(), error);
    // A folder that is missing or can't be read means the name is unknown, not a separate kind of
    // failure.
    if (error)
        return CO_E_CLASSSTRING;
    for (const auto& entry : entries) {
        if (entry.path().extension() != ".class")
            continue;
        auto registration = readRegistration(entry.path());
        if (!registration)
            continue;
        for (const auto& candidate : registration->progIds) {
            // The first match wins. If two files list the same name, the folder's order decides,
            // and that order is unspecified.
            if (equalsIgnoringCase(candidate, progId)) {
                *clsid = registration->clsid;
                return S_OK;
            }
        }
    }
    return CO_E_CLASSSTRING;
}

std::optional<std::filesystem::path> localServerOf(const Guid& clsid) {
    auto registration = registrationOf(clsid);
    if (!registration || registration->localServer.empty())
        return std::nullopt;
    std::filesystem::path path(registration->localServer);
    // With the registry in /opt/app/registry, "../server" becomes /opt/app/server. The path is
    // worked out as text alone; the file need not exist.
    if (path.is_relative())
        path = registryFolder() / path;
    return path.lexically_normal();
}

HRESULT checkLocalServer(const std::filesystem::path& executable) {
    struct stat status {};
    // stat follows symbolic links, so the owner and mode checked are those of the program itself.
    if (::stat(executable.c_str(), &status) != 0)
        return errno == ENOENT || errno == ENOTDIR ? ERROR_FILE_NOT_FOUND_HR : hresultFromErrno(errno);
    std::string problem;
    // The program must belong to the effective user or to root, and neither group nor others may
    // have write permission: mode 0755 passes, 0775 is refused for its group, 0777 for anyone.
    if (status.st_uid != ::geteuid() && status.st_uid != 0)
        problem = "belongs to user " + std::to_string(status.st_uid);
    else if (status.st_mode & (S_IWGRP | S_IWOTH))
        problem = std::string("may be changed by ") + (status.st_mode & S_IWOTH ? "anyone" : "its group");
    if (problem.empty())
        return S_OK;
    // The status alone wouldn't say what is wrong, so the reason is left in the error info.
    SetErrorInfo(ErrorInfo{registrySource, u"Quenlow.Com",
                           utf16("The server " + executable.string() + " registered in " +
                                 registryFolder().string() + " is not started: it " + problem +
                                 "; only programs of your own or the system's that no one else may "
                                 "change are run")});
    return E_ACCESSDENIED;
}

std::vector<std::u16string> progIdsOf(const Guid& clsid) {
    auto registration = registrationOf(clsid);
    return registration ? registration->progIds : std::vector<std::u16string>{};
}

HRESULT registerLocalServer(std::u16string_view progId, const Guid& clsid,
                            const std::filesystem::path& executable) {
    Registration registration = startRegistration(progId, clsid);
    std::error_code error;
    std::filesystem::path folder = std::filesystem::absolute(registryFolder(), error);
    std::filesystem::path absolute = std::filesystem::absolute(executable, error);
    if (error)
        return statusOf(error);
    // Stored relative to the registry folder: /opt/app/server seen from /opt/app/registry becomes
    // "../server", so the two can be moved together.
    registration.localServer =
        absolute.lexically_normal().lexically_relative(folder.lexically_normal()).string();
    // lexically_relative gives an empty path when there is no relative one; the full path is
    // stored then, and localServerOf uses it as it is.
    if (registration.localServer.empty())
        registration.localServer = absolute.string();
    return writeRegistration(registration);
}

HRESULT registerProgId(std::u16string_view progId, const Guid& clsid) {
    return writeRegistration(startRegistration(progId, clsid));
}

HRESULT unregisterClass(const Guid& clsid) {
    std::error_code error;
    // Takes the class's whole file, with all its ProgIDs. Removing a file that doesn't exist is no
    // error, so unregistering twice gives S_OK.
    std::filesystem::remove(registryFolder() / fileNameOf(clsid), error);
    return statusOf(error);
}

} // namespace com
