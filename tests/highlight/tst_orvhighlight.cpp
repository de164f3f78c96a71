// The highlighter on offscreen documents: static and dynamic colouring, edits.
#include "hltest.h"

#include <QGuiApplication>
#include <QRandomGenerator>
#include <QTextCursor>
#include <QtTest>

using namespace hltest;

namespace {

// Shared definitions for these tests, to which a test appends @STATIC and @DINAMIC sections
// holding order, style and block type. A block type beginning with 1 colours the matches of one
// literal; the others here span from a start to an end literal. A trailing B limits the rule to
// the deck's body, and Dmesh to the data file named mesh. In the styles the last two columns are
// foreground and background, and a star leaves the default: foreground k and background w in the
// expected strings.
const QByteArray kRules =
    "@LITERAL\n"
    "KW     \\bkw\\b\n"
    "LET    [a-z]\n"
    "ST     <\n"
    "EN     >\n"
    "QU     \"\n"
    "@BLOCKTYPE\n"
    "KWA    1       KW\n"
    "KWB    1B      KW\n"
    "KWD    1Dmesh  KW\n"
    "LETS   1       LET\n"
    "B2     2       ST EN\n"
    "B4     4       ST EN\n"
    "B22    22      ST EN\n"
    "B23    23      ST EN\n"
    "B2B    2B      ST EN\n"
    "QUOTE  2       QU QU\n"
    "@STYLE\n"
    "red    * * * red *\n"
    "green  * * * green *\n"
    "blue   * * * blue *\n"
    "dyn    * * * * yellow\n"
    "dynm   * * * magenta *\n";

// A highlighter that counts the lines it colours.
class CountingHighlight : public OrvHighlight {
public:
    using OrvHighlight::OrvHighlight;
    // Building the highlighter and the pass in make() count too, so a test sets this to zero just
    // before the step it measures.
    int calls = 0;

protected:
    // Counts before handing over, so a line is counted whatever the base class then does with it.
    // The number therefore measures how many lines Qt asked for, not how many got a colour.
    void highlightBlock(const QString& text) override
    {
        ++calls;
        OrvHighlight::highlightBlock(text);
    }
};

// Walks through the regions of a deck: body, header, body again after @@end, a plain data file, a
// named one, and body once more. Nearly every line carries kw, so one binding on KW shows exactly
// which lines a region takes in. The expected strings in staticColouring_data depend on this order
// of lines.
QString regionText()
{
    return QStringList{"kw", "@@orvell kw", "kw", "@@end kw", "@@datafile kw", "kw", "@/* kw", "@x kw",
                       "kw @@datafile_mesh", "kw", "@y", "kw"}
        .join('\n');
}

// A deck with header, comments, comment blocks, data files and dynamic blocks.
QString deck(int repeats)
{
    QStringList lines;
    lines << "@@orvell type=mono ext=inp" << "@@macro" << "a = 1 // width" << "@@end";
    for (int i = 0; i < repeats; ++i) {
        lines << "*NODE, NSET=N" + QString::number(i) << QString::number(i) + ", 0.5, {a*2}, 3e-4"
              << "@/* note" << "kw inside" << "@*/ kw after" << "a < b kw" << "c kw" << "d > e"
              << "@@datafile_mesh ext=inp" << "kw 1, 2" << "@label num=1" << "say \"kw\" ok";
    }
    return lines.join('\n');
}

} // namespace

// QtTest runs each private slot as a test, except the set-up slots and those ending in _data,
// which fill the table for the slot of the same name. A slot with a table runs once for each row.
class TestOrvHighlight : public QObject {
    Q_OBJECT

private:
    // One folder serves the whole run, and style files stay in it from one test to the next. A
    // test that depends on the content of a style file writes it again first;
    // arbitraryFilesAndTextsAreSafe also lists colour.txt without writing it, so it meets whatever
    // was left there.
    QTemporaryDir dir_;

    // A document with the text and a highlighter over the style file built
    // from the shared rules and the given binding blocks.
    template <typename H = OrvHighlight>
    H* make(QTextDocument& doc, const QString& text, const QByteArray& bindings,
            const char* file = "colour.txt")
    {
        writeStyle(dir_, file, kRules + bindings);
        doc.documentLayout();   // an editor's document has one; edits are reported through it
        doc.setPlainText(text);
        // Taken before the constructor runs, because that is where the style files are read and
        // their messages appear.
        const std::size_t before = messageCount();
        auto* h = new H(&doc, std::vector<std::string>{file}, "{", "}", "@");
        QString why;
        // QVERIFY returns without a value and cannot stand in a function that returns a pointer.
        // qFail records the failure but does not leave the function, so the caller still gets a
        // highlighter and runs on.
        if (!sameMessages(before, {}, &why))
            QTest::qFail(qPrintable(why), __FILE__, __LINE__);
        h->rehighlight();
        return h;
    }

private slots:
    void initTestCase()
    {
        QVERIFY(dir_.isValid());
        usePrivateFolders(dir_);
    }

