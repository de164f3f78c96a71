// Decks whose Python functions are defined in each form Python accepts, for
// the tables that run those functions wherever they run.
#pragma once

#include <string>
#include <vector>

namespace orvtest {

// One way to write a function: NAME stands for its name, EXPR for what it
// returns. extra: a definition after the file's five.
struct DefinitionForm {
    std::string row;
    std::string text;
    std::string extra = std::string();
};

// The plain form first: every other form runs as it runs.
inline std::vector<DefinitionForm> definitionForms()
{
    return {
        {"plain", "def NAME():\n    return EXPR"},
        {"one line", "def NAME(): return EXPR"},
        {"statements after the colon", "def NAME(): r = EXPR; return r"},
        {"a backslash after the colon", "def NAME(): \\\n    return EXPR"},
        {"annotations and defaults",
         "def NAME(k: 'a:b' = (1), f=lambda q: q, *, s: str = \")(:\") -> 'r:(': return f(EXPR)"},
        {"a lambda as the return annotation", "def NAME() -> lambda: 0: return EXPR"},
        {"a comment after the colon", "def NAME():  # says: what (it) gives\n    return EXPR"},
        {"a header on two lines", "def NAME(k=1,\n         j=(2)):\n    return EXPR"},
        {"decorators", "@(lambda f: f)\n# between them\n@(lambda f: f)\ndef NAME(): return EXPR"},
        {"a nested definition", "def NAME():\n    def inner(): return EXPR\n    return inner()"},
        {"def in a string and in a name", "def NAME():\n    b = a\n    undefined = 'def x(): pass'\n    return EXPR"},
        {"the checks' names in a body",
         "def NAME():\n    c = 'edit_proof() and proc_make() run later'\n    return EXPR"},
        {"a global declaration", "def NAME():\n    global a\n    return EXPR"},
        {"an async definition beside them", "def NAME(): return EXPR", "async def later(): return a"},
    };
}

inline std::string replaced(std::string text, const std::string& from, const std::string& to)
{
    for (std::size_t p = 0; (p = text.find(from, p)) != std::string::npos; p += to.size())
        text.replace(p, from.size(), to);
    return text;
}

// A deck whose block ("func", "func2" or "func3") defines the file's helper
// twice(), proc_init(), proc_make(), edit_proof() and edit_info() in form,
// the one that comes last (rotated by turn) on the block's last lines unless
// form has an extra definition. a is 7; plan (a list and a batch block)
// follows the block; the data text is "{twice()} note started".
inline std::string formDeck(const DefinitionForm& form, const std::string& block, int turn,
                            const std::string& plan = std::string())
{
    const std::vector<std::pair<std::string, std::string>> functions = {
        {"twice", "2*a"},
        {"proc_init", "macroAPI.setMacro('started', 'init %s' % a)"},
        {"proc_make", "macroAPI.setMacro('note', 'made %s' % a)"},
        {"edit_proof", "'' if a < 100 else 'too big'"},
        {"edit_info", "'a=%s' % a"},
    };
    std::string lines;
    for (std::size_t i = 0; i < functions.size(); ++i) {
        const auto& f = functions[(i + static_cast<std::size_t>(turn)) % functions.size()];
        lines += replaced(replaced(form.text, "NAME", f.first), "EXPR", f.second) + "\n";
    }
    if (!form.extra.empty())
        lines += form.extra + "\n";
    return "@@orvell type=mono ext=txt\n@@mtype\na int\nnote str\nstarted str\n"
           "@@edit\na 7\nnote \"none\"\nstarted \"none\"\n@@" + block + "\n" + lines + plan +
           "@@end\n{twice()} note started\n";
}

} // namespace orvtest
