// Library-internal state and helpers of the localizer (not exported).
#pragma once

#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "errorlist.h"
#include "PhyVal.h"

namespace tolvane_loc {

// Dictionaries: id -> key -> text (looked up without copying the key).
using Dictionary = std::map<std::wstring, std::wstring, std::less<>>;
std::map<std::wstring, Dictionary>& Dictionaries();
std::wstring& CurrentDictionaryId();
ErrorList& Errors();

// Key and text of one dictionary line.
std::pair<std::wstring, std::wstring> ParseDictionaryLine(const std::wstring& line);

// folder + "/" + name, as a UTF-8 path and as the wide text messages quote.
std::wstring JoinPath(const wchar_t* folder, const wchar_t* name);

// The unit table and its rebuild from the built-in resource.
std::vector<TolvaneLibs::Localize::Phyval::ValueType>& UnitTable();
const TolvaneLibs::Localize::Phyval::ValueType* FindUnitByCode(int code);
// The resource text (byte-order mark included).
std::wstring ResourceText();
// exportPath empty: no export. Returns 0.
int BuildUnitTable(const std::string& exportPath);

// Splits into at most n fields; fewer than n gives none.
std::vector<std::wstring> SplitFields(const std::wstring& line, size_t n);
// Graphic in the explicit sense the unit table and value dictionaries use.
bool IsGraphicChar(wchar_t c);

// Value dictionaries: id -> code -> (name, text).
using ValueDictionary = std::map<int, std::pair<std::wstring, std::wstring>>;
std::map<std::wstring, ValueDictionary>& ValueDictionaries();
ErrorList& ValueErrors();
void LoadValueDictionary(const wchar_t* folder, const wchar_t* fileName);

} // namespace tolvane_loc
