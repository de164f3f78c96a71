// The line procedure: region status, then each style file's static and dynamic pass.
#include "highlight/highlightengine.h"

// Colours one line and returns the state for the next. The region is advanced first, so the passes
// see the line's own region; then each style file gets its static and dynamic pass in turn. To
// replay a recorded block, each line goes through beginReplayLine, highlightLine and
// endReplayLine, with endReplay after the last.
LineState HighlightEngine::highlightLine(const QString& text, const LineState& in, const LineIdentity& line,
                                         Switches on, const FormatSink& apply)
{
    LineState out = in;
    advanceRegion(text, out.region, out.savedRegion);
    static_.setOpenBlock(in.staticBlock, in.staticDef);
    dynamic_.beginLine(in, line, text);
    SyntaxDef::refreshApplicationFamily();

    // A replayed line brings the stack and static ranges of its block's style
    // file: they serve that file's pass, not the others'.
    const bool replay = dynamic_.rehighlighting();
    const int recordedDef = replay ? dynamic_.openDef() : -1;
    StyleStack recordedStack;
    LineParts recordedParts;
    if (replay) {
        recordedStack.swap(styleStack_);
        recordedParts.swap(lineParts_);
    }
    LineWork work{text, out.region, styleStack_, lineParts_, styleStackDepth_, apply};
    for (int d = 0; d < static_cast<int>(syntaxDefs_.size()); ++d) {
        if (d == recordedDef) {
            styleStack_.swap(recordedStack);
            lineParts_.swap(recordedParts);
        }
        SyntaxDef& def = syntaxDefs_[static_cast<std::size_t>(d)];
        if (on.statics && !replay)
            static_.run(def, d, work);
        if (on.dynamics)
            dynamic_.run(def, d, work);
        // The next style file must not see this one's stack and static ranges.
        styleStack_.clear();
        lineParts_.clear();
    }
    // A replay only repaints, so the state carried between lines stays as it was.
    if (replay)
        return in;
    out.staticBlock = static_.openBlock();
    out.staticDef = out.staticBlock == kNoBlock ? 0 : static_.openDef();
    dynamic_.endLine(out);
    return out;
}

void HighlightEngine::setLiteral(const std::string& name, const std::vector<QRegularExpression>& patterns,
                                 int group)
{
    for (SyntaxDef& def : syntaxDefs_)
        def.setLiteral(name, patterns, group);
}

// k must be below the record's line count; it is not checked here. The current stack is set aside
// because highlightLine empties it.
void HighlightEngine::beginReplayLine(const DynamicData& rec, std::size_t k)
{
    dynamic_.beginReplayLine(rec, k);
    replaySaved_ = styleStack_;
    styleStack_ = rec.stacks[k];
    lineParts_ = rec.parts[k];
}

void HighlightEngine::endReplayLine()
{
    styleStack_ = replaySaved_;
}

void HighlightEngine::endReplay()
{
    dynamic_.endReplay();
    lineParts_.clear();
}
