// OrvHighlight: the editor's QSyntaxHighlighter over the highlighting engine.
#pragma once

#include "highlight/highlightengine.h"
#include "platform/trace.h"

#include <QSyntaxHighlighter>
#include <QTextBlock>
#include <QTextBlockUserData>
#include <QTextDocument>

#include <map>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

// Process-wide switches of the two colouring passes (the main window's).
extern bool staticHighlightOn;
extern bool dynamicHighlightOn;

// Keeps the engine's state per line of the document and applies its formats.
class OrvHighlight : public QSyntaxHighlighter {
public:
    OrvHighlight(QTextDocument* document, std::vector<std::string> styleFiles, std::string inlineSt,
                 std::string inlineEnd, std::string directive);
    ~OrvHighlight() override;

    // Registers a literal in every loaded style file, its matches colouring
    // capture group `group` (0: the whole match); no re-colouring.
    void SetLiteral(const std::string& name, const std::vector<QRegularExpression>& patterns, int group = 0);
    // The cursor moved to block: re-colours the dynamic rules around it.
    void rehigh(const QTextBlock& block, int line, int column);
    // Colours the marked dynamic block's recorded lines again, then forgets the records.
    void DynHigh();
    void PushStyle(HighlightStyle style);
    // A new highlighter's pass starts at the first line with block key 0.
    void setDynBlockKey(qint64 key) { engine_.setDynBlockKey(key); }
    void setLineCounter(int line) { lineCounter_ = line; }

    const std::string& directiveChar() const { return directiveChar_; }
    const std::vector<SyntaxDef>& syntaxDefs() const { return engine_.syntaxDefs(); }
    const StyleStack& styleStack() const { return engine_.styleStack(); }
    int lineCounter() const { return lineCounter_; }
    // Dynamic block keys are stable per block; -1 marks none.
    qint64 markedDynBlock() const { return engine_.dynamicPass().markedDynBlock(); }
    const std::map<qint64, DynamicData>& dynBlocks() const { return engine_.dynamicPass().dynBlocks(); }
    bool rehighlighting() const { return engine_.dynamicPass().rehighlighting(); }

protected:
    void highlightBlock(const QString& text) override;

private:
    struct LineStateHash {
        std::size_t operator()(const LineState& s) const;
    };
    // Per line: a serial that names the dynamic blocks opened on it.
    struct LineData : public QTextBlockUserData {
        int serial = 0;
        uint textHash = 0;   // of the text last coloured, to find cursor lines fast
        std::vector<qint64> opened;
    };

    // Qt's block state holds an id of the engine's line state, so an edit
    // re-colours lines only while what they hand on changes.
    int intern(const LineState& s);
    const LineState& stateOf(int blockState) const;
    LineData* lineData();
    void trackWholePass(int lineNo, int lineCount);
    void traceLine(int lineNo, const LineState& out);
    void closeTraces();

    HighlightEngine engine_;
    FormatSink apply_;
    std::string directiveChar_ = "@";
    int lineCounter_ = 1;
    std::vector<LineState> states_;
    std::unordered_map<LineState, int, LineStateHash> stateIds_;
    int nextSerial_ = 1;
    bool dynStale_ = true;
    bool staticOnSeen_ = true;   // the static switch as the last coloured line saw it
    int seqNext_ = -1;
    orv::TraceWriter trace_;
    RegionStatus traceRegion_;
    std::string traceRegionText_ = "B";
    bool traceCloseQueued_ = false;
};
