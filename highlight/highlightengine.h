// The highlighting engine: the line procedure over the loaded style files, apart from any editor.
#pragma once

#include "highlight/dynamicpass.h"
#include "highlight/staticpass.h"

#include <string>
#include <vector>

class HighlightEngine {
public:
    HighlightEngine() = default;
    explicit HighlightEngine(std::vector<SyntaxDef> syntaxDefs) : syntaxDefs_(std::move(syntaxDefs)) {}

    // The two passes, as the main window switches them.
    struct Switches {
        bool statics = true;
        bool dynamics = false;
    };

    // Colours one line through apply. in is what the line before handed on
    // (a default LineState for the first line); the result is what this line
    // hands on. While a recorded line is replayed the result is the same as in.
    LineState highlightLine(const QString& text, const LineState& in, const LineIdentity& line, Switches on,
                            const FormatSink& apply);

    // Registers a literal in every style file; group: the capture group coloured.
    void setLiteral(const std::string& name, const std::vector<QRegularExpression>& patterns, int group = 0);
    void pushStyle(HighlightStyle style) { ::pushStyle(styleStack_, std::move(style), styleStackDepth_); }

    // A cursor move: see DynamicPass::beginRecording.
    std::set<qint64> beginRecording(const QString& cursorLineText) { return dynamic_.beginRecording(cursorLineText); }
    void endRecording() { dynamic_.endRecording(); }
    // Replay of the marked block's recorded line k, with its stack and ranges.
    void beginReplayLine(const DynamicData& rec, std::size_t k);
    void endReplayLine();
    void endReplay();

    const std::vector<SyntaxDef>& syntaxDefs() const { return syntaxDefs_; }
    const StyleStack& styleStack() const { return styleStack_; }
    int styleStackDepth() const { return styleStackDepth_; }
    const DynamicPass& dynamicPass() const { return dynamic_; }
    void setDynBlockKey(qint64 key) { dynamic_.setDynBlockKey(key); }

private:
    std::vector<SyntaxDef> syntaxDefs_;
    StyleStack styleStack_;
    int styleStackDepth_ = 3;
    LineParts lineParts_;
    StaticPass static_;
    DynamicPass dynamic_;
    StyleStack replaySaved_;
};
