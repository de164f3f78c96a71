// Language dictionaries through the shared library's exported functions.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Localizer.h"
#include "testutil.h"

using orvtest::TempDir;

namespace {

// Copies the messages in the order they were listed. The loop must stop at the count, because
// GetError() answers an index past the end with the last message instead of failing.
std::vector<std::wstring> errors()
{
    std::vector<std::wstring> out;
    for (int i = 0; i < GetErrorsCount(); ++i)
        out.push_back(GetError(i));
    return out;
}

// Joins folder and name with a slash, as the library does in its messages. Another separator would
// break the comparisons.
std::wstring dictPath(const TempDir& dir, const std::wstring& name)
{
    return dir.wpath() + L"/" + name;
}

// Loaded dictionaries stay in the process from test to test; only the error list is cleared. Each
// test therefore uses ids of its own, since a reused id would extend an earlier dictionary.
class Dictionaries : public ::testing::Test {
protected:
    void SetUp() override { ClearErrors(); }
    // Widens the name one char at a time, so it must be plain ASCII.
    int load(const std::string& name, const std::string& bytes)
    {
        dir.write(name, bytes);
        return LoadDictionary(dir.wpath().c_str(), std::wstring(name.begin(), name.end()).c_str());
    }
    TempDir dir;
};

} // namespace

// Must run first: the library state is process-wide and nothing is loaded yet.
TEST(FreshLibrary, LookupsAndSwitchWithNothingLoaded)
{
    ClearErrors();
    // A failed lookup gives an empty text, not a null pointer. With no current dictionary, the id
    // in the message is empty too.
    EXPECT_STREQ(LANG(L"menuFile"), L"");
    EXPECT_EQ(UseLanguage(L"en"), -1);
    EXPECT_EQ(errors(), (std::vector<std::wstring>{
                            L"EL121. Dictionary not found\nDictionary id: ",
                            L"EL112. Dictionary not found\nDictionary id: en",
                        }));
}

