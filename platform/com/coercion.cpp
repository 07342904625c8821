#include "platform/com/coercion.h"

#include "platform/com/dispatch.h"
#include "platform/com/number_text.h"
#include "platform/com/text.h"

#include <charconv>
#include <cmath>
#include <limits>

namespace com {

namespace {

// A number that the value stands for, if it stands for one.
HRESULT toDouble(const Variant& value, double& out) {
    switch (value.type()) {
    case VarType::Empty:
        out = 0;
        return S_OK;
    case VarType::I2:
        out = value.i2();
        return S_OK;
    case VarType::I4:
        out = value.i4();
        return S_OK;
    case VarType::R4:
        out = value.r4();
        return S_OK;
    case VarType::R8:
        out = value.r8();
        return S_OK;
    case VarType::Date:
        out = value.date();
        return S_OK;
    case VarType::Currency:
        // Currency is a whole count of ten-thousandths: 12345 stands for 1.2345.
        out = static_cast<double>(value.currency()) / 10000.0;
        return S_OK;
    case VarType::Bool:
        // True is -1 in automation, so it becomes -1 as an integer and not 1.
        out = value.boolean() ? -1 : 0;
        return S_OK;
    case VarType::BStr: {
        std::string text = utf8(value.string());
        std::size_t begin = text.find_first_not_of(" \t");
        std::size_t end = text.find_last_not_of(" \t");
        if (begin == std::string::npos)
            return DISP_E_TYPEMISMATCH;
        std::string_view trimmed(text.data() + begin, end - begin + 1);
        // from_chars takes neither leading blanks nor a plus sign, so both are removed first: "
        // +12 " is parsed as 12.
        if (!trimmed.empty() && trimmed.front() == '+')
            trimmed.remove_prefix(1);
        auto [last, status] = std::from_chars(trimmed.data(), trimmed.data() + trimmed.size(), out);
        if (status == std::errc::result_out_of_range)
            return DISP_E_OVERFLOW;
        // Parsing must use up the whole text: "12abc" stops at the a and fails, while "1e999" has
        // already returned overflow above. Words are tried only now, and "True" gives -1 just as
        // the boolean does.
        if (status != std::errc() || last != trimmed.data() + trimmed.size()) {
            if (equalsIgnoringCase(value.string(), std::string_view("True"))) {
                out = -1;
                return S_OK;
            }
            if (equalsIgnoringCase(value.string(), std::string_view("False"))) {
                out = 0;
                return S_OK;
            }
            return DISP_E_TYPEMISMATCH;
        }
        return S_OK;
    }
    default:
        return DISP_E_TYPEMISMATCH;
    }
}

// Automation rounds half to even when it turns a number into an integer.
HRESULT toInteger(double number, double minimum, double maximum, std::int64_t& out) {
    // NaN compares false with both bounds, so it would pass the range test below and reach the
    // cast.
    if (std::isnan(number))
        return DISP_E_OVERFLOW;
    // With the default rounding mode 2.5 gives 2 and 3.5 gives 4. Rounding comes before the range
    // test, so for an I2 32767.4 fits, but 32767.5 becomes 32768 and overflows.
    double rounded = std::nearbyint(number);
    if (rounded < minimum || rounded > maximum)
        return DISP_E_OVERFLOW;
    out = static_cast<std::int64_t>(rounded);
    return S_OK;
}

} // namespace

HRESULT changeType(const Variant& source, VarType to, Variant& out) {
    const Variant& in = source.dereferenced();
    if (in.type() == to) {
        out = in;
        return S_OK;
    }
    if (to == VarType::Variant) {
        out = in;
        return S_OK;
    }
    if (in.isNull() && to != VarType::BStr)
        return DISP_E_TYPEMISMATCH;
    if (in.holdsArray() || in.type() == VarType::Error || in.isNull())
        return DISP_E_TYPEMISMATCH;
    // An object converts only to another interface pointer; no default property is read to get a
    // number or text from it.
    if (in.isObject()) {
        if (to == VarType::Unknown) {
            out = Variant::fromUnknown(ComPtr<IUnknown>(in.unknown()));
            return S_OK;
        }
        if (to == VarType::Dispatch) {
            auto dispatch = ComPtr<IUnknown>(in.unknown()).query<IDispatch>();
            if (!dispatch)
                return E_NOINTERFACE;
            out = Variant(std::move(dispatch));
            return S_OK;
        }
        return DISP_E_TYPEMISMATCH;
    }

    if (to == VarType::BStr) {
        switch (in.type()) {
        case VarType::Empty:
            out = Variant(std::u16string());
            return S_OK;
        case VarType::Bool:
            out = Variant(std::u16string(in.boolean() ? u"True" : u"False"));
            return S_OK;
        case VarType::R4:
            // A float carries about 7 significant digits; at the 15 used below, 0.1 would come out
            // as 0.100000001490116.
            out = Variant(utf16(formatGeneral(in.r4(), 7, '.')));
            return S_OK;
        default:
            break;
        }
        double number = 0;
        if (HRESULT hr = toDouble(in, number); failed(hr))
            return hr;
        out = Variant(utf16(formatGeneral(number, 15, '.')));
        return S_OK;
    }

    double number = 0;
    if (HRESULT hr = toDouble(in, number); failed(hr))
        return hr;
    std::int64_t integer = 0;
    switch (to) {
    case VarType::Empty:
        out.clear();
        return S_OK;
    case VarType::I2:
        if (HRESULT hr = toInteger(number, -32768, 32767, integer); failed(hr))
            return hr;
        out = Variant::fromI2(static_cast<std::int16_t>(integer));
        return S_OK;
    case VarType::I4:
        if (HRESULT hr = toInteger(number, -2147483648.0, 2147483647.0, integer); failed(hr))
            return hr;
        out = Variant(static_cast<std::int32_t>(integer));
        return S_OK;
    case VarType::R4:
        // Only a finite number can overflow here; an infinity or NaN passes on to the float.
        if (std::isfinite(number) && std::fabs(number) > std::numeric_limits<float>::max())
            return DISP_E_OVERFLOW;
        out = Variant(static_cast<float>(number));
        return S_OK;
    case VarType::R8:
        out = Variant(number);
        return S_OK;
    case VarType::Date:
        out = Variant::fromDate(number);
        return S_OK;
    case VarType::Currency: {
        double scaled = number * 10000.0;
        // The bounds are -2^63 and the largest double below 2^63, because 2^63 itself does not fit
        // the integer. For 1.23456 the scaled 12345.6 rounds to 12346, which stands for 1.2346.
        if (HRESULT hr = toInteger(scaled, -9.2233720368547758e18, 9.2233720368547748e18, integer);
            failed(hr))
            return hr;
        out = Variant::fromCurrency(integer);
        return S_OK;
    }
    case VarType::Bool:
        out = Variant(number != 0);
        return S_OK;
    default:
        return DISP_E_TYPEMISMATCH;
    }
}

} // namespace com
