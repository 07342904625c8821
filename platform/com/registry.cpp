#include "platform/com/registry.h"

#include "platform/com/text.h"

#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <system_error>
#include <unistd.h>

namespace com {

namespace {

struct Registration {
    Guid clsid;
    std::vector<std::u16string> progIds;
    std::string localServer; // as written: relative to the folder
};

std::filesystem::path executableFolder() {
    std::error_code error;
    std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", error);
    if (error)
        return std::filesystem::current_path(error);
    return self.parent_path();
}

std::string fileNameOf(const Guid& clsid) {
    std::string text = formatGuid(clsid);
    return text.substr(1, text.size() - 2) + ".class";
}

std::optional<Registration> readRegistration(const std::filesystem::path& file) {
    std::ifstream in(file);
    if (!in)
        return std::nullopt;
    Registration registration;
    bool hasClsid = false;
    std::string line;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        std::size_t equals = line.find('=');
        if (line.empty() || line.front() == '#' || equals == std::string::npos)
            continue;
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
    if (registration && registration->clsid != clsid)
        return std::nullopt;
    return registration;
}

HRESULT statusOf(const std::error_code& error) {
    if (!error)
        return S_OK;
    if (error.value() == EACCES || error.value() == EPERM || error.value() == EROFS)
        return E_ACCESSDENIED;
    if (error.value() == ENOENT)
        return ERROR_PATH_NOT_FOUND_HR;
    return E_FAIL;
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
    temporary += "." + std::to_string(::getpid()) + ".new";
    {
        std::ofstream out(temporary, std::ios::trunc);
        if (!out)
            return E_ACCESSDENIED;
        out << text.str();
        out.close();
        if (!out) {
            std::filesystem::remove(temporary, error);
            return E_FAIL;
        }
    }
    std::filesystem::rename(temporary, final, error);
    if (error) {
        std::error_code ignored;
        std::filesystem::remove(temporary, ignored);
    }
    return statusOf(error);
}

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
    if (error)
        return CO_E_CLASSSTRING;
    for (const auto& entry : entries) {
        if (entry.path().extension() != ".class")
            continue;
        auto registration = readRegistration(entry.path());
        if (!registration)
            continue;
        for (const auto& candidate : registration->progIds) {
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
    if (path.is_relative())
        path = registryFolder() / path;
    return path.lexically_normal();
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
    registration.localServer =
        absolute.lexically_normal().lexically_relative(folder.lexically_normal()).string();
    if (registration.localServer.empty())
        registration.localServer = absolute.string();
    return writeRegistration(registration);
}

HRESULT registerProgId(std::u16string_view progId, const Guid& clsid) {
    return writeRegistration(startRegistration(progId, clsid));
}

HRESULT unregisterClass(const Guid& clsid) {
    std::error_code error;
    std::filesystem::remove(registryFolder() / fileNameOf(clsid), error);
    return statusOf(error);
}

} // namespace com
