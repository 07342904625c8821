/*
 * Typed wrappers for Word's tables and their parts. A caller gets a Table from Tables, by adding
 * one or by index, then reaches a single cell by row and column, or goes through Rows or Columns
 * to one item and its shading. Text is changed through the Range a Cell returns.
 */
#pragma once

#include "word/range.h"

#include <cstdint>

namespace word {

class Shading : public automation::TypedObject {
public:
    using TypedObject::TypedObject;

    void setTexture(std::int32_t texture) const;
};

class Cell : public automation::TypedObject {
public:
    using TypedObject::TypedObject;

    // The return type is qualified because the method's own name hides the class inside Cell.
    word::Range Range() const;
    void Select() const;
};

class Row : public automation::TypedObject {
public:
    using TypedObject::TypedObject;

    word::Shading Shading() const;
};

class Column : public automation::TypedObject {
public:
    using TypedObject::TypedObject;

    word::Shading Shading() const;
};

class Rows : public automation::TypedObject {
public:
    using TypedObject::TypedObject;

    std::int32_t Count() const;
    Row Item(std::int32_t Index) const;
};

class Columns : public automation::TypedObject {
public:
    using TypedObject::TypedObject;

    std::int32_t Count() const;
    Column Item(std::int32_t Index) const;
};

class Table : public automation::TypedObject {
public:
    using TypedObject::TypedObject;

    word::Columns Columns() const;
    word::Rows Rows() const;
    word::Cell Cell(std::int32_t Row, std::int32_t Column) const;
};

// A document's tables, counted from 1.
class Tables : public automation::TypedObject {
public:
    using TypedObject::TypedObject;

    // Both variants are taken as non-const references because they are handed on to Word by
    // reference.
    Table Add(const word::Range& Range, std::int32_t NumRows, std::int32_t NumColumns,
              com::Variant& DefaultTableBehavior, com::Variant& AutoFitBehavior) const;
    Table Item(std::int32_t Index) const;
};

} // namespace word
