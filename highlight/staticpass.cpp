// The static pass over one line.
#include "highlight/staticpass.h"

#include <algorithm>

// Colours one line with one style file's static bindings, in their order, and carries an open
// block from line to line. The caller sets openBlock_ and openDef_ for the line's start, and after
// the run they tell what is open at its end. With no block open, a binding colours its matches or
// opens a block; with one open, only the binding that owns it looks at the line. pos marks the end
// of a block closed on this line, so that later ranges start behind it, and applied styles go on
// the stack that later formats inherit from.
void StaticPass::run(SyntaxDef& def, int d, LineWork& work)
{
    const QString& text = work.text;
    const int n = def.bindingCount(true);
    const int len = text.length();
    int pos = 0;
    for (int i = 0; i < n; ++i) {
        const SyntaxDef::Resolved& r = def.resolved(i, true);
        if (!r.region.appliesStatic(work.region))
            continue;
        const HighlightStyle& style = *r.style;
        if (openBlock_ == kNoBlock) {
            if (!def.Match(text, i, true))
                continue;
            if (r.kind == BlockKind::Expression) {
                while (!def.startMatches.empty()) {
                    int g = 0;
                    QRegularExpressionMatch m = def.GetMatch(g);
                    const int s = m.capturedStart(g);
                    const int e = m.capturedEnd(g);
                    if (pos < e) {
                        const int from = std::max(pos, s);
                        work.colourPart(from, e - from, SyntaxDef::StatFormat(style, work.styleStack));
                    }
                }
                work.push(style);
                continue;
            }
            openBlock_ = i;
            openDef_ = d;
            const StartSpan span = takeStartMatches(def);
            const int S = span.start;
            const int E = span.endOfSmallest;
            const int blockStart = startMarkerInside(r.kind) ? S : E;
            def.FEndMatch(text, i, true);
            bool closed = false;
            int Ee = 0, Es = 0;
            while (!def.endMatches.empty()) {
                MatchEntry m = std::move(def.endMatches.back());
                def.endMatches.pop_back();
                // An end match must start behind the block's start. Where both markers are the
                // same character, found at 0 and 5, S is 0 and only the match at 5 can close the
                // block.
                if (m.first.capturedStart(0) > S) {
                    const int e = m.first.capturedEnd(m.second);
                    if (!closed || e < Ee) {
                        Ee = e;
                        Es = m.first.capturedStart(m.second);
                        closed = true;
                    }
                }
            }
            if (closed)
                openBlock_ = kNoBlock;
            const int blockEnd = closed ? (endMarkerInside(r.kind) ? Ee : Es) : len;
            if (pos < blockEnd) {
                const int from = std::max(pos, blockStart);
                work.colourPart(from, blockEnd - from, SyntaxDef::StatFormat(style, work.styleStack));
            }
            work.push(style);
            continue;
        }
        // A block is open: only its own binding looks at the line.
        if (i != openBlock_ || openDef_ != d)
            continue;
        if (def.FEndMatch(text, i, true)) {
            if (endMarkerInside(r.kind)) {
                const int Ee = smallestEnd(def.endMatches);
                work.colourPart(0, Ee, def.Format(i, true));
                pos = Ee;
            }
            def.endMatches.clear();
            work.push(style);
            openBlock_ = kNoBlock;
            // The rescan cannot come back to this branch: if a binding opens a block in it, the
            // loop has only later bindings left, and none of them owns that block.
            i = -1;   // scan the line again from the first binding
            continue;
        }
        work.colourPart(0, len, SyntaxDef::StatFormat(style, work.styleStack));
        work.push(style);
    }
}