    void init()
    {
        // The switches are globals that several tests turn. QtTest calls init() before every test
        // and every data row, so each starts with static colouring on and dynamic off, and a test
        // that needs otherwise sets it before colouring.
        staticHighlightOn = true;
        dynamicHighlightOn = false;
    }

    void staticColouring_data()
    {
        QTest::addColumn<QByteArray>("bindings");
        QTest::addColumn<QString>("text");
        // One letter for each character and a bar between lines: r, g, b, m and k are foreground
        // colours, and a dot is a character without colour. "g.rrr" for "a < b" means a is green,
        // the space is bare and the rest is red.
        QTest::addColumn<QString>("expected");
        // The @@end line already belongs to the body, so its kw is red, while the @@orvell line
        // and the header line after it are not. The line holding @@datafile_mesh leaves the body
        // as a whole, including the kw in front of the marker, and the body resumes after @y.
        QTest::newRow("region B: body and plain data file")
            << QByteArray("@STATIC\n1 red KWB\n") << regionText()
            << "rr|...........|..|......rr|...........rr|rr|....rr|...rr|..................|..|..|rr";
        QTest::newRow("region A: everywhere")
            << QByteArray("@STATIC\n1 red KWA\n") << regionText()
            << "rr|.........rr|rr|......rr|...........rr|rr|....rr|...rr|rr................|rr|..|rr";
        // The line that names the data file is part of its region, and the marker need not stand
        // at the line start. The line @y ends the region: neither it nor the kw below it is
        // coloured.
        QTest::newRow("named data file region")
            << QByteArray("@STATIC\n1 red KWD\n") << regionText()
            << "..|...........|..|........|.............|..|......|.....|rr................|rr|..|..";
        QTest::newRow("block 2 over lines") << QByteArray("@STATIC\n1 green LETS\n2 red B2\n")
                                            << "x\ny\na < b\nc\nd > e\nf" << "g|g|g.rrr|r|rrr.g|g";
        // Unlike block 2, the colour begins after the start marker and stops before the line
        // holding the end marker. In "a < b" only " b" turns red, and in "d > e" both letters keep
        // their green.
        QTest::newRow("block 4 over lines") << QByteArray("@STATIC\n1 green LETS\n2 red B4\n")
                                            << "x\ny\na < b\nc\nd > e\nf" << "g|g|g..rr|r|g...g|g";
        QTest::newRow("block 2 on one line") << QByteArray("@STATIC\n1 green LETS\n2 red B2\n")
                                             << "a < b > c\nz" << "g.rrrrr.g|g";
        QTest::newRow("block 22 leaves the end marker")
            << QByteArray("@STATIC\n1 green LETS\n2 red B22\n") << "a < b > c\nz" << "g.rrrr..g|g";
        QTest::newRow("block 23 leaves the start marker")
            << QByteArray("@STATIC\n1 green LETS\n2 red B23\n") << "a < b > c\nz" << "g..rrrr.g|g";
        // With one literal at both ends, the first quote has to open the block and the second to
        // close it. If the closing quote opened a new block, " ok" and the z on the next line
        // would turn red.
        QTest::newRow("same start and end literal")
            << QByteArray("@STATIC\n1 green LETS\n2 red QUOTE\n") << "say \"hi\" ok\nz" << "ggg.rrrr.gg|g";
        // Both rules match the same kw, so the number in front decides: 2 beats 1. The next row
        // swaps the lines to show that the position in the file has no say.
        QTest::newRow("higher order wins") << QByteArray("@STATIC\n1 red KWA\n2 blue KWA\n") << "kw\nkw"
                                           << "bb|bb";
        QTest::newRow("file order does not decide") << QByteArray("@STATIC\n2 red KWA\n1 blue KWA\n")
                                                    << "kw\nkw" << "rr|rr";
        // The block opens in the body at the first line. The header lines inside it stay bare
        // because the rule is limited to B, yet the block is still open when @@end brings the body
        // back, so that line is red from its start through the > sign.
        QTest::newRow("block stays open where its region does not apply")
            << QByteArray("@STATIC\n1 red B2B\n") << "a <\n@@orvell\nc\n@@end >\nd"
            << "..r|........|.|rrrrrrr|.";
        QTest::newRow("built-in inline: each expression on its own")
            << QByteArray("@STATIC\n1 red _INLINE_\n") << "a {x} b {y(1)} c\nz" << "..rrr...rrrrrr..|.";
        QTest::newRow("undefined style colours black")
            << QByteArray("@STATIC\n1 nostyle KWA\n") << "kw\nx" << "kk|.";
    }

