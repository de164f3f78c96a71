// Style files: format, checks, built-ins, matching and character formats.
#include "hltest.h"

#include "highlight/syntaxdef.h"

#include <QGuiApplication>
#include <QtTest>

using namespace hltest;

namespace {

// Copies the pattern sources out in stored order, so a comparison covers their order as well as
// their text. A rule without patterns gives an empty list.
QStringList patternTexts(const LiteralRule& r)
{
    QStringList out;
    for (const QRegularExpression& re : r.patterns)
        out << re.pattern();
    return out;
}

// Joins the inherit entries into one digit per field, starting with entry 0: family, bold, italic,
// foreground, background. A 1 means the field is inherited, a 0 means the style has its own value.
// So "11101" is a style that sets only its foreground.
QString flags(const HighlightStyle& s)
{
    QString out;
    for (int f : s.inherit)
        out += QString::number(f);
    return out;
}

// A second block so that the file has the two blocks it needs.
const QByteArray kTail = "@STYLE\nplain * * * * *\n";

} // namespace

// Each private slot is one test, and a slot ending in _data fills the table for the test of the
// same name. Most tests go through load(), so they check both the parsed definition and the
// messages that reading it raised.
class TestSyntaxDef : public QObject {
    Q_OBJECT

private:
    // One folder serves the whole run. load() writes to the same t.txt in it each time, so a test
    // must not count on an earlier style file still being there.
    QTemporaryDir dir_;

    // Writes the text to a file, reads it with SyntaxINIT and checks the messages raised on the
    // way against the expected ones. A mismatch marks the test as failed but does not stop it: the
    // definition is still returned and the caller goes on with its own checks.
    SyntaxDef load(const QByteArray& text, QStringList expected, const char* marksSt = "{",
                   const char* marksEnd = "}")
    {
        const QString path = writeStyle(dir_, "t.txt", text);
        // Taken before the read, so that messages from earlier rows and tests stay out of the
        // comparison.
        const std::size_t before = messageCount();
        SyntaxDef def = SyntaxINIT(path.toStdString(), marksSt, marksEnd);
        QString why;
        // qFail() is called directly because the QFAIL macro returns without a value, which this
        // function cannot do.
        if (!sameMessages(before, expected, &why))
            QTest::qFail(qPrintable(why), __FILE__, __LINE__);
        return def;
    }

private slots:
    // Qt Test runs this once before the first test. If a check fails here, the other tests are not
    // run.
    void initTestCase()
    {
        QVERIFY(dir_.isValid());
        usePrivateFolders(dir_);
    }

    // An empty name marks a line that must be dropped with a message instead of being stored. The
    // group is 0 when the line gives none.
    void literalLines_data()
    {
        QTest::addColumn<QByteArray>("line");
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("group");
        QTest::addColumn<QStringList>("patterns");
        QTest::addColumn<QStringList>("messages");
        QTest::newRow("comment after a blank") << QByteArray("KEY \\bif\\b // keyword") << "KEY" << 0
                                               << QStringList{"\\bif\\b"} << QStringList{};
        QTest::newRow("comment glued to the pattern")
            << QByteArray("KEY \\bif\\b// keyword") << "KEY" << 0 << QStringList{"\\bif\\"}
            << QStringList{"HE007 \\bif\\"};
        QTest::newRow("group 0 given") << QByteArray("NUM 0 [0-9]+") << "NUM" << 0 << QStringList{"[0-9]+"}
                                       << QStringList{};
        // The second word does not read as a number, so it is already the first pattern.
        QTest::newRow("no group") << QByteArray("NUM [0-9]+") << "NUM" << 0 << QStringList{"[0-9]+"}
                                  << QStringList{};
        QTest::newRow("group 2") << QByteArray("DIG 2 (a)(b)") << "DIG" << 2 << QStringList{"(a)(b)"}
                                 << QStringList{};
        // The word 1e1 counts as a number and so is not taken for a pattern, but only its leading
        // digits are used: the group is 1, not 10.
        QTest::newRow("exponent group word") << QByteArray("E 1e1 x y") << "E" << 1 << QStringList{"x", "y"}
                                             << QStringList{};
        QTest::newRow("name only") << QByteArray("ONLY") << "ONLY" << 0 << QStringList{} << QStringList{};
        QTest::newRow("tabs between words") << QByteArray("T\t3\tab\tcd") << "T" << 3
                                            << QStringList{"ab", "cd"} << QStringList{};
        // .5 reads as a number, so it stands in the group's place, but it has no leading integer
        // to use. The whole line is then dropped, including its pattern x.
        QTest::newRow("group word without an integer is skipped")
            << QByteArray("BAD .5 x") << "" << 0 << QStringList{} << QStringList{"HE101 @LITERAL line BAD .5 x"};
        QTest::newRow("nan group word is skipped")
            << QByteArray("BAD nan x") << "" << 0 << QStringList{} << QStringList{"HE101 @LITERAL line BAD nan x"};
        // This row holds two lines of the file. The second definition replaces the first rather
        // than adding to it, so only b is left.
        QTest::newRow("defined twice, the later wins")
            << QByteArray("K a\nK b") << "K" << 0 << QStringList{"b"} << QStringList{"HE005 K"};
    }

