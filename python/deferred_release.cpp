#include "python/deferred_release.h"

#include <atomic>
#include <mutex>
#include <unordered_map>
#include <vector>

namespace python {

namespace {
struct Waiting {
    std::mutex mutex;
    std::unordered_map<std::thread::id, std::vector<com::Variant>> byThread;
    std::atomic<bool> any{false};
};

Waiting& waiting() {
    // Never destroyed: references left for a thread that has ended stay held
    // until the process ends, when the connections go anyway.
    static Waiting* instance = new Waiting;
    return *instance;
}
} // namespace

void releaseOnThread(std::thread::id owner, com::Variant reference) {
    Waiting& queue = waiting();
    std::lock_guard lock(queue.mutex);
    queue.byThread[owner].push_back(std::move(reference));
    queue.any = true;
}

void releaseDeferred() {
    Waiting& queue = waiting();
    if (!queue.any.load(std::memory_order_relaxed))
        return;
    std::vector<com::Variant> mine;
    {
        std::lock_guard lock(queue.mutex);
        auto found = queue.byThread.find(std::this_thread::get_id());
        if (found == queue.byThread.end())
            return;
        mine = std::move(found->second);
        queue.byThread.erase(found);
        queue.any = !queue.byThread.empty();
    }
    mine.clear();
}

} // namespace python
