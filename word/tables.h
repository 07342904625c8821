#pragma once

#include "word/range.h"

#include <cstdint>

namespace word {

class Shading : public Object {
public:
    using Object::Object;

    void setTexture(std::int32_t texture) const;
};

class Cell : public Object {
public:
    using Object::Object;

    word::Range Range() const;
    void Select() const;
};

class Row : public Object {
public:
    using Object::Object;

    word::Shading Shading() const;
};

class Column : public Object {
public:
    using Object::Object;

    word::Shading Shading() const;
};

class Rows : public Object {
public:
    using Object::Object;

    std::int32_t Count() const;
    Row Item(std::int32_t Index) const;
};

class Columns : public Object {
public:
    using Object::Object;

    std::int32_t Count() const;
    Column Item(std::int32_t Index) const;
};

class Table : public Object {
public:
    using Object::Object;

    word::Columns Columns() const;
    word::Rows Rows() const;
    word::Cell Cell(std::int32_t Row, std::int32_t Column) const;
};

// A document's tables, counted from 1.
class Tables : public Object {
public:
    using Object::Object;

    Table Add(const word::Range& Range, std::int32_t NumRows, std::int32_t NumColumns,
              com::Variant& DefaultTableBehavior, com::Variant& AutoFitBehavior) const;
    Table Item(std::int32_t Index) const;
};

} // namespace word
