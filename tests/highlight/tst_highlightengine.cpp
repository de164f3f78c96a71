// The highlighting engine without an editor: lines in, carried states and recorded formats out.
#include "hltest.h"

#include "highlight/highlightengine.h"

#include <QGuiApplication>
#include <QtTest>

#include <random>

using namespace hltest;

// Feeds lines of text to HighlightEngine one by one and checks the colours, carried states and
// dynamic records that come out. Rules and bindings are written to a temporary syntax file, parsed
// into an engine and run through Run, which passes each returned LineState to the next line while
// Recorder turns applied formats into strings of letters. The table tests take their rows from the
// _data slot of the same name, and the declarations here let the two enum types serve as columns.
// The later tests drive recording, replay, block keys and the style stack directly, where the
// order of calls matters.
Q_DECLARE_METATYPE(BlockKind)
Q_DECLARE_METATYPE(RegionScope)

namespace {

// Shared rules, to which a test appends its own bindings. LET matches a single letter, so spaces
// and markers stay uncoloured unless a block covers them. The B types differ in their number,
// which decides whether the < and > markers are coloured with the block. The styles red and green
// set the foreground, while dyn sets a yellow background, so dynamic colours are read with what
// set to 'b'.
const QByteArray kRules =
    "@LITERAL\n"
    "KW     \\bkw\\b\n"
    "LET    [a-z]\n"
    "ST     <\n"
    "EN     >\n"
    "@BLOCKTYPE\n"
    "KWA    1       KW\n"
    "KWB    1B      KW\n"
    "KWD    1Dmesh  KW\n"
    "LETS   1       LET\n"
    "B2     2       ST EN\n"
    "B4     4       ST EN\n"
    "B22    22      ST EN\n"
    "B23    23      ST EN\n"
    "@STYLE\n"
    "red    * * * red *\n"
    "green  * * * green *\n"
    "dyn    * * * * yellow\n";

// Applies formats as an editor would, one letter per character: '.' where
// nothing was applied, else the letter of the foreground ('f') or background.
struct Recorder {
    // Needs an entry for a line before that line's sink is called, since the sink indexes the list
    // without adding to it.
    QStringList lines;
    char what = 'f';

    FormatSink sinkFor(int line)
    {
        // The sink captures this, so the Recorder has to stay in place while the sink is in use.
        // The line is looked up at each call, which lets the list grow between lines.
        return [this, line](int start, int count, const QTextCharFormat& format) {
            QString& out = lines[line];
            const QBrush brush = what == 'f' ? format.foreground() : format.background();
            // A later format overwrites an earlier one on the same characters, so the string shows
            // the final colour. The check against out.size() drops the part of a range that runs
            // past the line.
            for (int i = start; i < start + count && i < out.size(); ++i)
                out[i] = QLatin1Char(letterOf(brush.color()));
        };
    }
};

// Runs the lines through the engine from the first, each line handed what
// the line before handed on; the states after each line are kept.
struct Run {
    Recorder rec;
    std::vector<LineState> states;

    Run(HighlightEngine& engine, const QStringList& text, HighlightEngine::Switches on, char what = 'f')
    {
        rec.what = what;
        // The first line gets a default state, with no open block and the body as its region, as
        // the regionStatus rows show.
        LineState state;
        for (int i = 0; i < text.size(); ++i) {
            // The row of dots has to be there before the engine runs, because the sink for line i
            // writes into it during the call.
            rec.lines << QString(text[i].size(), QLatin1Char('.'));
            state = engine.highlightLine(text[i], state, LineIdentity{i + 1, i + 1, nullptr}, on, rec.sinkFor(i));
            states.push_back(state);
        }
    }
    QString codes() const { return rec.lines.join('|'); }
};

} // namespace

class TestHighlightEngine : public QObject {
    Q_OBJECT

private:
    // Lives as long as the test object, so the folder that programDir and logPath point into
    // exists for every test.
    QTemporaryDir dir_;