    void literalLines()
    {
        QFETCH(QByteArray, line);
        QFETCH(QString, name);
        QFETCH(int, group);
        QFETCH(QStringList, patterns);
        QFETCH(QStringList, messages);
        // Each row runs with both line ends and the same expectations, so a carriage return must
        // never reach a name, a pattern or a message.
        for (const QByteArray& eol : {QByteArray("\n"), QByteArray("\r\n")}) {
            QByteArray text = "@LITERAL\n" + line + "\n" + kTail;
            // Done on the finished text, so that the line break inside a two-line row and those in
            // kTail change too.
            text.replace("\n", eol);
            SyntaxDef def = load(text, messages);
            // Rows without a name all define BAD, which is why that name is fixed here. A new row
            // for a dropped line has to use it as well, or this check proves nothing.
            if (name.isEmpty()) {
                QVERIFY(!def.literals.count("BAD"));
                continue;
            }
            QVERIFY(def.literals.count(name.toStdString()));
            const LiteralRule& r = def.literals.at(name.toStdString());
            QCOMPARE(r.group, group);
            QCOMPARE(patternTexts(r), patterns);
        }
    }

    // The second word is split after its leading digits: 21A gives number 21 and region A, 1Dmesh
    // gives number 1 and region Dmesh. Without a rest, as in 3, the region is A.
    void blockTypeLines_data()
    {
        QTest::addColumn<QByteArray>("line");
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("number");
        QTest::addColumn<QString>("region");
        QTest::addColumn<QStringList>("literals");
        QTest::addColumn<QStringList>("messages");
        QTest::newRow("kind with region") << QByteArray("PAIR 21A START END") << "PAIR" << 21 << "A"
                                          << QStringList{"START", "END"} << QStringList{};
        QTest::newRow("kind only") << QByteArray("PAIR 3") << "PAIR" << 3 << "A" << QStringList{}
                                   << QStringList{};
        QTest::newRow("data-file region") << QByteArray("DF 1Dmesh START") << "DF" << 1 << "Dmesh"
                                          << QStringList{"START"} << QStringList{};
        QTest::newRow("body region") << QByteArray("B 2B START END") << "B" << 2 << "B"
                                     << QStringList{"START", "END"} << QStringList{};
        // A literal that is not defined raises a message but stays in the list, and the block type
        // is stored all the same.
        QTest::newRow("unknown literal is kept")
            << QByteArray("U 1 NOPE") << "U" << 1 << "A" << QStringList{"NOPE"} << QStringList{"HE003 NOPE"};
        // Names are checked before the built-ins are added, so even a built-in name raises HE003.
        // The last check of the test shows that the literal exists once loading is done.
        QTest::newRow("built-in literal is not there yet")
            << QByteArray("C 1 _commLine_") << "C" << 1 << "A" << QStringList{"_commLine_"}
            << QStringList{"HE003 _commLine_"};
        QTest::newRow("kind without digits is skipped")
            << QByteArray("X AB START") << "" << 0 << "" << QStringList{}
            << QStringList{"HE101 @BLOCKTYPE line X AB START"};
        // The later line replaces number and literals together; nothing of the first is merged in.
        QTest::newRow("defined twice") << QByteArray("D 1 START\nD 2 START END") << "D" << 2 << "A"
                                       << QStringList{"START", "END"} << QStringList{"HE004 D"};
    }

