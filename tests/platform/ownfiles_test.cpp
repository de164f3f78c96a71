// Files of a run's folder: read, written, listed and copied only as the
// folder's own regular files, never through a link.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/ownfiles.h"
#include "platform/paths.h"
#include "testutil.h"

using orv::FileRead;
using orvtest::TempDir;

namespace {

// What stands at run/name (or, for the folder cases, at run itself).
enum class At { File, LinkToFile, DanglingLink, Fifo, Folder, Missing, LinkedFolder };

// One row gives the expected outcome for what at sets up. Reading and writing differ only for
// Missing: there is nothing to read, but a new file may be made.
struct Case {
    const char* name;
    At at;
    FileRead read;        // readOwnFile and a copy's source
    bool written;         // writeOwnFile and touchOwnFile
};

} // namespace

TEST(OwnFiles, OnlyTheFoldersOwnRegularFilesAreReadWrittenOrCopied)
{
    const Case cases[] = {
        {"a regular file", At::File, FileRead::Ok, true},
        {"a link to a regular file elsewhere", At::LinkToFile, FileRead::NotRegular, false},
        {"a link that leads nowhere", At::DanglingLink, FileRead::NotRegular, false},
        {"a FIFO", At::Fifo, FileRead::NotRegular, false},
        {"a folder", At::Folder, FileRead::NotRegular, false},
        {"nothing", At::Missing, FileRead::Missing, true},
        {"a file in a folder that is a link", At::LinkedFolder, FileRead::NotRegular, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each row gets a fresh folder, since the writes below change the files.
        TempDir tmp;
        tmp.write("elsewhere/target.txt", "outside");
        // Has the same name as the run's file, so in the LinkedFolder case the path does lead to a
        // regular file and only the linked folder is a reason to refuse it.
        tmp.write("elsewhere/f.txt", "outside");
        orv::makeFolders(tmp.file("run"));
        orv::makeFolders(tmp.file("copies"));
        std::string folder = tmp.file("run");
        const std::string path = folder + "/f.txt";
        switch (c.at) {
        case At::File: tmp.write("run/f.txt", "own"); break;
        case At::LinkToFile: ASSERT_EQ(::symlink(tmp.file("elsewhere/target.txt").c_str(), path.c_str()), 0); break;
        case At::DanglingLink: ASSERT_EQ(::symlink(tmp.file("elsewhere/none.txt").c_str(), path.c_str()), 0); break;
        // Opening a FIFO for reading normally waits for a writer, and there is none here, so a
        // plain open would hang the test.
        case At::Fifo: ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0); break;
        case At::Folder: orv::makeFolders(path); break;
        case At::Missing: break;
        case At::LinkedFolder:
            folder = tmp.file("linked");
            ASSERT_EQ(::symlink(tmp.file("elsewhere").c_str(), folder.c_str()), 0);
            break;
        }
        // Built again from folder, which the LinkedFolder case has changed; path still points into
        // run.
        const std::string own = folder + "/f.txt";

        // Old content must be cleared on refusal too, so a caller never takes it for the file's
        // text.
        std::string content = "stale";
        EXPECT_EQ(orv::readOwnFile(own, 100, &content), c.read);
        EXPECT_EQ(content, c.read == FileRead::Ok ? "own" : "");
        // No row expects Failed, so a copy that leaves source unset is caught.
        FileRead source = FileRead::Failed;
        std::string why;
        EXPECT_EQ(orv::copyOwnFile(folder, "f.txt", tmp.file("copies"), "c.txt", source, &why), c.read == FileRead::Ok);
        EXPECT_EQ(source, c.read);
        EXPECT_EQ(orv::pathExists(tmp.file("copies/c.txt")), c.read == FileRead::Ok);

        // Writing comes after the read and the copy, which need the original "own" text or, for
        // Missing, no file at all.
        EXPECT_EQ(orv::touchOwnFile(own, &why), c.written) << why;
        EXPECT_EQ(orv::writeOwnFile(own, "new", &why), c.written) << why;
        if (c.written) {
            EXPECT_EQ(orvtest::readBytes(own), "new");
        }
        // What a link leads to is never made, read into or changed.
        EXPECT_EQ(orvtest::readBytes(tmp.file("elsewhere/target.txt")), "outside");
        EXPECT_EQ(orvtest::readBytes(tmp.file("elsewhere/f.txt")), "outside");
        // Writing through the dangling link would have created this file.
        EXPECT_FALSE(orv::pathExists(tmp.file("elsewhere/none.txt")));

        std::vector<orv::OwnEntry> entries;
        EXPECT_EQ(orv::listOwnFolder(folder, entries), c.at == At::LinkedFolder ? FileRead::NotRegular : FileRead::Ok);
        // A linked folder is refused, so it gives no entries to look at. Entries are judged by
        // what they are themselves: a link to a regular file counts as Other, like the FIFO, and
        // not as File.
        if (c.at != At::LinkedFolder && c.at != At::Missing) {
            ASSERT_EQ(entries.size(), 1u);
            const orv::EntryKind kind = c.at == At::File ? orv::EntryKind::File
                                        : c.at == At::Folder ? orv::EntryKind::Folder
                                                             : orv::EntryKind::Other;
            EXPECT_EQ(entries[0].kind, kind);
        }
    }
}

// A copy replaces what stands at its name, a link included (never what it
// leads to); one that cannot be written whole leaves nothing behind.
TEST(OwnFiles, ACopyReplacesALinkAndFailsWhole)
{
    TempDir tmp;
    // Larger than the 4096-byte limit used at the end, and written before that limit applies.
    tmp.write("run/r.txt", std::string(10000, 'r'));
    tmp.write("elsewhere/target.txt", "outside");
    orv::makeFolders(tmp.file("copies"));
    ASSERT_EQ(::symlink(tmp.file("elsewhere/target.txt").c_str(), tmp.file("copies/c.txt").c_str()), 0);
    FileRead source = FileRead::Failed;
    std::string why;
    ASSERT_TRUE(orv::copyOwnFile(tmp.file("run"), "r.txt", tmp.file("copies"), "c.txt", source, &why)) << why;
    EXPECT_EQ(orvtest::readBytes(tmp.file("copies/c.txt")), std::string(10000, 'r'));
    // lstat looks at the name itself, so a regular file here proves that the link is gone; stat
    // would have followed it.
    struct stat st {};
    ASSERT_EQ(::lstat(tmp.file("copies/c.txt").c_str(), &st), 0);
    EXPECT_TRUE(S_ISREG(st.st_mode));
    EXPECT_EQ(orvtest::readBytes(tmp.file("elsewhere/target.txt")), "outside");

    // Writes that stop midway: false, the reason given, no copy left half.
    const orvtest::FileSizeLimit limit(4096);
    // The limit object stays in scope to the end of the test, so both writes below run under it
    // and their 10000 bytes cannot fit.
    EXPECT_FALSE(orv::copyOwnFile(tmp.file("run"), "r.txt", tmp.file("copies"), "d.txt", source, &why));
    // source reports only on the reading side, so it stays Ok when the writing fails; why carries
    // the system's text for the write error.
    EXPECT_EQ(source, FileRead::Ok);
    EXPECT_EQ(why, "File too large");
    // Only the earlier c.txt may remain: no partial d.txt and no temporary file under another
    // name.
    EXPECT_EQ(orv::listFolder(tmp.file("copies")).size(), 1u);
    EXPECT_FALSE(orv::writeOwnFile(tmp.file("run/big.txt"), std::string(10000, 'b'), &why));
    EXPECT_EQ(why, "File too large");
}
