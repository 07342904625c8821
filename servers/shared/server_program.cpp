#include "servers/shared/server_program.h"

#include "platform/com/running_object_table.h"

namespace servershared {

ServerProgram::ServerProgram(int argc, char** argv) : server_(argc, argv) {}

ServerProgram::~ServerProgram() {
    revokeRunning();
}

void ServerProgram::startServing() {
    server_.onLastClientGone([this] { lastClientGone(); });
    notifier_ = std::make_unique<QSocketNotifier>(server_.descriptor(), QSocketNotifier::Read);
    connect(notifier_.get(), &QSocketNotifier::activated, this, [this] { serveCalls(); });
}

void ServerProgram::registerRunning(com::IUnknown* object, const com::Guid& clsid) {
    registered_ = com::succeeded(com::RegisterActiveObject(object, clsid, &runningCookie_));
}

void ServerProgram::revokeRunning() {
    if (registered_) {
        com::RevokeActiveObject(runningCookie_);
        registered_ = false;
    }
}

void ServerProgram::end() {
    if (ending_)
        return;
    ending_ = true;
    notifier_->setEnabled(false);
    closeWindows();
    revokeRunning();
    emit ended();
}

} // namespace servershared
