#pragma once

#include "platform/com/class_factory.h"
#include "platform/com/local_server.h"

#include <span>

namespace wordserver {
class Application;
}

namespace wordprogram {

// The classes quenlow-word serves and registers: Word's application and
// Word's document.
std::span<const com::ServerClass> serverClasses();

// Every client that creates the application class gets the program's one
// application object.
com::ComPtr<com::IClassFactory> applicationClassFactory(wordserver::Application& application);
// A client that creates the document class gets a new document of it.
com::ComPtr<com::IClassFactory> documentClassFactory(wordserver::Application& application);

} // namespace wordprogram
