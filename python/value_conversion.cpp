/*
 * Converts call arguments from Python to automation values and results back again. Both directions
 * pick a conversion by type, toVariant by an ordered series of tests and toPython by the variant's
 * kind, and both recurse through arrays, so an element follows the same rules as a single value.
 * The Python classes and the day-zero date they need are shared through types(), which fills them
 * in on first use. Failures leave as Python exceptions.
 */
#include "python/value_conversion.h"

#include "platform/com/text.h"
#include "python/remote_object.h"

#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace python {

namespace {

// The Python types values are made of, looked up once. Never destroyed: they
// must not be released after the interpreter has ended.
struct PythonTypes {
    py::object datetime;
    py::object date;
    py::object timedelta;
    py::object decimal;
    py::object epoch; // 1899-12-30 00:00, day 0 of automation dates
    int epochOrdinal;
};

// A failed import leaves the static uninitialised, so the exception goes to the caller and the
// next call tries again.
const PythonTypes& types() {
    static const PythonTypes* known = [] {
        py::module_ datetime = py::module_::import("datetime");
        auto* made = new PythonTypes{datetime.attr("datetime"),
                                     datetime.attr("date"),
                                     datetime.attr("timedelta"),
                                     py::module_::import("decimal").attr("Decimal"),
                                     py::none(),
                                     0};
        // Needs the datetime class stored just above, which is why the struct starts with None and
        // 0 in these two fields.
        made->epoch = made->datetime(1899, 12, 30);
        made->epochOrdinal = made->epoch.attr("toordinal")().cast<int>();
        return made;
    }();
    return *known;
}

// 2147483647 stays an integer, while 2147483648 becomes a double.
com::Variant integerValue(py::handle value) {
    int overflow = 0;
    long long number = PyLong_AsLongLongAndOverflow(value.ptr(), &overflow);
    // On overflow the number comes back as -1, which would pass the range test, so the overflow
    // flag has to be tested as well.
    if (overflow == 0 && number >= std::numeric_limits<std::int32_t>::min() &&
        number <= std::numeric_limits<std::int32_t>::max())
        return com::Variant(static_cast<std::int32_t>(number));
    double real = PyLong_AsDouble(value.ptr());
    // -1.0 is also an ordinary result, so only a pending Python exception marks an int too large
    // for a double.
    if (real == -1.0 && PyErr_Occurred())
        throw py::error_already_set();
    return com::Variant(real);
}

// Dates count days from 1899-12-30; the fraction is the time of day, taken
// away from the day number for days before it (-1.25 is 1899-12-29 06:00).
com::Variant dateValue(py::handle value) {
    const PythonTypes& python = types();
    double day = value.attr("toordinal")().cast<double>() - python.epochOrdinal;
    double fraction = 0.0;
    // A datetime is also a date, but a plain date has no clock fields to read and keeps the
    // fraction 0, midnight.
    if (py::isinstance(value, python.datetime)) {
        double seconds = value.attr("hour").cast<double>() * 3600 + value.attr("minute").cast<double>() * 60 +
                         value.attr("second").cast<double>() + value.attr("microsecond").cast<double>() / 1e6;
        fraction = seconds / 86400.0;
    }
    // 1900-01-01 18:00 is day 2 with fraction 0.75 and gives 2.75.
    return com::Variant::fromDate(day >= 0 ? day + fraction : day - fraction);
}

// Undoes dateValue: -1.25 splits into day -1 and 0.25 of a day, which is added forward as
// 21600000000 microseconds, giving 06:00 on 1899-12-29.
py::object datePython(double serial) {
    const PythonTypes& python = types();
    double day = std::trunc(serial);
    // Rounding to whole microseconds absorbs the small error a double carries in its fraction.
    double microseconds = std::round(std::fabs(serial - day) * 86400e6);
    return python.epoch + python.timedelta(py::arg("days") = day, py::arg("microseconds") = microseconds);
}

// Currency is a whole count of ten-thousandths in a signed 64-bit integer, so 12.5 becomes 125000.
// Digits beyond the fourth decimal are rounded by the current decimal context, and an amount
// outside the range raises ValueError.
com::Variant currencyValue(py::handle value) {
    py::object scaled = value.attr("scaleb")(4).attr("to_integral_value")();
    // Tested before the conversion to int, which has no result for NaN or infinity.
    if (!scaled.attr("is_finite")().cast<bool>())
        throw py::value_error("a currency amount must be a finite number");
    py::int_ tenThousandths(scaled);
    int overflow = 0;
    long long amount = PyLong_AsLongLongAndOverflow(tenThousandths.ptr(), &overflow);
    if (overflow != 0)
        throw py::value_error("the amount does not fit a currency value");
    return com::Variant::fromCurrency(amount);
}

bool isSequence(py::handle value) {
    return py::isinstance<py::tuple>(value) || py::isinstance<py::list>(value);
}

// The shape comes from the outer items: two dimensions if each one is a tuple or list, otherwise
// one. So (1, (2, 3)) is a one-dimensional array whose second element is itself an array.
com::Variant arrayValue(py::handle value) {
    py::sequence items = py::reinterpret_borrow<py::sequence>(value);
    const std::size_t rows = items.size();
    // An empty tuple or list has no rows and becomes a one-dimensional array of length 0.
    bool ofRows = rows > 0;
    for (py::handle item : items)
        ofRows = ofRows && isSequence(item);
    if (!ofRows) {
        std::vector<com::Variant> elements;
        elements.reserve(rows);
        for (py::handle item : items)
            elements.push_back(toVariant(item));
        return com::Variant(com::SafeArray({{1, static_cast<std::uint32_t>(rows)}}, std::move(elements)));
    }
    // The first row fixes the width for the others.
    const std::size_t columns = py::len(items[0]);
    // Stored with the first index (the row) varying fastest.
    std::vector<com::Variant> elements(rows * columns);
    for (std::size_t row = 0; row < rows; ++row) {
        py::sequence cells = py::reinterpret_borrow<py::sequence>(items[row]);
        // Without this test a shorter row would be read past its end and a longer one cut off. The
        // message counts rows from 1.
        if (cells.size() != columns)
            throw py::value_error(
                "every row of a two-dimensional array must have as many values as the first (" +
                std::to_string(columns) + "); row " + std::to_string(row + 1) + " has " +
                std::to_string(cells.size()));
        // For ((1, 2, 3), (4, 5, 6)) the order stored is 1, 4, 2, 5, 3, 6; the 6, at row 1 and
        // column 2, goes to 1 + 2 * 2 = 5.
        for (std::size_t column = 0; column < columns; ++column)
            elements[row + column * rows] = toVariant(cells[column]);
    }
    return com::Variant(
        com::SafeArray({{1, static_cast<std::uint32_t>(rows)}, {1, static_cast<std::uint32_t>(columns)}},
                       std::move(elements)));
}

// One dimension of an array as nested tuples, the first index outermost.
py::object arrayPython(const com::SafeArray& array, std::size_t dimension, std::size_t offset,
                       std::size_t stride, bool cacheIds) {
    // Only the count is used, so the array's lower bounds do not reach Python.
    const std::size_t count = array.bounds()[dimension].count;
    py::tuple items(count);
    const bool last = dimension + 1 == array.dimensions();
    for (std::size_t i = 0; i < count; ++i) {
        // The stride is the product of the counts of the earlier dimensions. In a 2 by 3 array the
        // second row starts at offset 1 with stride 2 and reads elements 1, 3 and 5.
        std::size_t at = offset + i * stride;
        items[i] = last ? toPython(array.valueAt(at), cacheIds)
                        : arrayPython(array, dimension + 1, at, stride * count, cacheIds);
    }
    return items;
}

} // namespace

