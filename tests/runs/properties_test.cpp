// The properties box: declared properties of a session's result file, and
// the refusals of a bad number or a bad file.
#include <gtest/gtest.h>

#include "charts_fixture.h"
#include "core/logger.h"

namespace {

using Properties = Charts;

const char* const kResult = "{\n  Results: {\n    rMass: 12.5,\n    sName: \"beam\",\n    iNodes: 42,\n"
                            "    rTiny: 7.85e-9,\n    iNumberOfStrings: 3,\n    iMaximumStringLen: 17,\n  },\n}\n";

TEST_F(Properties, DeclaredPropertiesAndTheirEdges)
{
    struct Case {
        const char* name;
        std::string blocks;
        std::string expected;
    };
    const std::vector<Case> cases = {
        {"a mass and a name", "@@prop\nrMass\nsName\n", "rMass : 12.500000\nsName : beam\n"},
        {"no prop and no mprop block", "", "iNumberOfStrings : 3\niMaximumStringLen : 17\n"},
        {"other letters and empty lines show nothing", "@@prop\nxOther\n\nMass\niNodes\n", "iNodes : 42\n"},
        {"a missing r key shows zero", "@@prop\nrVolume\n", "rVolume : 0.000000\n"},
        {"a small value keeps its digits", "@@prop\nrTiny\n", "rTiny : 7.85e-09\n"},
        {"mprop follows prop", "@@prop\niNodes\n@@mprop\nsName\nsMissing\n", "iNodes : 42\nsName : beam\nsMissing : \n"},
        {"a name listed twice is read once", "@@prop\nrMass\n@@mprop\nrMass\n", "rMass : 12.500000\n"},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string folder = testenv::programFolder() + "/props" + std::to_string(++n);
        orv::makeFolders(folder);
        testenv::writeAll(folder + "/_property.txt", kResult);
        const int file = open("props" + std::to_string(n) + ".orv", "@@orvell type=mono\n" + c.blocks + "@@end\n");
        runs.tabSessions[file] = {SessionResult("/elsewhere", {}, "", "", "", ""),
                                  SessionResult(folder, {}, "", "", "", "")};
        boxes.boxes.clear();
        runs.intShowProperties("2");
        ASSERT_EQ(boxes.boxes.size(), 1u);
        EXPECT_EQ(boxes.boxes[0].kind, RunBoxKind::Information);
        EXPECT_EQ(boxes.boxes[0].title, "Properties");
        EXPECT_EQ(boxes.boxes[0].text, c.expected);
    }
}

TEST_F(Properties, BadNumbersAndBadFiles)
{
    const std::string base = testenv::programFolder() + "/badprops";
    const std::vector<std::pair<std::string, std::string>> files = {
        {"missing", ""}, {"empty", ""}, {"invalid", "{ Results: { rMass: 1.5, "}, {"good", kResult}};
    std::vector<SessionResult> list;
    for (const auto& [name, text] : files) {
        orv::makeFolders(base + "/" + name);
        if (name != "missing")
            testenv::writeAll(base + "/" + name + "/_property.txt", text);
        list.emplace_back(base + "/" + name, std::map<int, ChartInfo>{}, "", "", "", "");
    }
    const int file = open("badprops.orv", "@@orvell type=mono\n@@prop\nrMass\n@@end\n");
    runs.tabSessions[file] = list;
    struct Case {
        const char* number;
        const char* code;
        std::string first;
    };
    const std::vector<Case> cases = {
        {"1", "PF001", ""},
        {"2", "PF002", base + "/empty/_property.txt"},
        {"3", "PF002", base + "/invalid/_property.txt"},
        {"", "PF006", ""},
        {"x", "PF006", "x"},
        {"0", "PF006", "0"},
        {"5", "PF006", "5"},
        {"-1", "PF006", "-1"},
        {"2 ", "PF006", "2 "},
        {"99999999999999999999", "PF006", "99999999999999999999"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.number);
        boxes.boxes.clear();
        const std::size_t before = messageList->size();
        runs.intShowProperties(c.number);
        const std::vector<std::string> added = testenv::newMessages(before);
        ASSERT_EQ(added.size(), 1u);
        EXPECT_NE(added[0].find(FillPlaceholders(messageTable.at(c.code), c.first, "")), std::string::npos)
            << added[0];
        ASSERT_EQ(boxes.boxes.size(), 1u);
        EXPECT_EQ(boxes.boxes[0].kind, RunBoxKind::Warning);
        EXPECT_EQ(boxes.boxes[0].title, "Properties");
    }
    // The good session still shows after the failures.
    boxes.boxes.clear();
    runs.intShowProperties("4");
    ASSERT_EQ(boxes.boxes.size(), 1u);
    EXPECT_EQ(boxes.boxes[0].text, "rMass : 12.500000\n");
}

} // namespace
