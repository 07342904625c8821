#pragma once

#include "platform/com/dispatch_object.h"
#include "servers/excel/objects.h"

#include <memory>
#include <optional>

namespace excelserver {

// Where a range lies.
struct RangeTarget {
    const Session* session = nullptr;
    std::shared_ptr<Worksheet> sheet;
    CellArea area;
};

// Answered by this program's range objects only, so that a range handed
// back as an argument (Range(Cell1, Cell2), Address's RelativeTo) is known
// again.
struct IRangeIdentity : com::IUnknown {
    using Base = com::IUnknown;
    static constexpr com::Guid iid = com::guid("{5E0A1C02-7B3D-4C52-9E1A-3A0D51F2B2F0}");
    virtual RangeTarget rangeTarget() const = 0;
};

// The cells that a Cells or Item member names within `base`: all of it
// without arguments, one cell for (row, column) counted from its first
// cell, the n-th cell row by row for (n). Index parameters 0 and 1.
CellArea cellsArea(const CellArea& base, const com::Arguments& arguments);

// The range that Range(Cell1, Cell2) names: texts ("A1", "A1:D3",
// "Sheet2!B2") or range objects, on `sheet` unless a text names another
// sheet; with `sheetFixed` every part must lie on `sheet`.
RangeTarget rangeOfArguments(const Session& session, const std::shared_ptr<Worksheet>& sheet, bool sheetFixed,
                             const com::Arguments& arguments);

class RangeObject : public com::DispatchObject<RangeObject, IRangeIdentity> {
public:
    RangeObject(std::shared_ptr<Session> session, std::shared_ptr<Worksheet> sheet, const CellArea& area,
                RangeShape shape);

    static std::span<const Binding> bindings();
    RangeTarget rangeTarget() const override { return {session_.get(), sheet_, area_}; }

private:
    Worksheet& sheet(const com::Arguments& arguments) const;
    CellArea part(const com::Arguments& arguments) const;
    com::Variant rangeOf(const CellArea& area, RangeShape shape = RangeShape::Cells) const;
    void checkSize(const com::Arguments& arguments) const;
    void changed();

    com::Variant defaultMember(com::Arguments& arguments);
    void putDefaultMember(com::Arguments& arguments);
    com::Variant value(com::Arguments& arguments);
    void putValue(com::Arguments& arguments);
    com::Variant verticalAlignment(com::Arguments& arguments);
    void putVerticalAlignment(com::Arguments& arguments);
    com::Variant columns(com::Arguments& arguments);
    com::Variant rows(com::Arguments& arguments);
    com::Variant autoFit(com::Arguments& arguments);
    com::Variant count(com::Arguments& arguments);
    com::Variant address(com::Arguments& arguments);
    com::Variant cells(com::Arguments& arguments);
    void putCells(com::Arguments& arguments);
    com::Variant columnWidth(com::Arguments& arguments);
    void putColumnWidth(com::Arguments& arguments);
    com::Variant worksheet(com::Arguments& arguments);
    com::Variant text(com::Arguments& arguments);
    com::Variant clearContents(com::Arguments& arguments);
    com::Variant item(com::Arguments& arguments);
    void putItem(com::Arguments& arguments);
    com::Variant column(com::Arguments& arguments);
    com::Variant row(com::Arguments& arguments);
    com::Variant activate(com::Arguments& arguments);
    com::Variant specialCells(com::Arguments& arguments);

    std::shared_ptr<Session> session_;
    std::shared_ptr<Worksheet> sheet_;
    CellArea area_;
    RangeShape shape_;
};

} // namespace excelserver
