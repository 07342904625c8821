/*
 * Names the COM classes Word answers for and builds the factories that create their objects. Both
 * factories hold a counted reference to the one application, so a creation request still reaches
 * it however long the factory lives.
 */
#include "servers/word/program/server_classes.h"

#include "platform/typelib/word_library.h"
#include "servers/word/application.h"
#include "servers/word/document.h"

namespace wordprogram {

std::span<const com::ServerClass> serverClasses() {
    // Static, because the returned span points into this array and must stay valid after the call.
    static const com::ServerClass classes[] = {
        {u"Word.Application.10", typelib::word::applicationClass},
        {u"Word.Application", typelib::word::applicationClass},
        {u"Word.Document.10", typelib::word::documentClass},
        {u"Word.Document", typelib::word::documentClass},
    };
    return classes;
}

com::ComPtr<com::IClassFactory> applicationClassFactory(wordserver::Application& application) {
    com::ComPtr<wordserver::Application> served(&application);
    return com::makeClassFactory(
        [served]() -> com::ComPtr<com::IUnknown> { return com::ComPtr<com::IDispatch>(served); });
}

com::ComPtr<com::IClassFactory> documentClassFactory(wordserver::Application& application) {
    com::ComPtr<wordserver::Application> served(&application);
    // Runs anew for each creation, so two requests give two documents.
    return com::makeClassFactory([served]() -> com::ComPtr<com::IUnknown> {
        return com::ComPtr<com::IDispatch>(served->addDocument(true));
    });
}

} // namespace wordprogram