    void blockTypeLines()
    {
        QFETCH(QByteArray, line);
        QFETCH(QString, name);
        QFETCH(int, number);
        QFETCH(QString, region);
        QFETCH(QStringList, literals);
        QFETCH(QStringList, messages);
        // START and END are defined up front, so HE003 can only come from the other names a row
        // uses. The two blocks here make kTail unnecessary.
        SyntaxDef def = load("@LITERAL\nSTART <\nEND >\n@BLOCKTYPE\n" + line + "\n", messages);
        if (name.isEmpty()) {
            QVERIFY(!def.blockTypes.count("X"));
            return;
        }
        const Blocktype& bt = def.blockTypes.at(name.toStdString());
        QCOMPARE(bt.number, number);
        QCOMPARE(QString::fromStdString(bt.region), region);
        QStringList got;
        for (const std::string& l : bt.literals)
            got << QString::fromStdString(l);
        QCOMPARE(got, literals);
        // A built-in named before it existed is there once the file is read.
        QVERIFY(def.literals.count("_commLine_"));
    }

    // The words after the name are family, weight, slant, foreground and background, and a *
    // leaves a field inherited. In the first row only B and 255,0,0 are given, so entries 1 and 3
    // become 0 and the flags read 10101. Inherited colours still hold their defaults, black on
    // white.
    void styleLines_data()
    {
        QTest::addColumn<QByteArray>("line");
        QTest::addColumn<QString>("family");
        QTest::addColumn<bool>("bold");
        QTest::addColumn<bool>("italic");
        QTest::addColumn<QColor>("fg");
        QTest::addColumn<QColor>("bg");
        QTest::addColumn<QString>("inherit");
        QTest::newRow("bold red") << QByteArray("KEYWORD * B * 255,0,0 *") << "" << true << false
                                  << QColor(255, 0, 0) << QColor(Qt::white) << "10101";
        // Black is here a value of the style's own, not an inherited default: both colour words
        // were given, so the last two flags are 0.
        QTest::newRow("short lists give black") << QByteArray("S * * * 10,20 1,2,3") << "" << false << false
                                                << QColor(Qt::black) << QColor(Qt::black) << "11100";
        QTest::newRow("svg name") << QByteArray("S * * * navy") << "" << false << false << QColor("navy")
                                  << QColor(Qt::white) << "11101";
        // Any weight word other than * counts as given. The x does not make the style bold, but it
        // sets entry 1 to 0, so the style is firmly not bold instead of inheriting.
        QTest::newRow("every field") << QByteArray("S Mono x C #112233 lightgray") << "Mono" << false << true
                                     << QColor("#112233") << QColor("lightgray") << "00000";
        // Missing words act like *, so every field is inherited.
        QTest::newRow("name only") << QByteArray("SS") << "" << false << false << QColor(Qt::black)
                                   << QColor(Qt::white) << "11111";
        // Items that are no numbers are left out before the parts are assigned, so 1,x,2,3 gives
        // 1, 2, 3.
        QTest::newRow("number list with junk items") << QByteArray("S * * * 1,x,2,3") << "" << false << false
                                                     << QColor(1, 2, 3) << QColor(Qt::white) << "11101";
    }

    void styleLines()
    {
        QFETCH(QByteArray, line);
        QFETCH(QString, family);
        QFETCH(bool, bold);
        QFETCH(bool, italic);
        QFETCH(QColor, fg);
        QFETCH(QColor, bg);
        QFETCH(QString, inherit);
        SyntaxDef def = load("@LITERAL\nA a\n@STYLE\n" + line + "\n", {});
        // The style is looked up under the first word of the row's own line, so that word must be
        // followed by a blank or end the line.
        const HighlightStyle& s = def.styles.at(line.split(' ').front().toStdString());
        QCOMPARE(s.family, family);
        QCOMPARE(s.bold, bold);
        QCOMPARE(s.italic, italic);
        QCOMPARE(s.foreground, fg);
        QCOMPARE(s.background, bg);
        QCOMPARE(flags(s), inherit);
    }

    // Both blocks take the same lines and must sort them alike; only the list they fill differs.
    void bindingsAreOrdered_data()
    {
        QTest::addColumn<QByteArray>("block");
        QTest::newRow("static") << QByteArray("@STATIC");
        QTest::newRow("dynamic") << QByteArray("@DINAMIC");
    }

