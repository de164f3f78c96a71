// Texts of coded messages per language, loaded from the LANG/ERR dictionaries.
// Dictionary file: the first line's first word is the language id; then one
// message a line, "CODE text", where "\n" in text stands for a line break.
// Blank lines and lines starting with "#" are skipped. UTF-8.
#pragma once

// A shared library of its own, so the program and the bridge library share
// one set of dictionaries.
#define ORV_ERRSTRINGS_API __attribute__((visibility("default")))

// The key under which a caller looks up its own table: the code itself.
// The pointer stays valid until the next call.
ORV_ERRSTRINGS_API const wchar_t* GetFormat(const wchar_t* code);
// Writes the message for code with "%s"/"% s" filled by first and second into
// buffer (at most size wide characters with the terminating zero). Without a
// text for code it writes the code followed by the non-empty arguments.
// Returns the number of characters written without the zero, -1 on bad args.
ORV_ERRSTRINGS_API int ErrStr(wchar_t* buffer, int size, const wchar_t* code,
                              const wchar_t* first, const wchar_t* second);
// Loads folder + "/" + file. 0 on success, -2 when it cannot be read, -1 when
// it has no language id. A dictionary of the same id is replaced. The first
// dictionary loaded becomes current.
ORV_ERRSTRINGS_API int LoadDict(const wchar_t* folder, const wchar_t* file);
// 0 and the dictionary becomes current when one of that id is loaded, else -1.
ORV_ERRSTRINGS_API int UseLang(const wchar_t* id);
// Forgets every dictionary (for tests and reloads).
ORV_ERRSTRINGS_API void ClearDicts();
