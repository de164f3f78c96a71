// A tab that parsed one text and then another holds what a fresh tab of the
// second text holds: its store, header settings, blocks, scripts and what a
// real run of it writes. Edits of every kind of block line, as a table and
// as a seeded random walk checked after every step.
#include <gtest/gtest.h>

#include "tabstate.h"

#include <random>
#include <string>
#include <vector>

namespace {

// One text as a choice per kind of block line; "" leaves the line out.
struct Kind {
    // The key that kindIndex compares, so the names used in textOf and edits() must match it to
    // the letter.
    const char* name;
    // edits() picks variants by position and firstVariants() takes position 0, so a new variant
    // belongs at the end; inserting one earlier would shift what the existing edits mean.
    std::vector<std::string> variants;
};

// The random walk draws positions in this list, so a kind added, moved or given another variant
// changes the walk that the fixed seed yields.
const std::vector<Kind>& kinds()
{
    static const std::vector<Kind> k = {
        {"program", {"@@orvell type=mono ext=txt", "@@orvell type=multy ext=inp", "@@orvell", ""}},
        {"format", {"", "@@format comm=#_@/* @*/", "@@format inline=[ ]"}},
        {"job", {"", "@@job id=J1 name=beam tag1=a"}},
        {"mtype line", {"@@mtype", "@@mtype itol=2,0,4,2 rtol=0.01,0,4,2"}},
        {"mtype n", {"n int", "", "n real 0.001"}},
        {"mtype t", {"t str", ""}},
        {"edit n", {"n 2 \" count", "n 2.0", "n 2.50 \" other count", ""}},
        {"edit p", {"p 100 \" pressure", "p 130", ""}},
        {"edit t", {"t \"Beam\" \" title", ""}},
        {"math", {"q = p*2", "", "q = p/3 \" third", "m = n*2"}},
        {"enum", {"mat steel=\xC2\xABSteel\xC2\xBB alu=\xC2\xAB" "Alu\xC2\xBB", "", "mat 1=\xC2\xABone\xC2\xBB 2=\xC2\xABtwo\xC2\xBB"}},
        {"ptype", {"pb real", "", "pb int", "pb str"}},
        {"ref", {"pb 216.7", "", "pb 3", "pb {p} 0.01", "pc 1.5 0.1"}},
        {"func", {"", "def proc_make():\n    macroAPI.setMacro('p', 140)"}},
        {"func2",
         {"def edit_info():\n    return 'p ' + str(p)", "", "def edit_proof():\n    return 'bad' if p > 120 else ''"}},
        {"param", {"@@param\np", "", "@@param\np\nn"}},
        {"proc", {"", "@@proc default=2\na solverA x\nb solverB y"}},
        {"chart", {"@@chart num=3 name=Stress\np \xC2\xABPressure\xC2\xBB\nq \xC2\xABQ\xC2\xBB", "", "@@chart\np \xC2\xABP\xC2\xBB"}},
        {"doc", {"", "@@doc num=2 tag=T dofile=1\ndoc line {p}"}},
        {"datafile", {"@@datafile_1 ext=inp comm=**\nload {p} n", "", "@@datafile_2 ext=dat\nsecond {p}"}},
        {"body", {"body n p {p}\nx // tail note", "plain\n@/*\nhidden\n@*/\nafter"}},
    };
    return k;
}

using Choice = std::vector<std::size_t>;   // a variant per kind

std::size_t kindIndex(const std::string& name)
{
    for (std::size_t i = 0; i < kinds().size(); ++i)
        if (name == kinds()[i].name)
            return i;
    // A misspelt name fails the test but still returns a valid index, so the caller can go on
    // without reading out of range.
    ADD_FAILURE() << "no kind " << name;
    return 0;
}

std::string textOf(const Choice& c)
{
    auto line = [&](const char* kind) -> std::string {
        const std::string& v = kinds()[kindIndex(kind)].variants[c[kindIndex(kind)]];
        // An empty variant adds no newline either, so a left-out line leaves no blank line behind.
        return v.empty() ? std::string() : v + "\n";
    };
    auto block = [&](const char* head, std::initializer_list<const char*> lines) {
        std::string body;
        for (const char* k : lines)
            body += line(k);
        // The head goes when all its lines are gone: with variants 3, 2 and 1 for "edit n", "edit
        // p" and "edit t" the text has no @@edit at all.
        return body.empty() ? std::string() : std::string(head) + "\n" + body;
    };
    // The kinds from param to datafile carry their own @@ head within the variant, so they go
    // through line and not block.
    return line("program") + line("format") + line("job") + line("mtype line") + line("mtype n") + line("mtype t") +
           block("@@edit", {"edit n", "edit p", "edit t"}) + block("@@math", {"math"}) + block("@@enum", {"enum"}) +
           block("@@ptype", {"ptype"}) + block("@@ref", {"ref"}) + block("@@func", {"func"}) +
           block("@@func2", {"func2"}) + line("param") + line("proc") + line("chart") + line("doc") +
           line("datafile") + "@@end\n" + line("body");
}

class ReparseTest : public TabStateTest {};

// The base text has no format, job, func, proc or doc, whose first variant is empty. An edit that
// deletes one of these therefore goes from a changed choice to the base.
Choice firstVariants() { return Choice(kinds().size(), 0); }

// Takes the choice by value, so base stays as it is and calls can be nested to change several
// kinds.
Choice with(Choice c, const char* kind, std::size_t variant)
{
    c[kindIndex(kind)] = variant;
    return c;
}

struct Edit {
    const char* what;
    Choice from;
    Choice to;
};

// Every kind of block line, removed or changed.
std::vector<Edit> edits()
{
    const Choice base = firstVariants();
    // The numbers are positions in variants: with(base, "ref", 4) replaces "pb 216.7" by "pc 1.5
    // 0.1".
    std::vector<Edit> e = {
        {"ref deleted", base, with(base, "ref", 1)},
        {"ref of another property", base, with(base, "ref", 4)},
        {"mtype deleted, 2.0 stays a real", with(with(base, "edit n", 1), "mtype n", 0),
         with(with(base, "edit n", 1), "mtype n", 1)},
        {"mtype with tolerance deleted", with(base, "mtype n", 2), with(base, "mtype n", 1)},
        {"ptype int deleted", with(with(base, "ptype", 2), "ref", 2), with(with(base, "ptype", 1), "ref", 2)},
        {"ptype int to real", with(base, "ptype", 2), base},
        {"enum deleted", base, with(base, "enum", 1)},
        {"enum choices changed", base, with(base, "enum", 2)},
        {"edit value changed", base, with(base, "edit n", 2)},
        {"edit line deleted", base, with(base, "edit p", 2)},
        {"comment deleted", base, with(base, "edit n", 1)},
        {"math changed", base, with(base, "math", 2)},
        {"math deleted", base, with(base, "math", 1)},
        {"program type changed", with(base, "program", 1), base},
        {"program line deleted, a plain deck", base, with(base, "program", 3)},
        {"comment marks deleted", with(base, "format", 1), base},
        {"inline marks deleted", with(base, "format", 2), base},
        {"job deleted", with(base, "job", 1), base},
        {"tolerances deleted", with(base, "mtype line", 1), base},
        {"chart without its number", base, with(base, "chart", 2)},
        {"chart deleted", base, with(base, "chart", 1)},
        {"doc deleted", with(base, "doc", 1), base},
        {"datafile renumbered", base, with(base, "datafile", 2)},
        {"processors deleted", with(base, "proc", 1), base},
        {"edit_info deleted", base, with(base, "func2", 1)},
        {"edit_info to edit_proof", base, with(base, "func2", 2)},
        {"proc_make deleted", with(base, "func", 1), base},
        {"param deleted", with(base, "param", 2), with(base, "param", 1)},
        {"comment block", base, with(base, "body", 1)},
    };
    return e;
}

TEST_F(ReparseTest, EditedTabHoldsWhatAFreshTabHolds)
{
    for (const Edit& edit : edits()) {
        SCOPED_TRACE(edit.what);
        const std::string a = textOf(edit.from);
        const std::string b = textOf(edit.to);
        ASSERT_NE(a, b);
        const std::string expected = fresh(b);
        std::string folder;
        const int tab = openTab(a, folder);
        parse(tab, a, folder);
        // Running the first text too means that what a run leaves behind is also there to leak
        // into the second; its output is not compared.
        runOutput(state, boxes, tab, folder);
        // Kept in a variable because the operands of + have no fixed order, and the parse must
        // come before the run.
        const std::string parsed = parse(tab, b, folder);
        EXPECT_EQ(parsed + runOutput(state, boxes, tab, folder), expected) << "from\n" << a << "to\n" << b;
    }
}

// Random edits of one tab, each compared with a fresh tab of its text.
TEST_F(ReparseTest, RandomEditsKeepNothingOfEarlierTexts)
{
    // The standard fixes the numbers this generator gives for a seed, and % is used in place of a
    // distribution, whose results may differ between libraries, so a failing step can be repeated.
    std::mt19937 random(62);
    Choice now = firstVariants();
    std::string folder;
    const int tab = openTab(textOf(now), folder);
    // This tab is not reopened during the walk, so leftovers of earlier steps can add up.
    parse(tab, textOf(now), folder);
    for (int step = 0; step < 40; ++step) {
        const std::size_t k = random() % kinds().size();
        // The draw may hit the variant already in place; the step then parses the same text again,
        // which must also change nothing.
        now[k] = random() % kinds()[k].variants.size();
        const std::string text = textOf(now);
        SCOPED_TRACE("step " + std::to_string(step) + ", " + kinds()[k].name + "\n" + text);
        const std::string expected = fresh(text);
        const std::string parsed = parse(tab, text, folder);
        // Stops at the first difference, since later steps would start from a tab that is already
        // wrong.
        ASSERT_EQ(parsed + runOutput(state, boxes, tab, folder), expected);
    }
}

} // namespace
