#include "servers/excel/program/cell_entry.h"

#include <QLocale>
#include <cmath>

namespace excelprogram {

namespace {

constexpr excel::CellError allErrors[] = {
    excel::CellError::Null,         excel::CellError::DivisionByZero, excel::CellError::Value,
    excel::CellError::Reference,    excel::CellError::Name,           excel::CellError::Number,
    excel::CellError::NotAvailable,
};

} // namespace

excel::CellValue valueOfEntry(const QString& entry) {
    const QString trimmed = entry.trimmed();
    if (trimmed.isEmpty())
        return {};
    bool isNumber = false;
    double number = QLocale::c().toDouble(trimmed, &isNumber);
    if (!isNumber)
        number = QLocale::system().toDouble(trimmed, &isNumber);
    if (isNumber && std::isfinite(number))
        return excel::CellValue::number(number);
    if (trimmed.compare(QStringLiteral("TRUE"), Qt::CaseInsensitive) == 0)
        return excel::CellValue::boolean(true);
    if (trimmed.compare(QStringLiteral("FALSE"), Qt::CaseInsensitive) == 0)
        return excel::CellValue::boolean(false);
    for (excel::CellError error : allErrors)
        if (trimmed.compare(QString::fromStdU16String(std::u16string(excel::errorText(error))),
                            Qt::CaseInsensitive) == 0)
            return excel::CellValue::error(error);
    return excel::CellValue::text(entry.toStdU16String());
}

QString entryOfValue(const excel::CellValue& value) {
    return QString::fromStdU16String(excel::displayText(value));
}

} // namespace excelprogram
