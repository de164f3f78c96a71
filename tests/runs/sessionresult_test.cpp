// The session record: numbering, growing lists and accessors that never fail.
#include "runs_fixture.h"

#include <functional>

namespace {

using Values = std::vector<std::string>;

// Each construction moves the global resultCounter on by one and takes the new value as id.
// Copying, by constructor or by assignment, takes over the id and leaves the counter alone.
TEST_F(RunsTest, RecordsAreNumberedInOrderOfConstructionAndCopiesKeepTheirNumber)
{
    // The counter runs on across the tests of a process, so ids are compared relative to its value
    // here.
    const int32_t before = resultCounter;
    SessionResult first("f", {}, "", "", "", "");
    SessionResult second;
    SessionResult third("t", {}, "a", "b", "c", "d");
    EXPECT_EQ(first.id, before + 1);
    EXPECT_EQ(second.id, before + 2);
    EXPECT_EQ(third.id, before + 3);
    SessionResult copy = second;
    EXPECT_EQ(copy.id, before + 2);
    copy = third;
    EXPECT_EQ(copy.id, before + 3);
    // The last four constructor arguments fill the first four spare texts in order; the fifth has
    // no argument.
    EXPECT_EQ(third.spareText1 + third.spareText2 + third.spareText3 + third.spareText4, "abcd");
    EXPECT_TRUE(third.spareText5.empty());

    // A record removed after creation leaves a gap.
    addRecord(0);
    // The removed record had taken before + 4, and numbers are not given back, so the next one
    // gets before + 5. This also proves that the two copies above used up no number.
    runs.tabSessions[0].pop_back();
    EXPECT_EQ(addRecord(0).id, before + 5);
}

// Pins which edits append, which replace and which shrink, since callers rely on the difference.
TEST_F(RunsTest, RecordEditsFollowTheirRules)
{
    SessionResult r;
    // Group 0 has to exist before a result is added to it.
    r.PropGroupResize(1);
    // Results collect in a list per name, and an equal value is not dropped: 1.5 added twice stays
    // twice.
    r.AddResult("T", "1.5", 0);
    r.AddResult("T", "1.5", 0);
    EXPECT_EQ(r.propValuesCopy()[0].at("T"), (Values{"1.5", "1.5"}));

    // Group 2 is beyond the end, so the list grows to three groups, with 0 and 1 left empty.
    r.AddPackResult("x", "2", 2);
    ASSERT_EQ(r.groupMapsCopy().size(), 3u);
    EXPECT_TRUE(r.groupMapsCopy()[0].empty());
    EXPECT_TRUE(r.groupMapsCopy()[1].empty());
    // Unlike AddResult, a second value for the same key replaces the first: 3 takes the place of
    // 2.
    r.AddPackResult("x", "3", 2);
    EXPECT_EQ(r.groupMapsCopy()[2].at("x"), "3");

    // Growing and shrinking moves the three property lists together, while groupValues keeps its
    // three groups. What group 0 held survives both calls.
    r.PropGroupResize(3);
    r.PropGroupResize(1);
    EXPECT_EQ(r.propValues.size(), 1u);
    EXPECT_EQ(r.propInfo.size(), 1u);
    EXPECT_EQ(r.propComments.size(), 1u);
    EXPECT_EQ(r.groupValues.size(), 3u);
    EXPECT_EQ(r.propValues[0].at("T").size(), 2u);

    // Asking for a missing key gives an empty text but also inserts the key, so this lookup
    // changes the record.
    EXPECT_EQ(r.mapValueAt("absent", 0), "");
    EXPECT_EQ(r.groupMapsCopy()[0].count("absent"), 1u);

    SessionResult s;
    s.PropGroupResize(1);
    for (const char* v : {"1", "2"})
        s.AddResult("a", v, 0);
    for (const char* v : {"1", "2", "3", "4", "5"})
        s.AddResult("b", v, 0);
    // With 2 values under a and 5 under b, the group's size is 2.
    EXPECT_EQ(s.GetGroupSize(0), 2);

    s.SetRamp("g", "p", RampInfo{{1.0}, {2.0}, {}, {}, "q"});
    // A second ramp under the same group and name is appended, so it is found at index 1.
    s.SetRamp("g", "p", RampInfo{{3.0}, {4.0}, {}, {}, "r"});
    EXPECT_EQ(s.GetRamp("g", "p", 1).quantity2, "r");
    s.SetQuantity("g", QuantityInfo{"s1", "n1", "u1", "us1"});
    // A quantity has one entry per name, so the second call replaces the first.
    s.SetQuantity("g", QuantityInfo{"s2", "n2", "u2", "us2"});
    EXPECT_EQ(s.quantities.at("g").symbol, "s2");
}

// What each accessor answers for a missing index, group, name or entry.
struct MissingCase {
    // Becomes the suffix of the test's name.
    const char* name;
    // Calls one accessor and returns its answer as text, so that one test body can serve accessors
    // with different result types.
    std::function<std::string(SessionResult&)> ask;
};

class MissingEntries : public RunsTest, public ::testing::WithParamInterface<MissingCase> {};

// The record is filled just enough for each case to miss by one step: one property group, one name
// with a single info entry, and one group name at index 0.
TEST_P(MissingEntries, GiveEmptyAnswers)
{
    SessionResult r;
    r.PropGroupResize(1);
    // A lone type word, so entryFieldAt finds the name but not the field it wants.
    r.propInfo[0]["short"] = {"real"};
    r.AddGroupName("only");
    EXPECT_EQ(GetParam().ask(r), "");
}

INSTANTIATE_TEST_SUITE_P(
    Record, MissingEntries,
    ::testing::Values(
        MissingCase{"GroupNameBeyondList", [](SessionResult& r) { return r.GetGroupName(1); }},
        MissingCase{"GroupNameNegative", [](SessionResult& r) { return r.GetGroupName(-1); }},
        MissingCase{"MapValueBeyondGroups", [](SessionResult& r) { return r.mapValueAt("k", 4); }},
        MissingCase{"EntryKeyOfMissingName", [](SessionResult& r) { return r.entryKeyAt("none", 0); }},
        MissingCase{"EntryKeyOfMissingGroup", [](SessionResult& r) { return r.entryKeyAt("short", 3); }},
        MissingCase{"EntryFieldOfShortInfo", [](SessionResult& r) { return r.entryFieldAt("short", 0); }},
        MissingCase{"RampBeyondList", [](SessionResult& r) { return r.GetRamp("g", "p", 2).quantity2; }},
        MissingCase{"RampOfMissingGroup",
                    [](SessionResult& r) { return r.GetRamp("none", "p", 0).quantity2; }},
        MissingCase{"GroupSizeWithoutProperties",
                    [](SessionResult& r) {
                        // The size is a number, so 0 is turned into the empty answer the test
                        // expects. Group 0 exists without values and group 7 does not exist; both
                        // must give 0.
                        return r.GetGroupSize(0) == 0 && r.GetGroupSize(7) == 0 ? "" : "counted";
                    }}),
    [](const ::testing::TestParamInfo<MissingCase>& info) { return std::string(info.param.name); });

} // namespace