    // Builds an engine from kRules and the given bindings. Each call overwrites the same
    // engine.txt, which is parsed before the call returns.
    HighlightEngine engineWith(const QByteArray& bindings)
    {
        const QString path = writeStyle(dir_, "engine.txt", kRules + bindings);
        const std::size_t before = messageCount();
        std::vector<SyntaxDef> defs;
        defs.push_back(SyntaxINIT(path.toStdString()));
        QString why;
        // A mistake in the rules would show up as a logged message, so any new message fails the
        // test. QVERIFY can't be used here: it returns without a value, and this function has to
        // return an engine.
        if (!sameMessages(before, {}, &why))
            QTest::qFail(qPrintable(why), __FILE__, __LINE__);
        return HighlightEngine(std::move(defs));
    }

private slots:
    void initTestCase()
    {
        QVERIFY(dir_.isValid());
        usePrivateFolders(dir_);
    }

    void blockKinds_data()
    {
        QTest::addColumn<int>("number");
        QTest::addColumn<BlockKind>("kind");
        QTest::newRow("1") << 1 << BlockKind::Expression;
        for (int n : {2, 3, 21, 31})
            QTest::newRow(qPrintable(QString::number(n))) << n << BlockKind::BothMarkers;
        for (int n : {22, 32})
            QTest::newRow(qPrintable(QString::number(n))) << n << BlockKind::StartMarker;
        for (int n : {23, 33})
            QTest::newRow(qPrintable(QString::number(n))) << n << BlockKind::EndMarker;
        // Numbers next to the valid ones, zero and a negative one fall back to no coloured
        // markers.
        for (int n : {0, 4, 24, 34, -1})
            QTest::newRow(qPrintable(QString::number(n))) << n << BlockKind::NoMarkers;
    }

    void blockKinds()
    {
        QFETCH(int, number);
        QFETCH(BlockKind, kind);
        QCOMPARE(blockKindOf(number), kind);
    }

