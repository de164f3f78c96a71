// Sections and subsections: lookup, error-log lines, member names, handles and workers.
#include "cfg_fixture.h"
#include "json5_parser.h"

using namespace cfgtest;

namespace {

// Covers the kinds of value a section name can lead to: an object, null, a number, and an object
// whose members are again an object, a null and a text.
const char* const kFile = R"({
  Plain: {iA: 1},
  Empty: null,
  Number: 5,
  Outer: {Inner: {iB: 2}, Nil: null, Scalar: 'x', iC: 3},
})";

// Null counts as an existing section without members, so Empty and Outer/Nil are found but yield
// the default. Asking for a subsection of null is an error, though. For Number/Inner the complaint
// is about Number itself, because the outer value is checked before the subsection is looked up.
TEST_F(CfgTest, SectionLookup) {
    const struct {
        const wchar_t* name;
        const wchar_t* sub;
        bool found;
        const char* line;  // "" when none
        const wchar_t* key;  // an int member read through the handle
        // The value -1 is also the default passed to ParamInt, so it doubles as the mark for a
        // member that is not found.
        int value;
    } cases[] = {
        {L"Plain", L"", true, "", L"iA", 1},
        {L"Absent", L"", false, "JSON does not contain section with key \"Absent\"", L"iA", -1},
        {L"Empty", L"", true, "", L"iA", -1},
        {L"Empty", L"Inner", false, "Section \"Empty\" is not object", L"iB", -1},
        {L"Number", L"", false, "Section \"Number\" is not object", L"iA", -1},
        {L"Number", L"Inner", false, "Section \"Number\" is not object", L"iA", -1},
        {L"Outer", L"Inner", true, "", L"iB", 2},
        {L"Outer", L"", true, "", L"iC", 3},
        {L"Outer", L"Lost", false, "Section \"Outer\" dont contains subsection \"Lost\"", L"iB", -1},
        {L"Outer", L"Nil", true, "", L"iB", -1},
        {L"Outer", L"Scalar", false, "Section \"Outer/Scalar\" is not object", L"iB", -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(toNarrow(c.name) + "/" + toNarrow(c.sub));
        // Each row starts without a log file, so errorLog() holds the lines of that row alone.
        std::filesystem::remove(dir + "/UsrConfig_errorLog.txt");
        auto p = open(kFile);
        bool found = !c.found;
        // The caller owns the returned handle. It is non-null even when the section is not found,
        // which is why it can be used below without a check.
        std::unique_ptr<JSON5Section> s(p->Section(c.name, found, true, true, c.sub));
        EXPECT_EQ(found, c.found);
        const std::string before = errorLog();
        EXPECT_EQ(before, *c.line ? std::string(c.line) + "\n" : "");
        bool valueFound = false;
        EXPECT_EQ(s->ParamInt(c.key, -1, valueFound, L"", false), c.value);
        EXPECT_EQ(valueFound, c.value != -1);
        // A missing section answers without lines of its own.
        if (!c.found) {
            EXPECT_EQ(errorLog(), before);
        }
    }
}

// Names of members of any kind are listed, including the comment text, not just those holding
// objects.
TEST_F(CfgTest, ObjectNamesInSortedOrder) {
    auto p = open(R"({S: {zeta: {}, alpha: {}, 'm\u00e9': {}, iX_comment_EN: 'c'}, E: {}})");
    bool found = false;
    int count = -1;
    auto s = section(*p, L"S");
    const wchar_t** names = s->GetObjectNames(count, found);
    ASSERT_EQ(count, 4);
    EXPECT_TRUE(found);
    std::vector<std::wstring> got;
    for (int i = 0; i < count; ++i) {
        got.emplace_back(names[i]);
        // The caller owns both levels: each name is an array of its own, and the pointer array is
        // released after the loop.
        delete[] names[i];
    }
    delete[] names;
    EXPECT_EQ(got, (std::vector<std::wstring>{L"alpha", L"iX_comment_EN", L"m\u00e9", L"zeta"}));

    // An empty section and a missing one look alike here: count 0 and found false. delete[]
    // accepts null, so releasing the result works whether or not an array was allocated.
    for (const wchar_t* name : {L"E", L"Missing"}) {
        auto e = section(*p, name);
        found = true;
        names = e->GetObjectNames(count, found);
        EXPECT_EQ(count, 0);
        EXPECT_FALSE(found);
        delete[] names;
    }
}

// Requested keys belong to the worker behind a handle, not to the section: two lookups of Plain
// can each read iA once.
TEST_F(CfgTest, EachHandleHasItsOwnRequestedKeys) {
    auto p = open(kFile);
    auto a = section(*p, L"Plain", L"", true, false);
    auto b = section(*p, L"Plain", L"", false, true);
    bool found = false;
    EXPECT_EQ(a->ParamInt(L"iA", 0, found, L"", false), 1);
    EXPECT_EQ(b->ParamInt(L"iA", 0, found, L"", false), 1);
    EXPECT_THROW(a->ParamInt(L"iA", 0, found, L"", false), std::string);
    // Copies of a handle share its worker, and so its requested keys.
    JSON5Section copy = *b;
    EXPECT_THROW(copy.ParamInt(L"iA", 0, found, L"", false), std::string);
}

TEST(CfgWorker, BuildersByIndexAndCopies) {
    // The trees are declared before the builders that write into them, so they are destroyed after
    // them.
    json5::tree trees[3];
    json5::builder all(trees[0]), defaults(trees[1]), files(trees[2]);
    for (json5::builder* b : {&all, &defaults, &files})
        b->openObject();
    {
        // The worker opens one object for the section and one for the subsection in each builder.
        // With the root object already open, the count goes from 1 to 3, and the worker's
        // destructor brings it back to 1. The inner scope exists to make that destructor run
        // before the final checks.
        JSON5Section0 worker(L"S", L"Sub", true, true, nullptr, L"EN", &all, &defaults, &files,
                             L"orvell");
        EXPECT_EQ(worker.getBuilder(0), &all);
        EXPECT_EQ(worker.getBuilder(1), &defaults);
        EXPECT_EQ(worker.getBuilder(2), &files);
        EXPECT_EQ(worker.getBuilder(3), nullptr);
        EXPECT_EQ(worker.getBuilder(-1), nullptr);
        EXPECT_EQ(all.openCount(), 3);
        // A copy shares the logs but leaves the closing to its source.
        { JSON5Section0 copy(worker); }
        EXPECT_EQ(all.openCount(), 3);
        bool found = true;
        // This worker was given no parent value to read from, so it answers the default and clears
        // found.
        EXPECT_EQ(worker.ParamDouble(L"rX", 2.5, found, L"", false), 2.5);
        EXPECT_FALSE(found);
    }
    for (json5::builder* b : {&all, &defaults, &files})
        EXPECT_EQ(b->openCount(), 1);
}

TEST(CfgWorker, ReadsItsSectionOfTheParent) {
    json5::tree trees[3];
    json5::builder all(trees[0]), defaults(trees[1]), files(trees[2]);
    for (json5::builder* b : {&all, &defaults, &files})
        b->openObject();
    const auto root = json::parser5::parse("{S: {iA: 3}}", nullptr);
    ASSERT_TRUE(root);
    // This constructor takes the parent value and finds S in it by name. Getting 3 instead of the
    // default 1 shows that the value was read from there.
    JSON5Section0 worker(*root, L"S", L"", false, false, nullptr, L"EN", &all, &defaults, &files,
                         L"orvell");
    bool found = false;
    EXPECT_EQ(worker.ParamInt(L"iA", 1, found, L"", false), 3);
    EXPECT_TRUE(found);
}

}  // namespace
