#pragma once

#include "platform/com/dispatch_object.h"

#include <QPointer>
#include <QTextTable>
#include <span>

namespace wordserver {

class Document;

// The document's tables, counted from 1 in document order.
class Tables final : public com::DispatchObject<Tables> {
public:
    explicit Tables(com::ComPtr<Document> document);
    ~Tables() override;

    static std::span<const Binding> bindings();

    com::Variant item(com::Arguments& arguments);
    com::Variant count(com::Arguments& arguments);
    com::Variant add(com::Arguments& arguments);

private:
    com::ComPtr<Document> document_;
};

// A table of the document; it fails every call once the table is gone.
class Table final : public com::DispatchObject<Table> {
public:
    Table(com::ComPtr<Document> document, QTextTable* table);
    ~Table() override;

    static std::span<const Binding> bindings();

    com::Variant rows(com::Arguments& arguments);
    com::Variant columns(com::Arguments& arguments);
    com::Variant cell(com::Arguments& arguments);
    com::Variant range(com::Arguments& arguments);

private:
    QTextTable& table() const;

    com::ComPtr<Document> document_;
    QPointer<QTextTable> table_;
};

// The table itself, or a failure saying that it has been deleted.
QTextTable& liveTable(const com::ComPtr<Document>& document, const QPointer<QTextTable>& table);

} // namespace wordserver
