// Physical values of tolvane_Brimora_Localizer: the unit table, values with
// errors and units, and the value dictionaries.
#pragma once

#include <string>

#include "localizer_export.h"

namespace TolvaneLibs {
namespace Localize {
namespace Phyval {

// One unit-table row. code = quantity * 1000 + unit number; below 100 the
// row names the quantity itself and has no unit.
class TOLVANE_LOC_API ValueType {
public:
    ValueType(int code, double factor, const wchar_t* shortName, const wchar_t* longName);
    ValueType(const ValueType&);
    ValueType(ValueType&&) noexcept;
    ValueType& operator=(const ValueType&);
    ValueType& operator=(ValueType&&) noexcept;
    ~ValueType();

    int GetSid() const;   // unit number, 0 for a quantity row
    int GetStype() const; // quantity number

    int code;
    double factor; // to the quantity's base unit (factor 1.0)
    std::wstring shortName;
    std::wstring longName;
};

// A measured value with absolute and relative error and a unit. The unit is
// kept by its code and looked up in the current table on use, so rebuilding
// the table never leaves a value pointing at a freed row.
// Operations that need the unit throw std::invalid_argument.
class TOLVANE_LOC_API Double {
public:
    Double(double value, double absError, double relError, int code);
    // First unit row whose long or short name equals name exactly.
    Double(double value, double absError, double relError, const wchar_t* name);
    Double(const Double&);
    Double& operator=(const Double&);
    ~Double();

    Double operator+(Double other);
    Double operator-(Double other);
    Double operator*(double k);
    Double operator/(double k);
    bool operator>(Double other);
    bool operator<(Double other);
    bool operator==(Double other);

    Double ConvertTo(double absError, double relError, int code);

    // The value rounded to its total error (value * relError + absError).
    double Return();
    // The rounded value with the user's decimal separator.
    std::wstring to_string();
    // The rounded value with the given decimal separator.
    std::wstring to_string(wchar_t separator);

    // The unit row in the current table, or nullptr when the dimension is undefined.
    const ValueType* Unit() const;

    double value;
    double absError;
    double relError;
    int unitCode; // 0: no unit

private:
    double T();
    double Ts(double k);
    double Vs(double k);
    void CheckCorrect();
    void CheckCorrect(Double other);
};

} // namespace Phyval
} // namespace Localize
} // namespace TolvaneLibs

extern "C" {

// Rebuild the unit table from the library's own resource, then load the value
// dictionary folder + "/LANG/" + language + "-val.txt". Always 0.
TOLVANE_LOC_API int Init(const wchar_t* folder, const wchar_t* language);
// Rebuild the unit table, then load folder + "/lang-val.text". Always 0.
TOLVANE_LOC_API int Init0(const wchar_t* folder);
// Write the resource text to "phyval.txt" in the working folder, then rebuild
// the unit table. Always 0.
TOLVANE_LOC_API int ExportPhyVal();

} // extern "C"