    void staticColouring()
    {
        QFETCH(QByteArray, bindings);
        QFETCH(QString, text);
        QFETCH(QString, expected);
        // This row cannot use make(), which fails the test on any message, while here exactly one
        // message is expected.
        if (bindings.contains("nostyle")) {
            // The missing style is reported; the colouring goes on with defaults.
            writeStyle(dir_, "colour.txt", kRules + bindings);
            QTextDocument doc;
            doc.setPlainText(text);
            const std::size_t before = messageCount();
            auto* h = new OrvHighlight(&doc, {"colour.txt"}, "{", "}", "@");
            QString why;
            QVERIFY2(sameMessages(before, {"HE001 nostyle"}, &why), qPrintable(why));
            h->rehighlight();
            QCOMPARE(allCodes(doc), expected);
            return;
        }
        QTextDocument doc;
        make(doc, text, bindings);
        QCOMPARE(allCodes(doc), expected);
    }

    void singleLineDocumentIsNotColoured()
    {
        QTextDocument doc;
        make(doc, "kw", "@STATIC\n1 red KWA\n");
        // A document of one line stays bare even though the rule matches. The insertion below
        // brings in a second line, and both lines are then coloured by the edit alone, with no
        // call to rehighlight().
        QCOMPARE(allCodes(doc), QString(".."));
        QTextCursor c(&doc);
        c.movePosition(QTextCursor::End);
        c.insertText("\nkw");
        QCOMPARE(allCodes(doc), QString("rr|rr"));
    }

    void staticSwitchOff()
    {
        staticHighlightOn = false;
        QTextDocument doc;
        make(doc, "kw\nkw", "@STATIC\n1 red KWA\n");
        QCOMPARE(allCodes(doc), QString("..|.."));
    }

    void twoStyleFilesAndSetLiteral()
    {
        writeStyle(dir_, "second.txt", kRules + "@STATIC\n1 blue KWA\n");
        QTextDocument doc;
        doc.setPlainText("kw x\nx kw");
        writeStyle(dir_, "colour.txt", kRules + "@STATIC\n1 red LETS\n");
        const std::size_t before = messageCount();
        // The first file does not exist. It raises no message but still takes a place in
        // syntaxDefs(), with no literals, so the indexes there follow the list of files passed in.
        auto* h = new OrvHighlight(&doc, {"missing.txt", "colour.txt", "second.txt"}, "{", "}", "@");
        QCOMPARE(messageCount(), before);
        QCOMPARE(h->syntaxDefs().size(), std::size_t(3));
        QVERIFY(h->syntaxDefs()[0].literals.empty());
        h->rehighlight();
        // The later style file colours over the earlier one.
        QCOMPARE(allCodes(doc), QString("bb.r|r.bb"));
        // SetLiteral replaces the patterns of a known name and adds an unknown one, in the
        // definitions of every file, even the missing one. KW now matches x, so the blue of the
        // second file moves from kw to x, and the letters of kw fall back to the red of LETS.
        h->SetLiteral("KW", {QRegularExpression("x")});
        h->SetLiteral("NEWLIT", {QRegularExpression("y")});
        for (const SyntaxDef& d : h->syntaxDefs()) {
            QCOMPARE(d.literals.at("KW").patterns.front().pattern(), QString("x"));
            QVERIFY(d.literals.count("NEWLIT"));
        }
        h->rehighlight();
        QCOMPARE(allCodes(doc), QString("rr.b|b.rr"));
    }

    void pushStyleKeepsTheNewestThree()
    {
        QTextDocument doc;
        auto* h = make(doc, "a\nb", "@STATIC\n1 red KWA\n");
        // Pushes P1 to P4. The stack holds three, so the fourth push drops P1, the oldest, from
        // the front and leaves P2, P3 and P4.
        for (int i = 0; i < 4; ++i) {
            HighlightStyle s;
            s.family = QString("P%1").arg(i + 1);
            h->PushStyle(s);
        }
        QCOMPARE(h->styleStack().size(), std::size_t(3));
        QCOMPARE(h->styleStack().front().family, QString("P2"));
        QCOMPARE(h->styleStack().back().family, QString("P4"));
    }

