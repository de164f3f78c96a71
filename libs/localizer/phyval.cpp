// Values with errors and units over the unit table.
#include "PhyVal.h"

#include <charconv>
#include <cmath>
#include <locale>
#include <stdexcept>

#include "internal.h"

namespace TolvaneLibs {
namespace Localize {
namespace Phyval {

namespace {

const char* const kNoDimension = "The physical dimension of the number is not defined.";
const char* const kMismatch = "Codes of physical quantities do not match.";

bool isUnitCode(int code)
{
    return code >= 100 && code % 1000 != 0;
}

// A unit can take part in a conversion only with a usable factor: a zero
// factor would turn every conversion into 0/0.
bool convertible(const ValueType* u)
{
    return u && u->factor != 0.0 && std::isfinite(u->factor);
}

struct Rounded {
    double value;
    int decimals; // -1: not rounded
};

// Rounds to the smallest power of ten not below the total error. A total error
// that is not a positive number leaves the value as it is; the step stays
// within 1e-9 .. 1e9 so the scaling always ends.
Rounded roundToError(double value, double total)
{
    if (!(total > 0.0) || !std::isfinite(total) || !std::isfinite(value))
        return {value, -1};
    double up = 1.0;
    int ups = 0;
    while (total < 1.0 && ups < 9) {
        total *= 10.0;
        up *= 10.0;
        ++ups;
    }
    double down = 1.0;
    int downs = 0;
    while (total > 1.0 && downs < 9) {
        total /= 10.0;
        down *= 10.0;
        ++downs;
    }
    const double scaled = value * up / down;
    if (std::fabs(scaled) >= 9007199254740992.0) // already integral at this step
        return {value, ups};
    return {std::round(scaled) * down / up, ups};
}

std::wstring printNumber(const Rounded& r, wchar_t separator)
{
    char buf[512];
    std::to_chars_result res = r.decimals >= 0
        ? std::to_chars(buf, buf + sizeof buf, r.value, std::chars_format::fixed, r.decimals)
        : std::to_chars(buf, buf + sizeof buf, r.value);
    std::wstring out;
    if (res.ec != std::errc())
        return out;
    for (const char* p = buf; p != res.ptr; ++p)
        out.push_back(*p == '.' ? separator : static_cast<wchar_t>(*p));
    return out;
}

// The decimal point of the user's locale (from the environment), read from the
// locale object itself so nothing process-wide is switched; the classic point
// when that locale is not installed.
wchar_t userDecimalPoint()
{
    try {
        std::locale user("");
        return std::use_facet<std::numpunct<wchar_t>>(user).decimal_point();
    } catch (...) {
        return L'.';
    }
}

} // namespace

ValueType::ValueType(int code, double factor, const wchar_t* shortName, const wchar_t* longName)
    : code(code), factor(factor), shortName(shortName ? shortName : L""), longName(longName ? longName : L"")
{
}
ValueType::ValueType(const ValueType&) = default;
ValueType::ValueType(ValueType&&) noexcept = default;
ValueType& ValueType::operator=(const ValueType&) = default;
ValueType& ValueType::operator=(ValueType&&) noexcept = default;
ValueType::~ValueType() = default;

int ValueType::GetSid() const
{
    return code < 100 ? 0 : code % 1000;
}

int ValueType::GetStype() const
{
    return code < 100 ? code : code / 1000;
}

Double::Double(double value, double absError, double relError, int code)
    : value(value), absError(absError), relError(relError), unitCode(0)
{
    if (isUnitCode(code) && tolvane_loc::FindUnitByCode(code))
        unitCode = code;
}

Double::Double(double value, double absError, double relError, const wchar_t* name)
    : value(value), absError(absError), relError(relError), unitCode(0)
{
    if (!name)
        return;
    for (const ValueType& row : tolvane_loc::UnitTable()) {
        if (isUnitCode(row.code) && (row.longName == name || row.shortName == name)) {
            unitCode = row.code;
            return;
        }
    }
}

Double::Double(const Double&) = default;
Double& Double::operator=(const Double&) = default;
Double::~Double()
{
    unitCode = 0;
}

const ValueType* Double::Unit() const
{
    return isUnitCode(unitCode) ? tolvane_loc::FindUnitByCode(unitCode) : nullptr;
}

double Double::T()
{
    return value * relError + absError;
}

double Double::Ts(double k)
{
    return T() * k;
}

double Double::Vs(double k)
{
    return Unit()->factor * value / k;
}

void Double::CheckCorrect()
{
    if (!Unit())
        throw std::invalid_argument(kNoDimension);
}

void Double::CheckCorrect(Double other)
{
    const ValueType* mine = Unit();
    const ValueType* theirs = other.Unit();
    if (!mine || !theirs)
        throw std::invalid_argument(kNoDimension);
    if (mine->GetStype() != theirs->GetStype())
        throw std::invalid_argument(kMismatch);
    if (!convertible(mine) || !convertible(theirs))
        throw std::invalid_argument(kNoDimension);
}

Double Double::operator+(Double other)
{
    CheckCorrect(other);
    Double r(*this);
    r.value = value + other.Vs(Unit()->factor);
    return r;
}

Double Double::operator-(Double other)
{
    CheckCorrect(other);
    Double r(*this);
    r.value = value - other.Vs(Unit()->factor);
    return r;
}

Double Double::operator*(double k)
{
    CheckCorrect();
    Double r(*this);
    r.value = value * k;
    return r;
}

Double Double::operator/(double k)
{
    CheckCorrect();
    Double r(*this);
    r.value = value / k;
    return r;
}

bool Double::operator>(Double other)
{
    CheckCorrect(other);
    return value > other.Vs(Unit()->factor);
}

bool Double::operator<(Double other)
{
    CheckCorrect(other);
    return value < other.Vs(Unit()->factor);
}

bool Double::operator==(Double other)
{
    CheckCorrect(other);
    return value == other.Vs(Unit()->factor);
}

Double Double::ConvertTo(double absError, double relError, int code)
{
    CheckCorrect();
    if (code == unitCode)
        return *this;
    Double target(0.0, absError, relError, code);
    target.CheckCorrect(*this);
    return Double(Vs(target.Unit()->factor), absError, relError, code);
}

double Double::Return()
{
    return roundToError(value, T()).value;
}

std::wstring Double::to_string()
{
    return printNumber(roundToError(value, T()), userDecimalPoint());
}

std::wstring Double::to_string(wchar_t separator)
{
    return printNumber(roundToError(value, T()), separator);
}

} // namespace Phyval
} // namespace Localize
} // namespace TolvaneLibs
