/*
 * Declares the automation object for a document's selection: public handlers answer the calls
 * listed by bindings(), and private helpers do the moving. The object holds the document alone,
 * and the positions live in its model.
 */
#pragma once

#include "platform/com/dispatch_object.h"

#include <span>

namespace wordserver {

class Document;
class DocumentModel;

// The selection of a document: what its window shows as the cursor.
class Selection final : public com::DispatchObject<Selection> {
public:
    explicit Selection(com::ComPtr<Document> document);
    ~Selection() override;

    // A handler must be entered in this table as well as declared here to be reachable by name.
    static std::span<const Binding> bindings();

    com::Variant text(com::Arguments& arguments);
    void putText(com::Arguments& arguments);
    com::Variant start(com::Arguments& arguments);
    void putStart(com::Arguments& arguments);
    com::Variant end(com::Arguments& arguments);
    void putEnd(com::Arguments& arguments);
    com::Variant font(com::Arguments& arguments);
    com::Variant range(com::Arguments& arguments);
    com::Variant typeText(com::Arguments& arguments);
    com::Variant typeParagraph(com::Arguments& arguments);
    com::Variant paste(com::Arguments& arguments);
    com::Variant moveRight(com::Arguments& arguments);
    com::Variant moveLeft(com::Arguments& arguments);
    com::Variant goTo(com::Arguments& arguments);
    com::Variant collapse(com::Arguments& arguments);

private:
    DocumentModel& model() const;
    // Returns the steps taken; a negative count in the arguments reverses `direction`.
    int move(com::Arguments& arguments, int direction);
    // Expects a count that is not negative and already limited by move().
    int moveByCharacters(int count, int direction, bool extend);
    int moveByCells(com::Arguments& arguments, int count, int direction);

    com::ComPtr<Document> document_;
};

} // namespace wordserver
