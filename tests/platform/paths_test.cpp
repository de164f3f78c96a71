// Paths, program folder, folder creation, recursive removal and sorted listings.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <thread>

#include "platform/paths.h"
#include "testutil.h"

using orvtest::TempDir;

TEST(Paths, JoinUsesOneSlash)
{
    struct Case { const char* a; const char* b; const char* joined; };
    const Case cases[] = {
        {"a", "b", "a/b"},
        {"a/", "b", "a/b"},
        {"a", "/b", "a/b"},
        {"a/", "/b", "a/b"},
        {"", "b", "b"},
        {"a", "", "a"},
        {"/", "x.txt", "/x.txt"},
        {"C://TOLVANE//Prj", "logs", "C://TOLVANE//Prj/logs"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(orv::joinPath(c.a, c.b), c.joined) << c.a << " + " << c.b;
}

TEST(Paths, FileNameAndParent)
{
    EXPECT_EQ(orv::fileName("/x/y/z.txt"), "z.txt");
    EXPECT_EQ(orv::fileName("z.txt"), "z.txt");
    EXPECT_EQ(orv::parentFolder("/x/y/z.txt"), "/x/y");
    EXPECT_EQ(orv::parentFolder("/z"), "/");
    EXPECT_EQ(orv::parentFolder("z"), "");
}

TEST(Paths, ProgramFolderIsTheExecutablesFolderNotTheWorkingFolder)
{
    TempDir tmp;
    char old[4096];
    ASSERT_NE(::getcwd(old, sizeof old), nullptr);
    ASSERT_EQ(::chdir(tmp.path().c_str()), 0);
    const std::string folder = orv::programFolder();
    ASSERT_EQ(::chdir(old), 0);
    EXPECT_NE(folder, tmp.path());
    EXPECT_TRUE(orv::fileExists(orv::joinPath(folder, "test_platform"))) << folder;
}

TEST(Paths, MakeAndRemoveFolders)
{
    TempDir tmp;
    const std::string deep = tmp.file("a/b/c");
    EXPECT_FALSE(orv::makeFolder(deep)); // one level only
    EXPECT_TRUE(orv::makeFolders(deep));
    EXPECT_TRUE(orv::folderExists(deep));
    EXPECT_TRUE(orv::makeFolder(deep)); // already there
    orvtest::writeBytes(deep + "/f.txt", "x");
    EXPECT_TRUE(orv::fileExists(deep + "/f.txt"));
    EXPECT_FALSE(orv::folderExists(deep + "/f.txt"));

    EXPECT_TRUE(orv::removeFolder(tmp.file("a")));
    EXPECT_FALSE(orv::pathExists(tmp.file("a")));
    EXPECT_TRUE(orv::removeFolder(tmp.file("a"))); // nothing left is success
}

// Whether files can be made in a folder is tried, not read from permission
// bits: root writes through them, and /proc and /sys take no file even from
// root. The try leaves nothing behind.
TEST(Paths, CanCreateFilesIsTried)
{
    TempDir tmp;
    const std::string folder = tmp.file("logs");
    ASSERT_TRUE(orv::makeFolders(folder));
    std::string why = "untouched";
    EXPECT_TRUE(orv::canCreateFiles(folder, &why));
    EXPECT_EQ(why, "untouched");
    EXPECT_TRUE(orv::listFolder(folder).empty());

    orvtest::writeBytes(tmp.file("plain.txt"), "x");
    struct Case { std::string folder; const char* reason; };
    const Case refused[] = {
        {"/proc", nullptr},
        {"/sys", nullptr},
        {tmp.file("absent"), "No such file or directory"},
        {tmp.file("plain.txt"), "Not a directory"},
    };
    for (const Case& c : refused) {
        SCOPED_TRACE(c.folder);
        why.clear();
        EXPECT_FALSE(orv::canCreateFiles(c.folder, &why));
        EXPECT_FALSE(why.empty());
        if (c.reason)
            EXPECT_EQ(why, c.reason);
    }
    // Read-only by its bits: refused unless the writer is root, who writes anyway.
    ASSERT_EQ(::chmod(folder.c_str(), 0555), 0);
    EXPECT_EQ(orv::canCreateFiles(folder), ::geteuid() == 0);
    ::chmod(folder.c_str(), 0755);
    EXPECT_TRUE(orv::listFolder(folder).empty());
}

// A folder made as new is never one that existed: a name already taken, by a
// folder or a file, is reported, and an own folder takes the next free name.
TEST(Paths, NewFoldersAreNeverSharedOnes)
{
    TempDir tmp;
    EXPECT_EQ(orv::makeNewFolder(tmp.file("s")), orv::NewFolder::Created);
    EXPECT_EQ(orv::makeNewFolder(tmp.file("s")), orv::NewFolder::Exists);
    orvtest::writeBytes(tmp.file("f"), "x");
    EXPECT_EQ(orv::makeNewFolder(tmp.file("f")), orv::NewFolder::Exists);
    EXPECT_EQ(orv::makeNewFolder(tmp.file("none/s")), orv::NewFolder::Failed);

    EXPECT_EQ(orv::makeOwnFolder(tmp.path(), "own"), tmp.file("own"));
    orvtest::writeBytes(tmp.file("own-2"), "a file takes the name too");
    EXPECT_EQ(orv::makeOwnFolder(tmp.path(), "own"), tmp.file("own-3"));
    EXPECT_EQ(orv::makeOwnFolder(tmp.file("none"), "own"), "");

    const std::string own = orv::makeTempFolder("orvtest");
    ASSERT_FALSE(own.empty());
    EXPECT_TRUE(orv::folderExists(own));
    const std::string second = orv::makeTempFolder("orvtest");
    EXPECT_NE(own, second);
    orv::removeFolder(own);
    orv::removeFolder(second);
}

// The folder lock makes a second holder (another open of the folder, as
// another process has) wait for the first; a folder that cannot be opened
// gives a guard that holds nothing.
TEST(Paths, FolderLockTakesTurns)
{
    TempDir tmp;
    std::atomic<bool> secondHolds{false};
    std::thread other;
    {
        orv::FolderLock first(tmp.path());
        ASSERT_TRUE(first.locked());
        other = std::thread([&] {
            orv::FolderLock second(tmp.path());
            secondHolds = second.locked();
        });
        ::usleep(300000);
        EXPECT_FALSE(secondHolds);
    }
    other.join();
    EXPECT_TRUE(secondHolds);
    EXPECT_FALSE(orv::FolderLock(tmp.file("none")).locked());
}

TEST(Paths, RemoveFolderDoesNotFollowLinks)
{
    TempDir tmp;
    ASSERT_TRUE(orv::makeFolders(tmp.file("keep")));
    orvtest::writeBytes(tmp.file("keep/precious.txt"), "data");
    ASSERT_TRUE(orv::makeFolders(tmp.file("gone/sub")));
    ASSERT_EQ(::symlink(tmp.file("keep").c_str(), tmp.file("gone/sub/link").c_str()), 0);

    EXPECT_TRUE(orv::removeFolder(tmp.file("gone")));
    EXPECT_FALSE(orv::pathExists(tmp.file("gone")));
    EXPECT_EQ(orvtest::readBytes(tmp.file("keep/precious.txt")), "data");
}

TEST(Paths, ListingIsSortedByName)
{
    TempDir tmp;
    for (const char* name : {"b.txt", "a2.txt", "C.txt", "a10.txt", "a.txt"})
        orvtest::writeBytes(tmp.file(name), name);
    ASSERT_TRUE(orv::makeFolder(tmp.file("m")));

    const auto entries = orv::listFolder(tmp.path());
    std::vector<std::string> names;
    for (const auto& e : entries)
        names.push_back(e.name + (e.isFolder ? "/" : ""));
    EXPECT_EQ(names, (std::vector<std::string>{"C.txt", "a.txt", "a10.txt", "a2.txt", "b.txt", "m/"}));

    EXPECT_EQ(orv::listFiles(tmp.path()),
              (std::vector<std::string>{"C.txt", "a.txt", "a10.txt", "a2.txt", "b.txt"}));
    EXPECT_TRUE(orv::listFolder(tmp.file("missing")).empty());
}