    // Where a binding of each region code applies, in each region status.
    void bindingRegions_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<RegionScope>("scope");
        // Statuses: header, body, plain data file, data file "mesh".
        QTest::addColumn<QString>("statically");
        QTest::addColumn<QString>("dynamically");
        QTest::newRow("A") << "A" << RegionScope::Everywhere << "1111" << "1111";
        // The two answers differ here: a B binding reaches into the unnamed data file in the
        // static pass but not in the dynamic one, and into a named data file in neither.
        QTest::newRow("B") << "B" << RegionScope::Body << "0110" << "0100";
        QTest::newRow("D") << "D" << RegionScope::DataFile << "0010" << "0010";
        // The name after D has to match: Dmesh applies in the data file "mesh" alone, and the bare
        // D above in the unnamed one alone.
        QTest::newRow("Dmesh") << "Dmesh" << RegionScope::DataFile << "0001" << "0001";
        QTest::newRow("other") << "X" << RegionScope::Nowhere << "0000" << "0000";
        QTest::newRow("empty") << "" << RegionScope::Nowhere << "0000" << "0000";
    }

    void bindingRegions()
    {
        QFETCH(QString, code);
        QFETCH(RegionScope, scope);
        QFETCH(QString, statically);
        QFETCH(QString, dynamically);
        const BindingRegion region = BindingRegion::fromCode(code.toStdString());
        QCOMPARE(region.scope, scope);
        // The order of this array gives each digit its meaning in the expected strings, so it must
        // agree with the order in the _data slot.
        const RegionStatus statuses[] = {RegionStatus::header(), RegionStatus::body(),
                                         RegionStatus::dataFileNamed(QString()),
                                         RegionStatus::dataFileNamed("mesh")};
        QString gotStatic, gotDynamic;
        for (const RegionStatus& s : statuses) {
            gotStatic += region.appliesStatic(s) ? '1' : '0';
            gotDynamic += region.appliesDynamic(s) ? '1' : '0';
        }
        QCOMPARE(gotStatic, statically);
        QCOMPARE(gotDynamic, dynamically);
    }

    // The region each line hands on, from the lines before it.
    void regionStatus_data()
    {
        QTest::addColumn<QStringList>("lines");
        QTest::addColumn<QString>("regions");
        QTest::newRow("header and body") << QStringList{"x", "@@orvell t", "y", "@@end", "z"} << "B A A B B";
        QTest::newRow("data file returns to the body")
            << QStringList{"@@datafile", "1, 2", "@/* note", "@next"} << "D D D B";
        // The data file is opened inside a header, so "@x" leads back to A rather than B. The
        // options after the name stay part of the region code.
        QTest::newRow("named data file, then back to the header")
            << QStringList{"@@orvell", "@@datafile_mesh ext=inp", "@x", "@@end"} << "A Dmesh ext=inp A B";
        QTest::newRow("@@end outside a header changes nothing") << QStringList{"@@end", "a"} << "B B";
    }

    void regionStatus()
    {
        QFETCH(QStringList, lines);
        QFETCH(QString, regions);
        HighlightEngine engine = engineWith("@STATIC\n1 red KWA\n");
        const Run run(engine, lines, {true, false});
        QStringList got;
        for (const LineState& s : run.states)
            got << s.region.code();
        QCOMPARE(got.join(' '), regions);
    }

    // Static colours with what every line hands on: the open block's binding.
    void staticPass_data()
    {
        QTest::addColumn<QByteArray>("bindings");
        QTest::addColumn<QStringList>("lines");
        QTest::addColumn<QString>("colours");
        QTest::addColumn<QString>("openBlocks");
        const QStringList block = {"x", "a < b", "c", "d > e", "f"};
        // Line "a < b" opens the red block at the marker, giving g.rrr, and "d > e" closes it
        // after the marker, giving rrr.g. The open block is given by its binding's position
        // counted from 0, so 1 is the red one, and a dash means none.
        QTest::newRow("both markers") << QByteArray("@STATIC\n1 green LETS\n2 red B2\n") << block
                                      << "g|g.rrr|r|rrr.g|g" << "- 1 1 - -";
        // The markers stay uncoloured. The opening line is red from behind the <, and on the
        // closing line the row expects no red at all, so the d keeps its green.
        QTest::newRow("no markers") << QByteArray("@STATIC\n1 green LETS\n2 red B4\n") << block
                                    << "g|g..rr|r|g...g|g" << "- 1 1 - -";
        // Red covers "< b " with the opening marker and stops before the >. The next row is the
        // mirror image, leaving out the < and covering " b >".
        QTest::newRow("start marker, one line") << QByteArray("@STATIC\n1 green LETS\n2 red B22\n")
                                                << QStringList{"a < b > c"} << "g.rrrr..g" << "-";
        QTest::newRow("end marker, one line") << QByteArray("@STATIC\n1 green LETS\n2 red B23\n")
                                              << QStringList{"a < b > c"} << "g..rrrr.g" << "-";
        // Both bindings match each kw. Red has the higher order number but is written first, so
        // the number decides and not the place in the file.
        QTest::newRow("higher order wins") << QByteArray("@STATIC\n2 red KWA\n1 green KWA\n")
                                           << QStringList{"kw x kw"} << "rr...rr" << "-";
        QTest::newRow("region B skips the header")
            << QByteArray("@STATIC\n1 red KWB\n") << QStringList{"kw", "@@orvell kw", "kw", "@@end kw"}
            << "rr|...........|..|......rr" << "- - - -";
    }

    void staticPass()
    {
        QFETCH(QByteArray, bindings);
        QFETCH(QStringList, lines);
        QFETCH(QString, colours);
        QFETCH(QString, openBlocks);
        HighlightEngine engine = engineWith(bindings);
        const Run run(engine, lines, {true, false});
        QCOMPARE(run.codes(), colours);
        QStringList open;
        for (const LineState& s : run.states)
            open << (s.staticBlock == kNoBlock ? QString("-") : QString::number(s.staticBlock));
        QCOMPARE(open.join(' '), openBlocks);
    }

    // Which patterns the word index takes as one delimited word.
    void delimitedWords_data()
    {
        QTest::addColumn<QString>("pattern");
        QTest::addColumn<QString>("word");    // empty: not of that form
        QTest::addColumn<QString>("delims");
        QTest::newRow("default delimiters") << "(^|[\t ,;])v12($|[\t ,;])" << "v12" << "\t ,;";
        // The word and the delimiters come back without their escapes: a\.b gives a.b, and the
        // class gives | and :.
        QTest::newRow("escaped delimiters") << "(^|[\\|:])a\\.b($|[\\|:])" << "a.b" << "|:";
        QTest::newRow("escaped bracket in the class") << "(^|[\\] ])x($|[\\] ])" << "x" << "] ";
        QTest::newRow("quantifier in the name") << "(^|[ ])x{2}($|[ ])" << "" << "";
        // An escaped letter stands for a class of characters, unlike the escaped dot above, so the
        // name is no fixed word.
        QTest::newRow("class escape in the name") << "(^|[ ])\\w($|[ ])" << "" << "";
        QTest::newRow("range in the class") << "(^|[a-z])x($|[a-z])" << "" << "";
        QTest::newRow("classes differ") << "(^|[ ])x($|[,])" << "" << "";
        QTest::newRow("empty name") << "(^|[ ])($|[ ])" << "" << "";
        QTest::newRow("plain word") << "x" << "" << "";
    }

    void delimitedWords()
    {
        QFETCH(QString, pattern);
        QFETCH(QString, word);
        QFETCH(QString, delims);
        QString w, d;
        // An empty expected word means that the pattern must be refused, and then w and d are not
        // looked at.
        QCOMPARE(delimitedWord(pattern, w, d), !word.isEmpty());
        if (!word.isEmpty()) {
            QCOMPARE(w, word);
            QCOMPARE(d, delims);
        }
    }

    // Many macro names: the colour lands where trying every name's pattern
    // on every line puts it, for lines of names, near-names, repeats and
    // names at either end, with the default and with a "delim" block's
    // delimiters, and with a name that is no plain word among them.
    void manyMacroNames_data()
    {
        QTest::addColumn<QString>("delims");
        QTest::addColumn<QString>("odd");
        QTest::newRow("default delimiters") << "\t ,;" << "";
        QTest::newRow("delim block | and :") << "|:" << "";
        QTest::newRow("a name that is a pattern") << "\t ,;" << "q{2}";
    }

    void manyMacroNames()
    {
        QFETCH(QString, delims);
        QFETCH(QString, odd);
        // Escapes the characters listed, so that a name or a delimiter is matched as it is
        // written. Braces are not in the list.
        auto adj = [](const QString& t) {
            QString out;
            for (const QChar c : t) {
                if (QStringLiteral("*\\/()[].|?+^$-").contains(c))
                    out += QLatin1Char('\\');
                out += c;
            }
            return out;
        };
        const QString d = adj(delims);
        std::vector<QRegularExpression> patterns;
        QStringList names;
        // The names run from v0 to v299, so v300 among the pieces below is a near-name that must
        // stay plain, as must aXb, which an unescaped dot in a.b would match.
        for (int m = 0; m < 300; ++m)
            names << QStringLiteral("v%1").arg(m);
        names << QStringLiteral("a.b");
        if (!odd.isEmpty())
            names << odd;
        // The odd name goes in unescaped, so q{2} is a real pattern that matches qq and not its
        // own spelling.
        for (const QString& n : names)
            patterns.emplace_back("(^|[" + d + "])" + (n == odd ? n : adj(n)) + "($|[" + d + "])");
        // The list must give an index even when one of its names is no plain word.
        QVERIFY(WordIndex::build(patterns) != nullptr);

        // The fixed seed gives the same lines in every run, so a failure can be repeated.
        std::mt19937 rng(14);
        const QStringList pieces = {"v1", "v12", "v299", "v300", "xv1", "v1x", "a.b", "aXb", "qq", "q{2}", "1.5", ""};
        // Edge cases for the delimiters. In "v1 v1" with the default ones, the first match takes
        // the space, so the second v1 has no delimiter left before it and the result is rrr..
        // rather than five letters. In "v1\n" the $ matches before the final newline, giving rr.
        // for the line.
        QStringList lines = {"v1", "v1 v1", "v1,v2;v3\tv4", "|v1|v1|", "v1:v2:", "a.b", "qq", "v1\n"};
        for (int k = 0; k < 400; ++k) {
            QString line;
            const int n = static_cast<int>(rng() % 6);
            for (int i = 0; i < n; ++i) {
                line += pieces[static_cast<int>(rng() % pieces.size())];
                // Space, dot and equals sign are added to the delimiters so that some pieces are
                // joined by a character that does not separate names.
                const QString all = delims + QStringLiteral(" .=");
                line += all[static_cast<int>(rng() % all.size())];
            }
            lines << line;
        }

        HighlightEngine engine = engineWith("@STATIC\n1 red _EDIT_\n");
        // Has to come before the run: these patterns are what the _EDIT_ binding colours, and
        // kRules defines neither name.
        engine.setLiteral("_editVars_", patterns);
        const Run run(engine, lines, {true, false});

        // Every pattern on every line, as the matching did before the index.
        QStringList expected;
        for (const QString& line : lines) {
            QString out(line.size(), QLatin1Char('.'));
            for (const QRegularExpression& re : patterns) {
                auto it = re.globalMatch(line);
                while (it.hasNext()) {
                    const auto m = it.next();
                    // The whole match is coloured, so the delimiters on both sides of a name count
                    // as well.
                    for (int i = m.capturedStart(0); i < m.capturedEnd(0); ++i)
                        out[i] = QLatin1Char('r');
                }
            }
            expected << out;
        }
        QCOMPARE(run.codes(), expected.join('|'));
        // Two results without any colour would also be equal, so at least one match is required.
        QVERIFY(run.codes().contains('r'));
    }

    void switchedOffPassesColourNothing()
    {
        // Both lines hold text that these bindings would colour, and the < would open block B2 if
        // the static pass were on.
        HighlightEngine engine = engineWith("@STATIC\n1 red KWA\n2 red B2\n@DINAMIC\n1 dyn KWA\n");
        const Run run(engine, {"kw <", "kw"}, {false, false});
        QCOMPARE(run.codes(), QString("....|.."));
        // The open block is carried as it came in: nothing opened it.
        QCOMPARE(run.states.back().staticBlock, kNoBlock);
    }

    // A cursor move: the pass records the block holding the cursor line, and
    // the replay of its lines colours them all, the lines before the cursor
    // line included.
    void dynamicBlockRecordedAndReplayed()
    {
        HighlightEngine engine = engineWith("@STATIC\n1 green LETS\n@DINAMIC\n1 dyn B2\n");
        const QStringList text = {"kw top", "a < b", "c kw", "d", "e > f", "kw end"};
        const HighlightEngine::Switches on{true, true};
        // The cursor line is "d", inside the block that "a < b" opens. Nothing was marked before,
        // so no earlier block is handed back.
        QVERIFY(engine.beginRecording(text[3]).empty());
        Run pass(engine, text, on, 'b');
        engine.endRecording();
        // Yellow starts at the cursor line: the block's first two lines went by before the cursor
        // line was met and show the w of the static style's background. The replay below makes up
        // for them.
        QCOMPARE(pass.codes(), QString("ww.www|w...w|w.ww|y|yyy.w|ww.www"));
        QVERIFY(pass.states[1].dynBlock != kNoBlock);
        QCOMPARE(pass.states[4].dynBlock, kNoBlock);

        const DynamicData* rec = engine.dynamicPass().markedRecord();
        QVERIFY(rec);
        // Line numbers count from 1, so the record starts at "a < b" and its four texts end with
        // "e > f", the closing line.
        QCOMPARE(rec->startLine, 2);
        QCOMPARE(static_cast<int>(rec->texts.size()), 4);
        QCOMPARE(rec->texts.back(), text[4]);

        // The pointer leads into the engine's own pass, which the replay below runs again, so the
        // loop works from a copy.
        const DynamicData copy = *rec;
        Recorder replay;
        replay.what = 'b';
        for (std::size_t k = 0; k < copy.texts.size(); ++k) {
            const int n = copy.startLine + static_cast<int>(k);
            replay.lines << QString(copy.texts[k].size(), QLatin1Char('.'));
            engine.beginReplayLine(copy, k);
            // Line n is handed the state left by line n - 1, which sits at index n - 2 because
            // states counts from 0. The first replayed line is 2 and takes states[0].
            const LineState in = pass.states[static_cast<std::size_t>(n - 2)];
            const LineState out = engine.highlightLine(copy.texts[k], in, LineIdentity{n, n, nullptr}, on,
                                                       replay.sinkFor(static_cast<int>(k)));
            // A replayed line hands back the state it was given, so a replay does not disturb what
            // the lines carry.
            QVERIFY(out == in);
            engine.endReplayLine();
        }
        engine.endReplay();
        // All four lines now show the block, from the < to the >. Letters outside it stay dots, so
        // the static pass adds no colour during a replay.
        QCOMPARE(replay.lines.join('|'), QString("..yyy|yyyy|y|yyy.."));
        QVERIFY(engine.dynamicPass().dynBlocks().empty());
        QVERIFY(!engine.dynamicPass().rehighlighting());
        // The next move hands back the block it marked.
        QCOMPARE(static_cast<int>(engine.beginRecording(text[0]).size()), 1);
        engine.endRecording();
    }

    // Keys of dynamic blocks come from the line that opens them, and the
    // keys opened on a line are handed back to its keeper.
    void dynamicKeysNameTheOpeningLine()
    {
        HighlightEngine engine = engineWith("@DINAMIC\n1 dyn B2\n2 dyn B4\n");
        const FormatSink ignore = [](int, int, const QTextCharFormat&) {};
        const HighlightEngine::Switches on{true, true};
        // The starting value 99 must be gone afterwards, which shows that the list is replaced and
        // not added to.
        std::vector<qint64> opened = {99};
        LineState out = engine.highlightLine("a < b > c", LineState(), LineIdentity{7, 5, &opened}, on, ignore);
        QCOMPARE(static_cast<int>(opened.size()), 2);
        // The key holds the second number of LineIdentity, here 5 and not 7, above its low 20
        // bits. Two blocks opened on one line therefore differ in those low bits.
        QCOMPARE(opened[0] >> 20, qint64(5));
        QVERIFY(opened[0] != opened[1]);
        QCOMPARE(out.dynBlock, kNoBlock);
        QCOMPARE(out.dynKey, kNoKey);
        std::vector<qint64> next;
        out = engine.highlightLine("x <", out, LineIdentity{8, 6, &next}, on, ignore);
        QCOMPARE(static_cast<int>(next.size()), 1);
        // The block stays open past the end of the line, so the state carries its binding's
        // position, 0 for B2, and the same key that was put in the list.
        QCOMPARE(out.dynBlock, 0);
        QCOMPARE(out.dynKey, next[0]);
    }

    void pushStyleKeepsTheNewestThree()
    {
        HighlightEngine engine;
        for (int i = 0; i < 4; ++i) {
            HighlightStyle s;
            s.family = QString("P%1").arg(i + 1);
            engine.pushStyle(s);
        }
        QCOMPARE(static_cast<int>(engine.styleStack().size()), engine.styleStackDepth());
        // P1 to P4 are pushed and P1 drops out, so the front is the oldest style still kept.
        QCOMPARE(engine.styleStack().front().family, QString("P2"));
    }
};

// The class with Q_OBJECT is defined in this source file, so the moc output has to be included
// here, after the class.
QTEST_MAIN(TestHighlightEngine)
#include "tst_highlightengine.moc"