    void bindingsAreOrdered()
    {
        QFETCH(QByteArray, block);
        // The order number has to be an integer, so the x line is dropped. An unknown style or
        // block type only raises a message, and 2nostyle is still expected in the list below.
        SyntaxDef def = load("@STYLE\nfirst\nsecond\none\nthree\n" + block
                                 + "\n5 first _COMLINE_\n1 one _COMLINE_\n5 second _COMLINE_\n"
                                   "3 three _COMLINE_\nx one _COMLINE_\n2 nostyle NOTYPE\n",
                             {"HE101 " + QString(block) + " line x one _COMLINE_", "HE001 nostyle",
                              "HE002 NOTYPE"});
        const auto& list = block == "@STATIC" ? def.staticBindings : def.dynamicBindings;
        QStringList got;
        for (const StyleBinding& b : list)
            got << QString::number(b.order) + QString::fromStdString(b.style);
        // Sorted by number, with equal numbers left in file order: first stands above second in
        // the file, so 5first comes before 5second.
        QCOMPARE(got, (QStringList{"1one", "2nostyle", "3three", "5first", "5second"}));
        QVERIFY((block == "@STATIC" ? def.dynamicBindings : def.staticBindings).empty());
    }

    // The last column tells whether reading got far enough to add the built-ins. A file that fails
    // one of these checks is given up before that.
    void fileLevelChecks_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<QStringList>("messages");
        QTest::addColumn<bool>("builtIns");
        QTest::newRow("one block") << QByteArray("@LITERAL\nA a\n") << QStringList{"HE100 "} << false;
        // ZED stands first in the file, yet MORE is named because it sorts lower. Only one unknown
        // block is reported, even when there are several.
        QTest::newRow("unknown blocks, first in byte order")
            << QByteArray("@LITERAL\nA a\n@ZED\nx y\n@MORE\nx y\n") << QStringList{"HE101 @MORE"} << false;
        // The blanks belong to the block name and are kept in the message, hence three blanks
        // after HE101: one separator and two from the name.
        QTest::newRow("leading blank makes another name")
            << QByteArray("  @LITERAL\nA a\n@STYLE\nst\n") << QStringList{"HE101   @LITERAL"} << false;
        QTest::newRow("part of a known name passes")
            << QByteArray("@LIT\nA a\n@STYLE\nst\n") << QStringList{} << true;
        // The three mark bytes have to be dropped before the first line is read, or the block name
        // would not start with @.
        QTest::newRow("byte order mark") << QByteArray("\xEF\xBB\xBF@LITERAL\nA a\n@STYLE\nst\n")
                                         << QStringList{} << true;
        QTest::newRow("lines before the first block are ignored")
            << QByteArray("junk here\n@LITERAL\nA a\n@STYLE\nst\n") << QStringList{} << true;
    }

    void fileLevelChecks()
    {
        QFETCH(QByteArray, text);
        QFETCH(QStringList, messages);
        QFETCH(bool, builtIns);
        SyntaxDef def = load(text, messages);
        QCOMPARE(def.blockTypes.count("_COMBLOCK_") == 1, builtIns);
        // The base style ends up with a value of its own for every field only together with the
        // built-ins. Before that it is a default style, which inherits everything.
        QCOMPARE(flags(def.baseStyle), builtIns ? QString("00000") : QString("11111"));
    }

    // A file that cannot be read is not reported: the caller gets an empty definition and no
    // message, so it has to notice the absence itself.
    void missingFileGivesEmptyDefinition()
    {
        const std::size_t before = messageCount();
        // A missing file, and a folder (an empty style file name in a list).
        for (const QString& path : {dir_.path() + "/syntax/none.txt", dir_.path() + "/syntax/"}) {
            SyntaxDef def = SyntaxINIT(path.toStdString());
            QCOMPARE(messageCount(), before);
            QVERIFY(def.literals.empty() && def.blockTypes.empty() && def.styles.empty());
        }
    }

    // Blocks are replaced as a whole, not merged line by line. The style old is gone, which the
    // size of 2 confirms.
    void laterBlockOfTheSameNameReplaces()
    {
        SyntaxDef def = load("@STYLE\nold\n@LITERAL\nA a\n@STYLE\nnew1\nnew2\n", {});
        QCOMPARE(def.styles.size(), std::size_t(2));
        QVERIFY(def.styles.count("new1") && def.styles.count("new2"));
    }

    // Marks are plain text to the user but end up inside an expression, so characters with a
    // meaning there are escaped: $( becomes \$\( and )- becomes \)-. The .*? between them takes as
    // little as possible.
    void builtInsFollowTheMarks_data()
    {
        QTest::addColumn<QString>("st");
        QTest::addColumn<QString>("en");
        QTest::addColumn<QString>("inlinePattern");
        // An expression ends at the first end mark.
        QTest::newRow("braces") << "{" << "}" << "{.*?}";
        QTest::newRow("regex characters") << "$(" << ")-" << "\\$\\(.*?\\)-";
    }

    void builtInsFollowTheMarks()
    {
        QFETCH(QString, st);
        QFETCH(QString, en);
        QFETCH(QString, inlinePattern);
        // The file defines two built-in names itself. The built-ins must win, so _INLINE_ comes
        // out with number 1 and not 7, and the overwriting raises no duplicate message; only the
        // unknown literal x is reported.
        SyntaxDef def = load("@LITERAL\n_inlineSt_ mine\n@BLOCKTYPE\n_INLINE_ 7 x\n",
                             {"HE003 x"}, st.toUtf8().constData(), en.toUtf8().constData());
        QCOMPARE(patternTexts(def.literals.at("_inlineSt_")), QStringList{inlinePattern});
        const Blocktype& in = def.blockTypes.at("_INLINE_");
        QCOMPARE(in.number, 1);
        QCOMPARE(QString::fromStdString(in.region), QString("B"));
        const Blocktype& cb = def.blockTypes.at("_COMBLOCK_");
        QCOMPARE(cb.number, 2);
        QCOMPARE(cb.literals, (std::vector<std::string>{"_commStart_", "_commEnd_"}));
        // These are checked for presence only. Passing the name as the message shows which one is
        // missing.
        for (const char* name : {"_inlineEnd_", "_mathVars_", "_mathEnd_", "_editVars_", "_editEnd_",
                                 "_commLine_", "_commStart_", "_commEnd_", "_commPy_"})
            QVERIFY2(def.literals.count(name), name);
        QCOMPARE(def.baseStyle.family, QGuiApplication::font().family());
    }

    // Needs ORVELL_SOURCE_DIR in the environment. Without it the test fails instead of being
    // skipped.
    void shippedStyleFileLoadsClean()
    {
        const QByteArray src = qgetenv("ORVELL_SOURCE_DIR");
        QVERIFY(!src.isEmpty());
        const std::size_t before = messageCount();
        SyntaxDef def = SyntaxINIT(src.toStdString() + "/resources/syntax/orvell_syntax.txt");
        QString why;
        QVERIFY2(sameMessages(before, {}, &why), qPrintable(why));
        // A lower bound, so that bindings can be added to the style file without touching this
        // test.
        QVERIFY(def.staticBindings.size() >= 8);
        QVERIFY(!def.dynamicBindings.empty());
    }

    // Matching

    void matchPositionsAndOrder()
    {
        // Match() and its relatives take a position in the sorted binding list, counted from 0,
        // and a flag that picks the static list. Static 0 to 3 are D, T, E and PAIR; the only
        // dynamic binding, 0, is E.
        SyntaxDef def = load("@LITERAL\nDIG 2 (a)(b)\nTWO x x\nEMPTY y*\nFEW <\nMANY > ] \\)\n"
                             "@BLOCKTYPE\nD 1 DIG\nT 1 TWO\nE 1 EMPTY\nPAIR 2 FEW MANY\n"
                             "@STYLE\nst\n@STATIC\n1 st D\n2 st T\n3 st E\n4 st PAIR\n@DINAMIC\n1 st E\n",
                             {});
        // Group 2 positions.
        QVERIFY(def.Match("zab", 0, true));
        // Starts at a value no group can have, so the checks prove that GetMatch() writes it.
        int g = -1;
        QRegularExpressionMatch m = def.GetMatch(g);
        QCOMPARE(g, 2);
        // In zab the whole match starts at 1, but group 2 holds the b at 2.
        QCOMPARE(m.capturedStart(g), 2);
        // GetMatch() takes the entry out of the list as it returns it.
        QVERIFY(def.startMatches.empty());
        // Taking from an empty list gives an empty match.
        QVERIFY(!def.GetMatch(g).hasMatch());
        // The group is reset as well, so the 2 from the earlier call does not linger.
        QCOMPARE(g, 0);
        // Two patterns at the same place: the second pattern's entry comes first.
        QVERIFY(def.Match("x", 1, true));
        QCOMPARE(def.startMatches.size(), std::size_t(2));
        QCOMPARE(def.startMatches[1].first.regularExpression().pattern(), QString("x"));
        def.startMatches.clear();
        // Empty matches: kept by the static list, dropped by the dynamic one.
        QVERIFY(def.Match("ab", 2, true));
        // y* matches the empty text at several places in ab. The number is left open; the loop
        // only requires that each entry is empty.
        QVERIFY(def.startMatches.size() >= 1);
        for (const auto& e : def.startMatches)
            QCOMPARE(e.first.capturedLength(0), 0);
        def.startMatches.clear();
        QVERIFY(!def.Match("ab", 0, false));
        QVERIFY(def.Match("ayyb", 0, false));
        // In ayyb the pattern hits yy and also the empty places around it. Only yy is kept, so one
        // entry remains.
        QCOMPARE(def.startMatches.size(), std::size_t(1));
        def.startMatches.clear();
        // A start literal with fewer patterns than the end literal.
        QVERIFY(def.Match("a < b", 3, true));
        // The start search uses the first literal of PAIR, FEW, which has one pattern. The end
        // search uses MANY, whose three patterns each hit once in the next line.
        QCOMPARE(def.startMatches.size(), std::size_t(1));
        def.startMatches.clear();
        QVERIFY(def.FEndMatch("a > ] ) b", 3, true));
        QCOMPARE(def.endMatches.size(), std::size_t(3));
        def.ClearMatches();
        QVERIFY(def.endMatches.empty());
        QCOMPARE(def.BlockNumber(3, true), 2);
        // Out-of-range bindings find nothing.
        QVERIFY(!def.Match("x", 9, true));
        QVERIFY(!def.FEndMatch("x", -1, false));
    }

    // Lines without a character that a pattern needs are not searched; the
    // shortcut must never lose a match.
    void patternsFindWhatTheyFind_data()
    {
        QTest::addColumn<QString>("pattern");
        QTest::addColumn<QString>("line");
        QTest::addColumn<int>("count");
        QTest::newRow("optional first character") << "a?b" << "xbx" << 1;
        QTest::newRow("alternative") << "a|b" << "xbx" << 1;
        QTest::newRow("alternative in a group is fine") << "@(if|endif)" << "@endif" << 1;
        // The @ stands outside the group, so it is needed whichever alternative is taken.
        QTest::newRow("needed character absent") << "@(if|endif)" << "if endif" << 0;
        QTest::newRow("zero repeats") << "a{0}b" << "b" << 1;
        QTest::newRow("star") << "a*b" << "b" << 1;
        QTest::newRow("escaped dot") << "\\.x" << "a.x" << 1;
        QTest::newRow("escaped letter is a class") << "\\dx" << "1x" << 1;
        QTest::newRow("brace at the start") << "{.*}" << "a {b} c" << 1;
        QTest::newRow("anchored after blanks") << "^\\s*@@\\w+" << "  @@orvell" << 1;
        QTest::newRow("inline option") << "(?i)kw" << "KW" << 1;
        // The first bar is an ordinary character inside a class; only the second splits the
        // expression, so b alone is enough.
        QTest::newRow("alternative after a class") << "[|]a|b" << "b" << 1;
        QTest::newRow("quoted text") << "\\Qa|b\\E" << "a|b" << 1;
        // The comment ends at its first closing bracket, so the bracket inside it opens nothing.
        // Counting it would make the bar look nested, and a would wrongly seem needed.
        QTest::newRow("comment group holding a bracket") << "a(?#()|b" << "b" << 1;
        QTest::newRow("non-ASCII") << QString::fromUtf8("é+") << QString::fromUtf8("café") << 1;
    }

    void patternsFindWhatTheyFind()
    {
        QFETCH(QString, pattern);
        QFETCH(QString, line);
        QFETCH(int, count);
        SyntaxDef def;
        def.setLiteral("P", {QRegularExpression(pattern)});
        def.blockTypes["T"].number = 1;
        def.blockTypes["T"].literals = {"P"};
        def.dynamicBindings.push_back({1, "st", "T"});
        // The block type and the binding were written straight into the public members, so the
        // definition is told of the change before it is searched.
        def.invalidate();
        // The result is not checked here because one row expects no match; the count below covers
        // both outcomes.
        def.Match(line, 0, false);
        QCOMPARE(static_cast<int>(def.startMatches.size()), count);
    }

    // Three ways for a binding to lead nowhere: a block type with an unknown literal, an unknown
    // block type, and a pattern that does not compile. The searched text holds both ( and MISSING,
    // so falling back to a plain text search would show up.
    void undefinedPartsMatchNothing()
    {
        SyntaxDef def = load("@LITERAL\nA a\nBROKEN (\n@BLOCKTYPE\nNOLIT 1 MISSING\nBAD 1 BROKEN\n"
                             "@STYLE\nst\n@STATIC\n1 st NOLIT\n2 st NOTYPE\n3 st BAD\n",
                             {"HE007 (", "HE003 MISSING", "HE002 NOTYPE"});
        for (int i = 0; i < 3; ++i) {
            QVERIFY(!def.Match("a ( MISSING", i, true));
            QVERIFY(!def.FEndMatch("a ( MISSING", i, true));
        }
    }

    void formats()
    {
        // The two lists hold the styles in opposite order: static 0 is bold and 1 is inh, dynamic
        // 0 is inh and 1 is bold.
        SyntaxDef def = load("@LITERAL\nA a\n@BLOCKTYPE\nT 1 A\n@STYLE\nbold Fam B * red *\n"
                             "inh\n@STATIC\n1 bold T\n2 inh T\n@DINAMIC\n1 inh T\n2 bold T\n",
                             {});
        const QString appFamily = QGuiApplication::font().family();
        QTextCharFormat f = def.Format(0, true);
        QCOMPARE(f.fontWeight(), 75);
        QCOMPARE(f.foreground().color(), QColor(Qt::red));
        QCOMPARE(f.fontFamily(), QString("Fam"));
        // A static format keeps the stored (empty) family, a dynamic one takes the application's.
        QCOMPARE(def.Format(1, true).fontFamily(), QString());
        QCOMPARE(def.Format(0, false).fontFamily(), appFamily);
        // The property must be absent, not merely set to normal weight, since a set value would
        // override the weight of the format it is merged into.
        QVERIFY(!def.Format(1, true).hasProperty(QTextFormat::FontWeight));

        // Everything inherited against an empty stack.
        HighlightStyle all;
        // With no entry to inherit from, family and colours fall back to defaults, while weight
        // and slant are left unset.
        QTextCharFormat e = SyntaxDef::StatFormat(all, {});
        QCOMPARE(e.fontFamily(), appFamily);
        QVERIFY(!e.hasProperty(QTextFormat::FontWeight));
        QVERIFY(!e.fontItalic());
        QCOMPARE(e.foreground().color(), QColor(Qt::black));
        QCOMPARE(e.background().color(), QColor(Qt::white));

        // The oldest entry that has its own value gives it.
        HighlightStyle p1, p2, p3;
        // Value and flag have to be set together; with the flag still 1 the green would be passed
        // over.
        p2.foreground = Qt::green;
        p2.inherit[3] = 0;
        p3.foreground = Qt::blue;
        p3.inherit[3] = 0;
        p3.bold = true;
        p3.inherit[1] = 0;
        // The first entry is the oldest. For the foreground p1 is skipped, as it inherits, and p2
        // gives green before p3 is reached. For the weight p1 and p2 are both skipped and p3 gives
        // bold, so each field is resolved on its own.
        QTextCharFormat r = SyntaxDef::StatFormat(all, {p1, p2, p3});
        QCOMPARE(r.foreground().color(), QColor(Qt::green));
        QCOMPARE(r.fontWeight(), 75);
        QCOMPARE(MakeCharFormat(p3).fontWeight(), 75);
    }
};

// Sets up the application object that the font checks need. The .moc include after it is required
// because a class with Q_OBJECT is defined in this source file.
QTEST_MAIN(TestSyntaxDef)
#include "tst_syntaxdef.moc"
