#include "processes.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <poll.h>
#include <sstream>
#include <unistd.h>

namespace wordprogramtest {

std::vector<int> childProcesses(int parent, std::string_view name, bool ended) {
    std::vector<int> found;
    for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
        const std::string pid = entry.path().filename();
        if (pid.find_first_not_of("0123456789") != std::string::npos)
            continue;
        std::ifstream stat(entry.path() / "stat");
        std::string line;
        std::getline(stat, line);
        // pid (comm) state ppid ...
        const auto open = line.find('(');
        const auto close = line.rfind(')');
        if (open == std::string::npos || close == std::string::npos)
            continue;
        std::istringstream rest(line.substr(close + 2));
        char state = 0;
        int parentPid = 0;
        rest >> state >> parentPid;
        if (parentPid == parent && line.substr(open + 1, close - open - 1) == name && (state == 'Z') == ended)
            found.push_back(std::stoi(pid));
    }
    return found;
}

int startedWord() {
    std::vector<int> words = childProcesses(::getpid(), "quenlow-word");
    return words.empty() ? 0 : *std::max_element(words.begin(), words.end());
}

bool isRunning(int pid) {
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    if (!std::getline(stat, line))
        return false;
    const auto close = line.rfind(')');
    return close != std::string::npos && close + 2 < line.size() && line[close + 2] != 'Z';
}

long residentBytes(int pid) {
    std::ifstream statm("/proc/" + std::to_string(pid) + "/statm");
    long size = 0;
    long resident = 0;
    statm >> size >> resident;
    return resident * ::sysconf(_SC_PAGESIZE);
}

} // namespace wordprogramtest
