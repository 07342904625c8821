#pragma once

#include "platform/com/class_factory.h"
#include "platform/com/local_server.h"

#include <span>

namespace excelserver {
class ApplicationObject;
}

namespace excelprogram {

// The class quenlow-excel serves and registers: Excel's application, under
// its versioned and its plain programmatic identifier.
std::span<const com::ServerClass> serverClasses();

// Hands the program's application object to the one client that started
// this process, once. Every new Excel application object is a process of
// its own: a later creation fails with CO_E_SERVER_STOPPING, and a client
// that wants another Excel starts another process.
com::ComPtr<com::IClassFactory> applicationClassFactory(excelserver::ApplicationObject& application);

} // namespace excelprogram
