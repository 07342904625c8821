/*
 * Reads typed text as a cell value by trying one reading after another, and gives a value's text
 * back for editing. The order decides: empty, number, logical, error, and text for whatever is
 * left. SheetModel uses one direction when an edit is stored and the other for its edit role.
 */
#include "servers/excel/program/cell_entry.h"

#include <QLocale>
#include <cmath>

namespace excelprogram {

namespace {

constexpr excelserver::CellError allErrors[] = {
    excelserver::CellError::Null,         excelserver::CellError::DivisionByZero,
    excelserver::CellError::Value,        excelserver::CellError::Reference,
    excelserver::CellError::Name,         excelserver::CellError::Number,
    excelserver::CellError::NotAvailable,
};

} // namespace

excelserver::CellValue valueOfEntry(const QString& entry) {
    const QString trimmed = entry.trimmed();
    if (trimmed.isEmpty())
        return {};
    bool isNumber = false;
    // The C locale goes first, so "1.5" is a number for every user; "1,5" fails here and becomes
    // one only where the system's decimal separator is a comma.
    double number = QLocale::c().toDouble(trimmed, &isNumber);
    if (!isNumber)
        number = QLocale::system().toDouble(trimmed, &isNumber);
    if (isNumber && std::isfinite(number))
        return excelserver::CellValue::number(number);
    if (trimmed.compare(QStringLiteral("TRUE"), Qt::CaseInsensitive) == 0)
        return excelserver::CellValue::boolean(true);
    if (trimmed.compare(QStringLiteral("FALSE"), Qt::CaseInsensitive) == 0)
        return excelserver::CellValue::boolean(false);
    for (excelserver::CellError error : allErrors)
        if (trimmed.compare(QString::fromStdU16String(std::u16string(excelserver::errorText(error))),
                            Qt::CaseInsensitive) == 0)
            return excelserver::CellValue::error(error);
    // The untrimmed entry is stored, so " abc" keeps its leading space.
    return excelserver::CellValue::text(entry.toStdU16String());
}

QString entryOfValue(const excelserver::CellValue& value) {
    return QString::fromStdU16String(excelserver::displayText(value));
}

} // namespace excelprogram