    void dynamicColouring_data()
    {
        QTest::addColumn<QByteArray>("dynamic");
        QTest::addColumn<int>("cursorLine");
        QTest::addColumn<QString>("background");
        QTest::addColumn<QString>("foreground");
        const QString withLetters = "mm.ggg|g...g|g.gg|g|g...g|gg.ggg|mm.ggg";
        QTest::newRow("outside any block: the cursor text only")
            << QByteArray("1 dyn B2\n2 dynm KWA\n") << 0 << "ww.www|w...w|w.ww|w|w...w|ww.www|ww.www"
            << withLetters;
        QTest::newRow("block 2 around the cursor")
            << QByteArray("1 dyn B2\n2 dynm KWA\n") << 3 << "ww.www|..yyy|yyyy|y|yyy..|ww.www|ww.www"
            << "gg.ggg|..kkg|gkkk|g|gkk..|gg.ggg|gg.ggg";
        QTest::newRow("block 4: the opening line loses every colour")
            << QByteArray("1 dyn B4\n2 dynm KWA\n") << 3 << "ww.www|.....|yyyy|y|wyy..|ww.www|ww.www"
            << "gg.ggg|.....|gkkk|g|gkk..|gg.ggg|gg.ggg";
    }

    void dynamicColouring()
    {
        QFETCH(QByteArray, dynamic);
        QFETCH(int, cursorLine);
        QFETCH(QString, background);
        QFETCH(QString, foreground);
        dynamicHighlightOn = true;
        QTextDocument doc;
        auto* h = make(doc, "kw top\na < b\nc kw\nd\ne > f\nkw end\nkw top",
                       "@STATIC\n1 green LETS\n@DINAMIC\n" + dynamic);
        // The block is found by its number from zero, but the second argument counts lines from
        // one. The two must name the same line.
        h->rehigh(doc.findBlockByNumber(cursorLine), cursorLine + 1, 0);
        QCOMPARE(allCodes(doc, 'b'), background);
        QCOMPARE(allCodes(doc, 'f'), foreground);
        // Once the call returns, the list of dynamic blocks is empty and the flag for a running
        // pass is down, so the next cursor move starts clean.
        QVERIFY(h->dynBlocks().empty());
        QVERIFY(!h->rehighlighting());
    }

    // The marked block's lines coloured again keep their own style file's
    // static ranges, though another file comes first in the list.
    void dynamicBlockOfALaterStyleFile()
    {
        dynamicHighlightOn = true;
        writeStyle(dir_, "plain.txt", "@LITERAL\nX x\n@STYLE\ns\n");
        const QString text = "kw top\na < b\nc kw\nd\ne > f\nkw end";
        writeStyle(dir_, "colour.txt", kRules + "@STATIC\n1 green LETS\n@DINAMIC\n1 dyn B2\n");
        QString want;
        // The first round, with colour.txt alone, sets the dump to match. The second puts a file
        // without bindings in front, which must change nothing, although colour.txt is then the
        // second definition instead of the first.
        for (const std::vector<std::string>& files :
             {std::vector<std::string>{"colour.txt"}, std::vector<std::string>{"plain.txt", "colour.txt"}}) {
            QTextDocument doc;
            doc.documentLayout();
            doc.setPlainText(text);
            auto* h = new OrvHighlight(&doc, files, "{", "}", "@");
            h->rehighlight();
            h->rehigh(doc.findBlockByNumber(3), 4, 0);
            if (want.isEmpty()) {
                want = fullDump(doc);
                QCOMPARE(allCodes(doc), QString("gg.ggg|..kkg|gkkk|g|gkk..|gg.ggg"));
            } else {
                QCOMPARE(fullDump(doc), want);
            }
        }
    }

    // The static switch turned while another tab was current: the next
    // cursor move colours this document as a whole pass would.
    void cursorMoveAfterTheStaticSwitch()
    {
        dynamicHighlightOn = true;
        QTextDocument doc;
        auto* h = make(doc, "ab\n<\ncd\n>\nef", "@STATIC\n1 green LETS\n@DINAMIC\n1 dyn B2\n");
        h->rehigh(doc.findBlockByNumber(0), 1, 0);
        QCOMPARE(allCodes(doc), QString("gg|.|gg|.|gg"));
        staticHighlightOn = false;
        h->rehigh(doc.findBlockByNumber(2), 3, 0);
        QCOMPARE(allCodes(doc), QString("..|k|kk|k|.."));
        staticHighlightOn = true;
        h->rehigh(doc.findBlockByNumber(4), 5, 0);
        QCOMPARE(allCodes(doc), QString("gg|.|gg|.|gg"));
    }

