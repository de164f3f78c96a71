// Processor and viewer registries read from real configuration files.
#include "runs_fixture.h"

#include <cstdio>

#include "core/globals.h"

namespace {

using Values = std::vector<std::string>;

// Writes a configuration below a program folder, has the run state load its processors and
// viewers, and checks the records, messages and launch files that come out. A test calls useConfig
// before an Initialize call, since that call reads the file as it is at that moment.
class Registry : public RunsTest {
protected:
    void SetUp() override
    {
        RunsTest::SetUp();
        // A program folder whose name is not ASCII: the path is decoded as UTF-8.
        programDir = dir + "/pr\xC3\xB6gram \xE2\x82\xAC";
    }
    void useConfig(const std::string& content)
    {
        // writeFile takes a path relative to dir, so dir and the slash after it are cut off: with
        // dir "/t", "/t/prog" becomes "prog".
        writeFile(programDir.substr(dir.size() + 1) + "/configs/UsrConfig.json", content);
    }
    std::string configPath() const { return programDir + "/configs/UsrConfig.json"; }
};

TEST_F(Registry, ReadsEveryObjectWithItsDefaults)
{
    useConfig(dataText("config_edges.json"));
    runs.InitializeViewers();
    runs.InitializeProcessors();
    // Exact equality also proves that the other entries raise no message.
    EXPECT_EQ(newMessages(), Values{msg("IE010", "many", "100000")});

    Values names;
    for (const auto& [name, p] : runs.processors)
        names.push_back(name);
    // The comparison depends on order, so iteration has to give the names sorted.
    EXPECT_EQ(names, (Values{"ccx", "default", "many", "nomax", "same", "zero"}));

    const ProcInfo& ccx = runs.processors.at("ccx");
    EXPECT_EQ(ccx.num, 2);
    EXPECT_EQ(ccx.name, "ccx");
    EXPECT_EQ(ccx.fileDef, "inp");
    EXPECT_EQ(ccx.calcFileName, "run.sh");
    EXPECT_EQ(ccx.packetFileName, "pack.sh");
    EXPECT_EQ(ccx.calcFileType, "S");
    EXPECT_EQ(ccx.packetFileType, "D");
    EXPECT_EQ(ccx.minFiles, 1);
    EXPECT_EQ(ccx.maxFiles, 2);
    EXPECT_EQ(ccx.fileExts, (Values{"inp", "dat"}));
    EXPECT_FALSE(ccx.flag);
    EXPECT_EQ(ccx.text2, "");
    EXPECT_EQ(ccx.commentary, "CalculiX");

    // Without "iMaxFiles" exactly one extension key is read.
    const ProcInfo& nomax = runs.processors.at("nomax");
    EXPECT_EQ(nomax.fileExts, Values{"a"});
    EXPECT_EQ(nomax.num, 1);
    EXPECT_EQ(nomax.minFiles, 1);
    EXPECT_EQ(nomax.fileDef, "default");
    EXPECT_EQ(nomax.calcFileType, "default");
    EXPECT_TRUE(runs.processors.at("zero").fileExts.empty());
    EXPECT_EQ(runs.processors.at("same").commentary, "second");
    EXPECT_EQ(runs.processors.at("default").commentary, "anonymous");
    const ProcInfo& many = runs.processors.at("many");
    EXPECT_EQ(many.maxFiles, 100);
    // An ASSERT, because index 99 below would lie outside a shorter vector.
    ASSERT_EQ(many.fileExts.size(), 100u);
    EXPECT_EQ(many.fileExts[0], "m");
    EXPECT_EQ(many.fileExts[99], "default");

    ASSERT_EQ(runs.viewers.size(), 2u);
    const ViewerInfo& pv = runs.viewers.at("paraview");
    EXPECT_EQ(pv.description, "Fields");
    EXPECT_EQ(pv.type, "S");
    EXPECT_EQ(pv.fileName, "pv.sh");
    EXPECT_EQ(pv.fileExts, Values{"vtk vtu"});
    const ViewerInfo& bare = runs.viewers.at("bare");
    EXPECT_EQ(bare.description + bare.type + bare.fileName, "defaultdefaultdefault");
    EXPECT_EQ(bare.fileExts, Values{"default"});

    // A lookup of an unregistered name gives the default record.
    const ProcInfo& unknown = runs.processors["unknown"];
    // operator[] adds a record under the name, so this lookup has to follow the check of the full
    // name list.
    EXPECT_EQ(unknown.num, 0);
    EXPECT_EQ(unknown.calcFileType + unknown.packetFileType, "SS");
    EXPECT_EQ(unknown.maxFiles, 0);
    EXPECT_TRUE(unknown.name.empty() && unknown.fileExts.empty());
}

TEST_F(Registry, UnusableConfigurationLeavesBothEmpty)
{
    useConfig(dataText("config_edges.json"));
    // The file itself is the one that loads in the test above, so only this flag can make the
    // registries empty.
    configAvailable = false;
    runs.InitializeViewers();
    runs.InitializeProcessors();
    EXPECT_TRUE(runs.processors.empty());
    EXPECT_TRUE(runs.viewers.empty());
    EXPECT_TRUE(newMessages().empty());
    EXPECT_EQ(readFile(dir + "/launch/InitializeProcessors.txt"), "Config Failed\n");
    EXPECT_EQ(readFile(dir + "/launch/InitializeViewers.txt"), "Viewer Initialization Failed\n");
}

TEST_F(Registry, FatalConfigurationErrorsAreReportedAndWhatWasReadStays)
{
    // Three braces open and one closes, so the text ends inside an object.
    useConfig("{ Processors: { a: { sName: \"x\" } ");
    runs.InitializeProcessors();
    EXPECT_TRUE(runs.processors.empty());
    Values messages = newMessages();
    ASSERT_EQ(messages.size(), 1u);
    // rfind with position 0 tests for a prefix: the message must start with IE009 and the path,
    // and the detail after them is left open.
    EXPECT_EQ(messages[0].rfind(msg("IE009", configPath(), ""), 0), 0u) << messages[0];

    std::remove(configPath().c_str());
    runs.InitializeViewers();
    EXPECT_TRUE(runs.viewers.empty());
    EXPECT_EQ(newMessages().size(), 1u);

    // A registry read before keeps its records through a later fatal error.
    useConfig(dataText("config_edges.json"));
    runs.InitializeProcessors();
    // Drops the messages of the good read, so that the count below covers the failing read alone.
    newMessages();
    // Valid JSON, but an array where the registry needs an object.
    useConfig("[1, 2]");
    runs.InitializeProcessors();
    EXPECT_EQ(runs.processors.size(), 6u);
    messages = newMessages();
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].rfind(msg("IE009", configPath(), ""), 0), 0u) << messages[0];
}

} // namespace
