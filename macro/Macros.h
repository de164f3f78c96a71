// Macro store of one open file: types, enums, references, values, comments.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

// One enum macro: its values, their display texts and the selected index.
struct MacroEnum {
    std::string name;
    std::string auxText;
    std::vector<std::string> values;
    std::vector<std::string> texts;
    std::string typeWord;
    int32_t current = 0;

    // Copy of values[index]; an empty text for an index outside the list.
    std::string valueAt(int32_t index) const;
};

// Whether any value of the enum is no number: then, without a type line, the
// enum is a "str" macro (typeCheck).
bool enumHoldsText(const MacroEnum& record);

// Builds an enum record from a line "name v1=«text1» v2=«text2»".
// Guillemets are found by their last byte, so UTF-8 and CP1251 both work.
MacroEnum enumCreate(std::string line);

// Shared by the main program and the scripting bridge: one definition, one
// field order. Every value is held as text.
class Macros {
public:
    Macros();

    std::string typeWords;
    std::map<std::string, MacroEnum> enums;
    std::map<std::string, std::vector<std::string>> macroTypes;
    std::map<std::string, std::vector<std::string>> propTypes;
    std::map<std::string, std::string> refs;
    std::map<std::string, std::string> values;
    std::map<std::string, std::string> comments;
    std::vector<std::string> realSpec;
    std::vector<std::string> intSpec;

    // While one lives, GetMacro and typeCheck trace into one open stream each
    // rather than opening their trace files per call (an expansion reads
    // thousands).
    class TraceSession {
    public:
        TraceSession();
        ~TraceSession();
        TraceSession(const TraceSession&) = delete;
        TraceSession& operator=(const TraceSession&) = delete;

    private:
        bool owner_ = false;
    };

    // Reads and small updates (Macros.cpp).
    std::string GetMacro(const std::string& name, bool screening);
    std::vector<std::string> GetMacroDescriptor(const std::string& name) const;
    std::string GetMacroComment(const std::string& name) const;
    // The stored record, or nullptr when there is no enum of that name.
    MacroEnum* GetEnumRecord(const std::string& name);
    const MacroEnum* GetEnumRecord(const std::string& name) const;
    // The value a name stands for wherever a macro's name is read: its
    // value, else the selected choice of its enum. False for neither.
    bool StandsFor(const std::string& name, std::string& value) const;
    std::string NameSearch(int32_t index);
    // The declared type word; without a type line "str" for an enum that
    // holds a word, "real" for any other name.
    std::string typeCheck(const std::string& name) const;
    void changeMacros(const std::string& name, const std::string& value);
    bool hasMacroValue(const std::string& name) const;
    bool hasMacroType(const std::string& name) const;
    bool hasPropType(const std::string& name) const;
    bool CheckRef(const std::string& name);
    std::string GetType(const std::string& name) const;
    std::string GetRef(const std::string& name);
    // place: where the line that gave text stands, which a refused piece names.
    // False (after PE036) when a piece is refused: nothing changes then.
    bool setIntSpec(std::string text, const std::string& place = std::string());
    bool setRealSpec(std::string text, const std::string& place = std::string());

    // Registration with checks (macroreg.cpp). Rejections are logged as coded
    // messages, which end with place (where the file's line stands) when it
    // is given; nothing here throws on bad input.
    bool AddLog(std::string value, std::string name, const std::string& place = std::string());
    void AddCommLog(std::string name, std::string comment);
    // Replaces a record of the same name: the choices follow the text. Each
    // choice becomes the text an edit value of the enum's type becomes;
    // false, logged as for an edit value, when the type refuses one (the
    // record in place stays).
    bool AddEnum(std::string name, MacroEnum record, const std::string& place = std::string());
    bool AddTypeLog(std::string name, std::string descriptor, const std::string& place = std::string());
    bool AddPTypeLog(std::string name, std::string descriptor, const std::string& place = std::string());
    // False, after PE013 or PE015, when the reference is no value of the
    // property's type or its tolerance no number; line (where the ref line
    // stands, when given) ends the message's second argument.
    bool AddRef(std::string name, std::string refText, const std::string& line = std::string());
};
