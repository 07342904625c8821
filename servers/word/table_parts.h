/*
 * Presents a text table's rows, columns, cells and shading to a client of the object model as
 * dispatch objects. Each class publishes its members through bindings(), and each object holds the
 * document together with a guarded pointer to the QTextTable. An object can therefore outlive the
 * table it was made for and find that out when it is next called. Positions within the table are
 * kept as plain numbers beside that pointer.
 */
#pragma once

#include "platform/com/dispatch_object.h"

#include <QPointer>
#include <QTextTable>
#include <span>
#include <vector>

namespace wordserver {

// Only declared here, so the classes below keep their destructors out of the header: releasing a
// ComPtr member needs the complete Document.
class Document;

// A table's rows or columns, counted from 1.
class Rows final : public com::DispatchObject<Rows> {
public:
    Rows(com::ComPtr<Document> document, QTextTable* table);
    ~Rows() override;
    static std::span<const Binding> bindings();
    com::Variant item(com::Arguments& arguments);
    com::Variant count(com::Arguments& arguments);

private:
    com::ComPtr<Document> document_;
    // Qt sets a QPointer to null when the table is destroyed, so it has to be tested before each
    // use; a raw pointer would dangle instead.
    QPointer<QTextTable> table_;
};

class Columns final : public com::DispatchObject<Columns> {
public:
    Columns(com::ComPtr<Document> document, QTextTable* table);
    ~Columns() override;
    static std::span<const Binding> bindings();
    com::Variant item(com::Arguments& arguments);
    com::Variant count(com::Arguments& arguments);

private:
    com::ComPtr<Document> document_;
    QPointer<QTextTable> table_;
};

// Which cells a shading covers: a row, a column or one cell (from 0).
struct CellScope {
    // Has no default, unlike the two indexes, so whoever makes a scope has to set it.
    enum Kind { Row, Column, Cell } kind;
    int row = 0;
    int column = 0;
};

class Row final : public com::DispatchObject<Row> {
public:
    Row(com::ComPtr<Document> document, QTextTable* table, int index);
    ~Row() override;
    static std::span<const Binding> bindings();
    com::Variant shading(com::Arguments& arguments);
    com::Variant index(com::Arguments& arguments);

private:
    com::ComPtr<Document> document_;
    QPointer<QTextTable> table_;
    int index_;
};

class Column final : public com::DispatchObject<Column> {
public:
    Column(com::ComPtr<Document> document, QTextTable* table, int index);
    ~Column() override;
    static std::span<const Binding> bindings();
    com::Variant shading(com::Arguments& arguments);
    com::Variant index(com::Arguments& arguments);

private:
    com::ComPtr<Document> document_;
    QPointer<QTextTable> table_;
    int index_;
};

class Cell final : public com::DispatchObject<Cell> {
public:
    // Both indexes count from 0: Table::cell checks the client's numbers and subtracts 1, so a
    // client's cell (2, 3) arrives here as row 1, column 2.
    Cell(com::ComPtr<Document> document, QTextTable* table, int row, int column);
    ~Cell() override;
    static std::span<const Binding> bindings();
    com::Variant range(com::Arguments& arguments);
    com::Variant select(com::Arguments& arguments);
    com::Variant rowIndex(com::Arguments& arguments);
    com::Variant columnIndex(com::Arguments& arguments);
    com::Variant shading(com::Arguments& arguments);

private:
    QTextTableCell cell() const;

    com::ComPtr<Document> document_;
    QPointer<QTextTable> table_;
    // Qt does not adjust these integers when rows or columns are inserted or removed before them.
    int row_;
    int column_;
};

// The shading of a row, a column or a cell.
class Shading final : public com::DispatchObject<Shading> {
public:
    Shading(com::ComPtr<Document> document, QTextTable* table, CellScope scope);
    ~Shading() override;
    static std::span<const Binding> bindings();
    com::Variant texture(com::Arguments& arguments);
    void putTexture(com::Arguments& arguments);

private:
    // Returns a list because a row or a column can span several cells.
    std::vector<QTextTableCell> cells() const;

    com::ComPtr<Document> document_;
    QPointer<QTextTable> table_;
    CellScope scope_;
};

} // namespace wordserver