// The order of the tests matters where one Python type derives from another. Subclasses are
// accepted along with the type itself.
com::Variant toVariant(py::handle value) {
    if (value.is_none())
        return com::Variant();
    // Before the int test, because bool is a subclass of int and True would otherwise go out as 1.
    if (PyBool_Check(value.ptr()))
        return com::Variant(value.ptr() == Py_True);
    if (PyLong_Check(value.ptr()))
        return integerValue(value);
    if (PyFloat_Check(value.ptr()))
        return com::Variant(PyFloat_AsDouble(value.ptr()));
    if (PyUnicode_Check(value.ptr()))
        return com::Variant(com::utf16(value.cast<std::string>()));
    if (py::isinstance<RemoteObject>(value)) {
        // Only its own thread may hand an object on to a server.
        RemoteObject& object = value.cast<RemoteObject&>();
        object.checkThread();
        return object.value();
    }
    if (py::isinstance<ErrorValue>(value))
        return com::Variant::fromError(value.cast<ErrorValue&>().code);
    const PythonTypes& python = types();
    // One test covers both kinds, since datetime derives from date.
    if (py::isinstance(value, python.date))
        return dateValue(value);
    if (py::isinstance(value, python.decimal))
        return currencyValue(value);
    if (isSequence(value))
        return arrayValue(value);
    // Caught here so that a ByRef inside an array, or anywhere else a plain value is needed, gets
    // its own message.
    if (py::isinstance<ByReference>(value))
        throw py::type_error("quenlow.ByRef is an argument of a call, not a value of its own");
    throw py::type_error("cannot pass a value of type " +
                         py::str(value.get_type().attr("__name__")).cast<std::string>() +
                         " to an automation server");
}

py::object toPython(const com::Variant& given, bool cacheIds) {
    // A value passed by reference is read through first, so the switch sees the kind of what it
    // refers to.
    const com::Variant& value = given.dereferenced();
    switch (value.type()) {
    case com::VarType::Empty:
    case com::VarType::Null:
        return py::none();
    case com::VarType::I2:
        return py::int_(value.i2());
    case com::VarType::I4:
        return py::int_(value.i4());
    case com::VarType::R4:
        return py::float_(value.r4());
    case com::VarType::R8:
        return py::float_(value.r8());
    case com::VarType::Currency:
        // The count of ten-thousandths is scaled back exactly: 125000 becomes Decimal('12.5000').
        return types().decimal(value.currency()).attr("scaleb")(-4);
    case com::VarType::Date:
        return datePython(value.date());
    case com::VarType::BStr:
        return py::str(com::utf8(value.string()));
    case com::VarType::Bool:
        return py::bool_(value.boolean() != com::VARIANT_FALSE);
    case com::VarType::Error:
        return py::cast(ErrorValue{value.error()});
    case com::VarType::Dispatch:
    case com::VarType::Unknown:
        // A null reference becomes None, so a wrapper is made only around an actual object.
        if (!value.unknown())
            return py::none();
        return py::cast(RemoteObject::wrap(value, cacheIds));
    default:
        break;
    }
    if (value.holdsArray()) {
        const com::SafeArray& array = value.array();
        // With no dimensions there is no first bound for arrayPython to read.
        if (array.dimensions() == 0)
            return py::tuple();
        return arrayPython(array, 0, 0, 1, cacheIds);
    }
    throw py::type_error(std::string("an automation value of kind ") + com::typeName(value.type()) +
                         " has no Python form");
}

} // namespace python
