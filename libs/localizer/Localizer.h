// Language dictionaries of tolvane_Brimora_Localizer: load, switch, look texts up.
//
// Texts are wchar_t strings (UTF-32 on Linux); dictionary files are UTF-8.
// Nothing here throws: problems go to the error list read with GetErrorsCount/GetError.
#pragma once

#include "localizer_export.h"

extern "C" {

// Loads folder + "/" + fileName; the file's first word becomes the current
// dictionary id. Returns -2 when the file cannot be opened, -1 when loading
// failed, otherwise the number of problems met in this file (0: clean).
TOLVANE_LOC_API int LoadDictionary(const wchar_t* folder, const wchar_t* fileName);

// 0 and the dictionary becomes current; -1 (EL112 listed) when it is not loaded.
TOLVANE_LOC_API int UseLanguage(const wchar_t* id);

// Text of key in the current dictionary, or "" (EL121 listed). The pointer
// stays valid while the library is loaded.
TOLVANE_LOC_API const wchar_t* LANG(const wchar_t* key);

TOLVANE_LOC_API void ClearErrors();
TOLVANE_LOC_API int GetErrorsCount();

// Message at index; out-of-range indexes give the last one, an empty list "".
// Valid until the error list changes.
TOLVANE_LOC_API const wchar_t* GetError(int index);

} // extern "C"