    void dynamicRegionIsExact()
    {
        // A body rule colours a plain data file statically, never dynamically.
        dynamicHighlightOn = true;
        QTextDocument doc;
        auto* h = make(doc, "kw\n@@datafile\nkw", "@STATIC\n1 red KWB\n@DINAMIC\n1 dynm KWB\n");
        // The last line has the same text as the cursor line, so by text alone it would turn
        // magenta too. It stays red because the dynamic rule is held to the body, while the static
        // rule with the same block type also reaches into the plain data file.
        h->rehigh(doc.findBlockByNumber(0), 1, 0);
        QCOMPARE(allCodes(doc), QString("mm|..........|rr"));
    }

    void cursorMovesBetweenDynamicBlocks()
    {
        dynamicHighlightOn = true;
        QTextDocument doc;
        auto* h = make(doc, "<\nx\n>\ny\n<\nz\n>\nw", "@DINAMIC\n1 dyn B2\n");
        h->rehigh(doc.findBlockByNumber(1), 2, 0);
        const qint64 first = h->markedDynBlock();
        QCOMPARE(allCodes(doc, 'b'), QString("y|y|y|.|.|.|.|."));
        h->rehigh(doc.findBlockByNumber(5), 6, 0);
        QVERIFY(h->markedDynBlock() != first);
        QCOMPARE(allCodes(doc, 'b'), QString(".|.|.|.|y|y|y|."));
        h->rehigh(doc.findBlockByNumber(3), 4, 0);
        QCOMPARE(h->markedDynBlock(), qint64(-1));
        QCOMPARE(allCodes(doc, 'b'), QString(".|.|.|.|.|.|.|."));
    }

    void cursorMoveRecoloursOnlyTheBlocksInvolved()
    {
        dynamicHighlightOn = true;
        QStringList lines;
        for (int i = 0; i < 2000; ++i)
            lines << (i % 100 == 10 ? "< open" : i % 100 == 14 ? "> close" : "line " + QString::number(i));
        QTextDocument doc;
        auto* h = make<CountingHighlight>(doc, lines.join('\n'), "@STATIC\n1 green LETS\n@DINAMIC\n1 dyn B2\n");
        h->rehigh(doc.findBlockByNumber(500), 501, 0);   // first move: a whole pass
        h->calls = 0;
        h->rehigh(doc.findBlockByNumber(512), 513, 0);
        // The old cursor line, the new block (5 lines) and its second colouring.
        QVERIFY2(h->calls <= 12, qPrintable(QString::number(h->calls)));
        QCOMPARE(codes(doc.findBlockByNumber(512), 'b'), QString("yyyyyyyy"));
        h->calls = 0;
        // This move also has to clear the block it leaves. Five lines for that and five lines
        // coloured twice for the new block make 15 calls, and the bound leaves two to spare.
        h->rehigh(doc.findBlockByNumber(1712), 1713, 0);
        QVERIFY2(h->calls <= 17, qPrintable(QString::number(h->calls)));
        QCOMPARE(codes(doc.findBlockByNumber(512), 'b'), QString("wwww...."));
        QCOMPARE(codes(doc.findBlockByNumber(1712), 'b'), QString("yyyyyyyyy"));
    }

    void keystrokeRecoloursOnlyWhatChanged()
    {
        QStringList lines;
        for (int i = 0; i < 2000; ++i)
            lines << "a line kw " + QString::number(i);
        QTextDocument doc;
        auto* h = make<CountingHighlight>(doc, lines.join('\n'), "@STATIC\n1 green LETS\n2 red B2\n");
        QTextCursor c(doc.findBlockByNumber(1000));
        h->calls = 0;
        c.insertText("x");
        // The inserted x changes no open block, so the state at the end of the line is as before
        // and Qt stops after this one line.
        QCOMPARE(h->calls, 1);
        // Opening a block changes what every later line starts with.
        h->calls = 0;
        c.insertText("<");
        QCOMPARE(h->calls, 1000);
        h->calls = 0;
        c.deletePreviousChar();
        QCOMPARE(h->calls, 1000);
        QCOMPARE(codes(doc.findBlockByNumber(1500)), QString("g.gggg.gg....."));
    }