// One file per row: what loading returns, which id becomes current, and what
// the keys read back as.
TEST_F(Dictionaries, FileFormats)
{
    // The result is also the expected length of the error list, as each problem found while
    // loading adds one message.
    struct Case {
        const char* name;
        std::string bytes;
        int result;
        std::wstring id;
        std::vector<std::pair<std::wstring, std::wstring>> lookups;
    };
    // Blanks around a text are dropped and those inside it kept. A text of blanks alone only loses
    // the separator: lf and three blanks reads back as two. The id ends at the first blank, and a
    // byte order mark stays part of it.
    const std::vector<Case> cases = {
        {"dup.txt", "DUP English\nk OK\nk Fine\n", 1, L"DUP", {{L"k", L"OK"}}},
        // The same message twice is one problem, as the list holds it once.
        {"dup3.txt", "DUP3 x\nk OK\nk Fine\nk Good\n", 1, L"DUP3", {{L"k", L"OK"}}},
        {"words.txt", "WRD\nkey   two words  \n", 0, L"WRD", {{L"key", L"two words"}}},
        {"tabs.txt", "TAB x\nkey\t\t tab\ttext\t \n", 0, L"TAB", {{L"key", L"tab\ttext"}}},
        {"bare.txt", "BARE\nlonely\n", 0, L"BARE", {{L"lonely", L""}}},
        {"blank.txt", "BLK\nlf   \ncr   \r\n", 0, L"BLK", {{L"lf", L"  "}, {L"cr", L"  "}}},
        {"bom.txt", "\xEF\xBB\xBF" "BOM Lang\nk v\n", 0, L"\uFEFFBOM", {{L"k", L"v"}}},
        // CRLF: an id alone on its line keeps the carriage return; texts
        // lose it; empty CRLF lines are empty lines.
        {"crlf.txt", "CR\r\nk text \r\n\r\n\r\nk2 v\r\n", 0, L"CR\r", {{L"k", L"text"}, {L"k2", L"v"}}},
        {"utf8.txt", "U8 x\n" "hello \xD0\x9F\xD1\x80\xD0\xB8\xD0\xB2\xD0\xB5\xD1\x82 \xF0\x9F\x98\x80\n" "no-final-newline last",
            0, L"U8", {{L"hello", L"\u041F\u0440\u0438\u0432\u0435\u0442 \U0001F600"}, {L"no-final-newline", L"last"}}},
        {"nolf.txt", "NOLF", 0, L"NOLF", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // SetUp() runs once for the whole table, so each row has to clear the list itself.
        ClearErrors();
        EXPECT_EQ(load(c.name, c.bytes), c.result);
        EXPECT_EQ(GetErrorsCount(), c.result);
        // Selecting the exact id proves how it was stored, down to a trailing carriage return.
        EXPECT_EQ(UseLanguage(c.id.c_str()), 0);
        for (const auto& kv : c.lookups)
            EXPECT_EQ(std::wstring(LANG(kv.first.c_str())), kv.second) << "key " << kv.first.size();
        EXPECT_EQ(GetErrorsCount(), c.result) << "a stored key must not add an error";
    }
}

TEST_F(Dictionaries, DuplicateKeyMessageNamesKeyAndFile)
{
    EXPECT_EQ(load("dupmsg.txt", "DM x\nk OK\nk Fine\n"), 1);
    EXPECT_EQ(errors(), (std::vector<std::wstring>{
                            L"EL101. Key already declared.\nKey: k\nDictionary: " + dictPath(dir, L"dupmsg.txt"),
                        }));
    EXPECT_STREQ(LANG(L"k"), L"OK");
}

TEST_F(Dictionaries, LoadedFileBecomesCurrentAndSwitching)
{
    // Loading alone makes the new dictionary current, so the lookup needs no UseLanguage() call.
    ASSERT_EQ(load("sw1.txt", "SW1 One\nhw first\n"), 0);
    EXPECT_STREQ(LANG(L"hw"), L"first");
    ASSERT_EQ(load("sw2.txt", "SW2 Two\nhw second\n"), 0);
    EXPECT_STREQ(LANG(L"hw"), L"second");
    EXPECT_EQ(UseLanguage(L"SW1"), 0);
    EXPECT_STREQ(LANG(L"hw"), L"first");

    // Unknown ids fail, keep the current dictionary and list one message.
    EXPECT_EQ(UseLanguage(L"nope"), -1);
    // The repeated call fails again even though its message is already in the list.
    EXPECT_EQ(UseLanguage(L"nope"), -1);
    EXPECT_STREQ(LANG(L"hw"), L"first");
    EXPECT_EQ(errors(), (std::vector<std::wstring>{L"EL112. Dictionary not found\nDictionary id: nope"}));
}

TEST_F(Dictionaries, MissingKeyIsListedOnce)
{
    ASSERT_EQ(load("mk.txt", "MK x\na b\n"), 0);
    EXPECT_STREQ(LANG(L"absent"), L"");
    EXPECT_STREQ(LANG(L"absent"), L"");
    EXPECT_EQ(errors(), (std::vector<std::wstring>{L"EL121. Key not found in dictionary\nKey: absent\nDictionary id: MK"}));
}

TEST_F(Dictionaries, MissingFileAndDamagedFile)
{
    EXPECT_EQ(LoadDictionary(dir.wpath().c_str(), L"none.txt"), -2);
    EXPECT_EQ(errors(), (std::vector<std::wstring>{
                            L"EL111. Dictionary file not found\nDictionary: " + dictPath(dir, L"none.txt"),
                        }));
    // A folder is no dictionary file either.
    ClearErrors();
    // Written only to create the folder sub, which is then passed as the dictionary name.
    dir.write("sub/x.txt", "");
    EXPECT_EQ(LoadDictionary(dir.wpath().c_str(), L"sub"), -2);

    // Reading stops at the first sequence that is not UTF-8: what came before
    // stays, and the damage is reported.
    ClearErrors();
    // The literal is split after \xFF because c is a hex digit and would be read as part of the
    // escape. The text of k2 is cut off at the bad byte and kept as b; k3 is never reached.
    EXPECT_EQ(load("bad.txt", "BAD x\nk1 a\nk2 b\xFF" "c\nk3 c\n"), 1);
    EXPECT_EQ(errors(), (std::vector<std::wstring>{
                            L"EL111. Dictionary loading error\nDictionary: " + dictPath(dir, L"bad.txt"),
                        }));
    // These lookups come after the list is compared, since the missing k3 adds a message of its
    // own.
    EXPECT_STREQ(LANG(L"k1"), L"a");
    EXPECT_STREQ(LANG(L"k2"), L"b");
    EXPECT_STREQ(LANG(L"k3"), L"");
}

TEST_F(Dictionaries, EmptyFileChangesNothing)
{
    ASSERT_EQ(load("cur.txt", "CUR x\nk here\n"), 0);
    // An empty file counts as success but has no id, so it neither becomes current nor displaces
    // the dictionary in use.
    EXPECT_EQ(load("empty.txt", ""), 0);
    EXPECT_STREQ(LANG(L"k"), L"here");
}

// An earlier file's problems do not make a later sound file fail; a file
// that repeats an id extends that dictionary.
TEST_F(Dictionaries, ResultCountsOnlyThisFilesProblems)
{
    EXPECT_EQ(load("first.txt", "EXT x\nk one\nk again\n"), 1);
    EXPECT_EQ(load("sound.txt", "SOUND x\nk fine\n"), 0);
    // The sound file returned 0 while the first file's message is still listed: the result covers
    // one load, the list covers all since the last clearing.
    EXPECT_EQ(GetErrorsCount(), 1);

    // Only EXT is the id, so this extends the first dictionary. The repeated k keeps its old text
    // and counts as a problem, while new is added. The message names another file than before, so
    // it is listed separately.
    EXPECT_EQ(load("second.txt", "EXT y\nk two\nnew key\n"), 1);
    EXPECT_STREQ(LANG(L"k"), L"one");
    EXPECT_STREQ(LANG(L"new"), L"key");
    EXPECT_EQ(GetErrorsCount(), 2);
}

TEST_F(Dictionaries, ReturnedTextsStayValidWhileMoreIsLoaded)
{
    ASSERT_EQ(load("stable.txt", "STABLE x\nk kept text\n"), 0);
    // Holds the returned pointer itself, not a copy, to see whether it outlives later loads.
    const wchar_t* kept = LANG(L"k");
    std::string big = "BIG x\n";
    for (int i = 0; i < 5000; ++i)
        big += "key" + std::to_string(i) + " text " + std::to_string(i) + "\n";
    ASSERT_EQ(load("big.txt", big), 0);
    EXPECT_STREQ(LANG(L"key4999"), L"text 4999");
    ASSERT_EQ(UseLanguage(L"STABLE"), 0);
    // Compares addresses, not texts: the same storage must be returned after thousands of keys
    // were added elsewhere.
    EXPECT_EQ(LANG(L"k"), kept);
    EXPECT_STREQ(kept, L"kept text");
}

TEST_F(Dictionaries, ErrorIndexing)
{
    EXPECT_STREQ(GetError(0), L"");
    EXPECT_STREQ(GetError(-1), L"");
    // Two failed switches are a short way to get two messages. The ids differ because equal
    // messages would be listed once.
    UseLanguage(L"e1");
    UseLanguage(L"e2");
    const std::wstring first = L"EL112. Dictionary not found\nDictionary id: e1";
    const std::wstring last = L"EL112. Dictionary not found\nDictionary id: e2";
    // Any index outside the list, negative or too large, gives the last message: with two entries,
    // 2, -1 and 1000 all give e2. Only an empty list gives an empty text.
    const std::vector<std::pair<int, std::wstring>> cases = {
        {0, first}, {1, last}, {2, last}, {-1, last}, {1000, last}};
    for (const auto& c : cases)
        EXPECT_EQ(std::wstring(GetError(c.first)), c.second) << "index " << c.first;
    ClearErrors();
    EXPECT_EQ(GetErrorsCount(), 0);
    EXPECT_STREQ(GetError(0), L"");
}

// Null gets the same results as a missing file, an unknown id and a missing key.
TEST_F(Dictionaries, NullArgumentsAreHarmless)
{
    EXPECT_EQ(LoadDictionary(nullptr, nullptr), -2);
    EXPECT_EQ(UseLanguage(nullptr), -1);
    EXPECT_STREQ(LANG(nullptr), L"");
}
