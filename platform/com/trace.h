#pragma once

#include "platform/com/call_observer.h"
#include "platform/com/unique_fd.h"

#include <memory>
#include <string>

namespace com::remote {

// Appends one JSON object a line to the file QUENLOW_COM_TRACE names, for
// every call this process makes or serves across a process.
class Tracer final : public CallObserver {
public:
    // The tracer of the file QUENLOW_COM_TRACE names now; null when it
    // names none or the file cannot be opened.
    static std::shared_ptr<Tracer> fromEnvironment();

    explicit Tracer(UniqueFd file) : file_(std::move(file)) {}

    void lookedUp(const ObservedConnection& connection, const LookupCall& call) override;
    void invoked(const ObservedConnection& connection, const InvokeCall& call) override;
    void queried(const ObservedConnection& connection, const ObservedCall& call) override;
    void released(const ObservedConnection& connection, const ObservedCall& call) override;
    void advised(const ObservedConnection& connection, const ObservedCall& call) override;
    void unadvised(const ObservedConnection& connection, const ObservedCall& call) override;

private:
    void write(const std::string& line);

    UniqueFd file_;
};

} // namespace com::remote