    // A very long cursor line full of static and dynamic matches costs time
    // in proportion to its length.
    void longCursorLineWithManyMatches()
    {
        dynamicHighlightOn = true;
        const QString longLine = QString("a ").repeated(40000);
        QTextDocument doc;
        auto* h = make(doc, "x\n" + longLine + "\ny", "@STATIC\n1 green LETS\n@DINAMIC\n1 dyn LETS\n");
        h->rehigh(doc.findBlockByNumber(1), 2, 0);
        const QString bg = codes(doc.findBlockByNumber(1), 'b');
        // One range for each letter and none for the spaces: 80000 characters, half of them
        // yellow. The green foreground of the static rule must survive under the dynamic
        // background.
        QCOMPARE(bg.count('y'), 40000);
        QCOMPARE(bg.left(4), QString("y.y."));
        QCOMPARE(codes(doc.findBlockByNumber(1)).left(4), QString("g.g."));
    }

    void editsEqualAFreshHighlight_data()
    {
        QTest::addColumn<bool>("dynamic");
        QTest::newRow("static") << false;
        QTest::newRow("static and dynamic") << true;
    }

    void editsEqualAFreshHighlight()
    {
        QFETCH(bool, dynamic);
        dynamicHighlightOn = dynamic;
        // The shipped style file is read from the source tree, so this variable has to be set for
        // the test; otherwise opening the file fails and the test ends here.
        const QByteArray src = qgetenv("ORVELL_SOURCE_DIR");
        QFile shipped(QString::fromUtf8(src) + "/resources/syntax/orvell_syntax.txt");
        QVERIFY(shipped.open(QIODevice::ReadOnly));
        const QByteArray bindings = "@STATIC\n1 green LETS\n2 red KWB\n3 blue B2\n4 red QUOTE\n"
                                    "@DINAMIC\n1 dyn B4\n2 dynm KWA\n";
        writeStyle(dir_, "orvell_syntax.txt", shipped.readAll());

        QTextDocument doc;
        doc.documentLayout();
        writeStyle(dir_, "colour.txt", kRules + bindings);
        doc.setPlainText(deck(30));
        auto* h = new OrvHighlight(&doc, {"orvell_syntax.txt", "colour.txt"}, "{", "}", "@");
        // These literals are set from code after construction. The fresh highlighter below must
        // get the same three, or the two dumps would differ for a reason unrelated to the edits.
        h->SetLiteral("_commStart_", {QRegularExpression("@\\/\\*")});
        h->SetLiteral("_commEnd_", {QRegularExpression("@\\*\\/")});
        h->SetLiteral("_editVars_", {QRegularExpression("(^|[\\t ,;])a($|[\\t ,;])")});
        h->rehighlight();

        struct Edit {
            int line;
            int column;
            int remove;
            const char* insert;
        };
        const Edit edits[] = {
            {20, 0, 0, "@/* "},          // opens a comment block
            {5, 3, 0, "\n@@datafile_x\n"}, // splits a line into a data file
            {40, 0, 0, "< "},            // opens a dynamic block
            {60, 0, 2, ""},              // removes characters
            {22, 0, 0, "@*/\n"},         // closes the comment again
            {3, 0, 5, "@@end kw"},       // rewrites the header end
            {100, 1, 0, "\""},           // an unbalanced quote
            {7, 0, 30, ""},              // removes across a line end
            {70, 0, 0, "> kw\n"},        // closes a dynamic block early
        };
        for (const Edit& e : edits) {
            // Line and column are cut to what the document holds. The length of a block counts its
            // separator, hence the 1 taken off for the column. Selected characters are replaced by
            // the insertion, and the selection may run past the line end.
            QTextCursor c(doc.findBlockByNumber(std::min(e.line, doc.blockCount() - 1)));
            c.movePosition(QTextCursor::Right, QTextCursor::MoveAnchor,
                           std::min(e.column, c.block().length() - 1));
            c.movePosition(QTextCursor::Right, QTextCursor::KeepAnchor, e.remove);
            c.insertText(e.insert);
            if (dynamic)
                h->rehigh(c.block(), c.blockNumber() + 1, 0);
        }
        const int cursorLine = doc.blockCount() / 3;
        if (dynamic)
            h->rehigh(doc.findBlockByNumber(cursorLine), cursorLine + 1, 0);

        // Holds the same final text but is coloured in one pass, so it shows what the edited
        // document should have reached step by step. The cursor goes to the same line in both,
        // since dynamic colours depend on it.
        QTextDocument fresh;
        fresh.setPlainText(doc.toPlainText());
        auto* f = new OrvHighlight(&fresh, {"orvell_syntax.txt", "colour.txt"}, "{", "}", "@");
        f->SetLiteral("_commStart_", {QRegularExpression("@\\/\\*")});
        f->SetLiteral("_commEnd_", {QRegularExpression("@\\*\\/")});
        f->SetLiteral("_editVars_", {QRegularExpression("(^|[\\t ,;])a($|[\\t ,;])")});
        f->rehighlight();
        if (dynamic)
            f->rehigh(fresh.findBlockByNumber(cursorLine), cursorLine + 1, 0);

        const QString got = fullDump(doc);
        const QString want = fullDump(fresh);
        // Names the first line that differs, which is easier to read than two long dumps. If one
        // dump merely has extra lines at its end, the loop finds nothing and the QCOMPARE after it
        // fails instead.
        if (got != want) {
            const QStringList a = got.split('\n'), b = want.split('\n');
            for (int i = 0; i < std::min(a.size(), b.size()); ++i)
                if (a[i] != b[i])
                    QFAIL(qPrintable(QString("line %1 differs:\n%2\n%3").arg(i).arg(a[i], b[i])));
        }
        QCOMPARE(got, want);
        // Two documents without colours would also be equal, so some green has to be there.
        QVERIFY(allCodes(doc).contains('g'));
    }

