// Batch run pieces: iteration folder, report copy and doc file names, and
// the gathering of report files on real folders.
#include <gtest/gtest.h>

#include "platform/paths.h"
#include "runs/packet.h"
#include "testutil.h"

namespace {

// The name builders are checked row by row with EXPECT, so one wrong row does not hide the rest;
// the streamed input tells which row failed.
TEST(Packet, Names)
{
    // The index counts from zero and the name from one, padded to two digits: 8 gives "09", and 99
    // widens to "100" rather than being cut.
    const std::vector<std::pair<int, std::string>> folders = {{0, "01"}, {8, "09"}, {9, "10"}, {99, "100"}};
    for (const auto& [i, name] : folders)
        EXPECT_EQ(iterationFolderName(i), name) << i;

    struct Copy {
        const char* file;
        const char* folder;
        const char* copy;
    };
    // The folder name goes in before the last dot, so "a.b.txt" with "01" gives "a.b01.txt".
    // Without a dot it goes at the end, and a leading dot counts too, hence "02.hidden".
    const std::vector<Copy> copies = {{"data.csv", "12", "data12.csv"},
                                      {"report.pdf", "03", "report03.pdf"},
                                      {"a.b.txt", "01", "a.b01.txt"},
                                      {"README", "03", "README03"},
                                      {".hidden", "02", "02.hidden"}};
    for (const Copy& c : copies)
        EXPECT_EQ(reportCopyName(c.file, c.folder), c.copy) << c.file;

    struct Doc {
        const char* number;
        const char* tag;
        const char* name;
    };
    // "7" and "07" must share one name, while "0100" keeps its zero and "x1" stays as written. An
    // empty tag also drops its dash.
    const std::vector<Doc> docs = {{"7", "", "_doc-007.txt"},     {"07", "", "_doc-007.txt"},
                                   {"99", "a", "_doc-099-a.txt"}, {"100", "", "_doc-100.txt"},
                                   {"0100", "", "_doc-0100.txt"}, {"x1", "t", "_doc-x1-t.txt"}};
    for (const Doc& d : docs)
        EXPECT_EQ(docFileName(d.number, d.tag), d.name) << d.number;
}

TEST(Packet, ReportsAreGatheredWithoutSubFolders)
{
    orvtest::TempDir tmp;
    tmp.write("run/03/_REPORT/report.pdf", "pdf");
    tmp.write("run/03/_REPORT/README", "read me");
    tmp.write("run/03/_REPORT/sub/inner.txt", "inner");
    // This takes the name report.pdf gets for iteration "03", so the gathering has to replace an
    // existing copy.
    tmp.write("run/_REPORT/report03.pdf", "older");
    orv::makeFolders(tmp.file("run/_REPORT"));
    EXPECT_EQ(gatherReports(tmp.file("run/03"), "03", tmp.file("run/_REPORT"), nullptr), 2);
    EXPECT_EQ(orvtest::readBytes(tmp.file("run/_REPORT/report03.pdf")), "pdf");
    EXPECT_EQ(orvtest::readBytes(tmp.file("run/_REPORT/README03")), "read me");
    // The nested file must appear neither flattened under a copy name nor inside a copied folder.
    EXPECT_FALSE(orv::pathExists(tmp.file("run/_REPORT/inner03.txt")));
    EXPECT_FALSE(orv::pathExists(tmp.file("run/_REPORT/sub")));
    // No "_REPORT" in the iteration: nothing to do.
    EXPECT_EQ(gatherReports(tmp.file("run/04"), "04", tmp.file("run/_REPORT"), nullptr), 0);
    // A copy that fails is left out and the rest go on: a folder stands where
    // one copy would go.
    orv::makeFolders(tmp.file("run/_REPORT/README05"));
    // With no extension, README becomes "README05", the very name the folder holds.
    tmp.write("run/05/_REPORT/README", "x");
    tmp.write("run/05/_REPORT/z.txt", "z");
    // The count covers successful copies only, here z.txt.
    EXPECT_EQ(gatherReports(tmp.file("run/05"), "05", tmp.file("run/_REPORT"), nullptr), 1);
    EXPECT_EQ(orvtest::readBytes(tmp.file("run/_REPORT/z05.txt")), "z");
}

} // namespace