    // Style files and texts put together from awkward pieces: whatever they
    // hold, reading and colouring them never fails.
    void arbitraryFilesAndTextsAreSafe()
    {
        const QStringList words = {"@LITERAL", "@BLOCKTYPE", "@STYLE", "@STATIC", "@DINAMIC", "A", "B",
                                   "C", "_commLine_", "_COMBLOCK_", "_INLINE_", "1", "2", "4", "21A",
                                   "23", "33B", "0", "-1", "999", "nan", ".5", "1e3", "*", "red", "1,2,3",
                                   "(", ")", "a*", "\\b", "(x)(y)?", "$", "^", "\\s*", "[<>]", "//", "x",
                                   "st", "sty", "\t", "@", "@@", "{", "}", "\"", "9999999999999"};
        const QStringList textWords = {"a", "<", ">", "@@orvell", "@@end", "@@datafile_x", "@/*", "@*/",
                                       "{", "}", "//", "\"", "x", "y", "@if", "@endif", " ", ""};
        // A fixed seed gives the same files, texts and moves on every run, so a failure can be
        // repeated. Adding a word to either list changes the whole sequence.
        QRandomGenerator rng(20261214);
        dynamicHighlightOn = true;
        for (int round = 0; round < 40; ++round) {
            QByteArray style;
            for (int l = 0; l < 30; ++l) {
                QStringList line;
                const int n = rng.bounded(5);
                for (int w = 0; w <= n; ++w)
                    line << words[rng.bounded(words.size())];
                style += line.join(rng.bounded(2) ? " " : "\t").toUtf8() + (rng.bounded(2) ? "\n" : "\r\n");
            }
            writeStyle(dir_, "random.txt", style);
            QStringList lines;
            for (int l = 0; l < 25; ++l) {
                QString line;
                for (int w = rng.bounded(6); w > 0; --w)
                    line += textWords[rng.bounded(textWords.size())];
                lines << line;
            }
            QTextDocument doc;
            doc.documentLayout();
            doc.setPlainText(lines.join('\n'));
            auto* h = new OrvHighlight(&doc, {"random.txt", "colour.txt"}, "{", "}", "@");
            h->rehighlight();
            for (int move = 0; move < 5; ++move) {
                const int line = rng.bounded(doc.blockCount());
                h->rehigh(doc.findBlockByNumber(line), line + 1, 0);
                // The text is inserted at the start of a random line while the last cursor move
                // may still have a block marked, so edits inside, before and after a marked block
                // can come up.
                QTextCursor c(doc.findBlockByNumber(rng.bounded(doc.blockCount())));
                c.insertText(textWords[rng.bounded(textWords.size())]);
            }
            QVERIFY(!h->rehighlighting());
        }
    }

    void tracesGoToTheLogFolder()
    {
        // The four traces are removed first, so finding them afterwards shows that this test wrote
        // them. The other names checked at the end are not removed beforehand.
        const QString logs = QString::fromStdString(logPath);
        for (const char* name : {"hishtLight.txt", "rehigh.txt", "DynHigh.txt", "SyntaxINIT.txt"})
            QFile::remove(logs + "/" + name);
        dynamicHighlightOn = true;
        QTextDocument doc;
        auto* h = make(doc, "a <\nb\n>\nc", "@DINAMIC\n1 dyn B2\n");
        h->rehigh(doc.findBlockByNumber(1), 2, 0);
        QCoreApplication::processEvents();   // a pass's line trace is closed once control returns
        QFile lines(logs + "/hishtLight.txt");
        QVERIFY(lines.open(QIODevice::ReadOnly));
        const QByteArray traced = lines.readAll();
        // A whole pass over four lines, then the cursor block's three lines again.
        QCOMPARE(traced.count('\n'), 7);
        for (const char* name : {"rehigh.txt", "DynHigh.txt", "SyntaxINIT.txt", "RawParse.txt",
                                 "DefaultBlocktypes.txt", "Match.txt", "FEndMatch.txt", "Format.txt",
                                 "StatFormat.txt"})
            QVERIFY2(QFile::exists(logs + "/" + name), name);
    }

    void shippedStyleColoursTheLanguage()
    {
        const QByteArray src = qgetenv("ORVELL_SOURCE_DIR");
        QFile shipped(QString::fromUtf8(src) + "/resources/syntax/orvell_syntax.txt");
        QVERIFY(shipped.open(QIODevice::ReadOnly));
        writeStyle(dir_, "orvell_syntax.txt", shipped.readAll());
        QTextDocument doc;
        doc.documentLayout();
        doc.setPlainText("@@orvell type=mono\n@@end\n@if macro=a value=1\n12.5, {a*2} // note\n"
                         "@endif\n@/* block\nstill\n@*/\nwidth, area");
        const std::size_t before = messageCount();
        auto* h = new OrvHighlight(&doc, {"orvell_syntax.txt"}, "{", "}", "@");
        QCOMPARE(messageCount(), before);
        h->SetLiteral("_commStart_", {QRegularExpression("@\\/\\*")});
        h->SetLiteral("_commEnd_", {QRegularExpression("@\\*\\/")});
        h->SetLiteral("_editVars_", {QRegularExpression("(^|[\\t ,;])width($|[\\t ,;])")});
        h->SetLiteral("_mathVars_", {QRegularExpression("(^|[\\t ,;])area($|[\\t ,;])")});
        h->rehighlight();
        // Gives the foreground of the first format range covering the column, or an invalid colour
        // when none does, which then fails the comparison.
        auto fg = [&](int line, int col) {
            const QTextBlock b = doc.findBlockByNumber(line);
            for (const QTextLayout::FormatRange& r : b.layout()->formats())
                if (col >= r.start && col < r.start + r.length)
                    return r.format.foreground().color();
            return QColor();
        };
        QCOMPARE(fg(0, 0), QColor("#00007f"));   // block marker
        QCOMPARE(fg(0, 10), QColor("#7f007f"));  // header parameters
        QCOMPARE(fg(2, 0), QColor("#c00000"));   // directive
        QCOMPARE(fg(3, 0), QColor("#a0522d"));   // number
        QCOMPARE(fg(3, 6), QColor("#0000ff"));   // inline expression
        // Column 14 is the space after the two slashes: "12.5, " takes 6 characters, "{a*2}" 5,
        // then come one space and the slashes in columns 12 and 13.
        QCOMPARE(fg(3, 14), QColor("#808080"));  // comment
        QCOMPARE(fg(6, 0), QColor("#808080"));   // comment block
        QCOMPARE(fg(4, 0), QColor("#c00000"));
        QCOMPARE(fg(8, 0), QColor("#006400"));   // macro name
        QCOMPARE(fg(8, 8), QColor("#008b8b"));   // math name

        // With dynamic colouring, the @if section around the cursor is marked.
        dynamicHighlightOn = true;
        h->rehighlight();
        h->rehigh(doc.findBlockByNumber(3), 4, 0);
        // The question mark stands for a background that has no letter of its own, such as the
        // shade compared below. The length of a block includes its separator, so 1 is taken off to
        // require the mark on every character.
        QCOMPARE(codes(doc.findBlockByNumber(3), 'b').count('?'), doc.findBlockByNumber(3).length() - 1);
        QCOMPARE(doc.findBlockByNumber(3).layout()->formats().front().format.background().color(),
                 QColor("#fff8dc"));
        QVERIFY(!codes(doc.findBlockByNumber(6), 'b').contains('?'));
    }
};

// Supplies main() with the application object that text layouts and fonts need. The moc output is
// included below because the class with Q_OBJECT is defined in this source file and not in a
// header.
QTEST_MAIN(TestOrvHighlight)
#include "tst_orvhighlight.moc"
