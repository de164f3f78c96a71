// The dynamic pass over one line, the records of its blocks and their replay.
#include "highlight/dynamicpass.h"

#include <algorithm>

namespace {

// Static ranges as a sorted union: the dynamic pass asks "inside or outside".
LineParts normalizedParts(const LineParts& parts)
{
    LineParts sorted;
    for (const auto& p : parts)
        if (p.second > 0)
            sorted.push_back(p);
    std::sort(sorted.begin(), sorted.end());
    LineParts out;
    for (const auto& p : sorted) {
        if (!out.empty() && p.first <= out.back().first + out.back().second) {
            int end = std::max(out.back().first + out.back().second, p.first + p.second);
            out.back().second = end - out.back().first;
        } else {
            out.push_back(p);
        }
    }
    return out;
}

} // namespace

std::set<qint64> DynamicPass::beginRecording(const QString& cursorLineText)
{
    cursorLineText_ = cursorLineText;
    markedDynBlock_ = -1;
    dynBlocks_.clear();
    std::set<qint64> old = std::move(touchedKeys_);
    touchedKeys_.clear();
    recording_ = true;
    return old;
}

void DynamicPass::beginLine(const LineState& in, const LineIdentity& line, const QString& text)
{
    line_ = line;
    if (!rehighlighting_) {
        dynStateCarried_ = in.dynBlock;
        dynBlockDef_ = in.dynDef;
        dynBlockKey_ = in.dynKey;
        if (line_.opened)
            line_.opened->clear();
    }
    ordinal_ = 0;
    isCursorLine_ = !text.isEmpty() && text == cursorLineText_;
}

void DynamicPass::endLine(LineState& out) const
{
    out.dynBlock = dynStateCarried_;
    out.dynDef = dynStateCarried_ == kNoBlock ? 0 : dynBlockDef_;
    out.dynKey = dynStateCarried_ == kNoBlock ? kNoKey : dynBlockKey_;
}

void DynamicPass::beginReplayLine(const DynamicData& rec, std::size_t k)
{
    rehighlighting_ = true;
    dynStateCarried_ = kNoBlock;
    dynState_ = k == 0 ? kNoBlock : rec.binding;
    dynBlockDef_ = rec.def;
    dynBlockKey_ = markedDynBlock_;
}

void DynamicPass::endReplay()
{
    rehighlighting_ = false;
    dynBlocks_.clear();
    dynBlockKey_ = 0;
}

const DynamicData* DynamicPass::markedRecord() const
{
    auto it = dynBlocks_.find(markedDynBlock_);
    return it == dynBlocks_.end() ? nullptr : &it->second;
}

// A dynamic block is named by the line that opens it and its place among the
// blocks opened there, so its key survives edits elsewhere in the document.
qint64 DynamicPass::newKey()
{
    const qint64 key = (static_cast<qint64>(line_.serial) << 20) | std::min(ordinal_++, (1 << 20) - 1);
    if (line_.opened)
        line_.opened->push_back(key);
    return key;
}

void DynamicPass::markKey(qint64 key)
{
    markedDynBlock_ = key;
    touchedKeys_.insert(key);
}

void DynamicPass::recordLine(const QString& text, const StyleStack& stack, const LineParts& parts, int binding,
                             int def, bool create)
{
    // Records serve the re-colouring of a cursor move only.
    if (!recording_)
        return;
    auto it = dynBlocks_.find(dynBlockKey_);
    if (it == dynBlocks_.end()) {
        if (!create)
            return;
        DynamicData rec;
        rec.open = true;
        rec.binding = binding;
        rec.def = def;
        rec.startLine = line_.lineNo;
        it = dynBlocks_.emplace(dynBlockKey_, std::move(rec)).first;
    } else if (line_.lineNo < it->second.startLine + static_cast<int>(it->second.texts.size())) {
        return;
    }
    it->second.texts.push_back(text);
    it->second.stacks.push_back(stack);
    it->second.parts.push_back(parts);
}

// Static ranges of the line as boundaries: start and end of each, then the
// line's end, never decreasing.
void DynamicPass::layPartBounds(const LineParts& lineParts, int lineLength)
{
    const LineParts parts = normalizedParts(lineParts);
    partBounds_.clear();
    partBounds_.reserve(parts.size() * 2 + 1);
    auto add = [this](int v) { partBounds_.push_back(partBounds_.empty() ? v : std::max(v, partBounds_.back())); };
    for (const auto& p : parts) {
        add(p.first);
        add(p.first + p.second);
    }
    add(lineLength);
}

// Colours [from, to) with out outside the static ranges and with the inside
// format within them. inStyle, when given, is resolved per segment against the
// stack as it then is; pushAfterEach is pushed after every segment walked.
void DynamicPass::colourOverParts(LineWork& work, int from, int to, const QTextCharFormat& out,
                                  const QTextCharFormat* in, const HighlightStyle* inStyle,
                                  const HighlightStyle* pushAfterEach)
{
    // The boundaries were laid once for the line; a range that pushes
    // nothing starts at its own segment, so a line of many matches stays
    // linear.
    const int lineLength = work.text.length();
    const std::vector<int>& bounds = partBounds_;
    std::size_t k = 0;
    if (!pushAfterEach)
        k = static_cast<std::size_t>(std::upper_bound(bounds.begin(), bounds.end(), from) - bounds.begin());
    int segStart = k > 0 ? bounds[k - 1] : 0;
    for (; k < bounds.size(); ++k) {
        const int segEnd = std::min(bounds[k], lineLength);
        const int a = std::max(from, segStart);
        const int b = std::min(to, segEnd);
        if (b > a) {
            if (k % 2 == 0)
                work.apply(a, b - a, out);
            else if (inStyle)
                work.apply(a, b - a, SyntaxDef::StatFormat(*inStyle, work.styleStack));
            else
                work.apply(a, b - a, *in);
        }
        if (pushAfterEach)
            work.push(*pushAfterEach);
        if (to <= segEnd)
            break;
        segStart = segEnd;
    }
}

void DynamicPass::run(SyntaxDef& def, int d, LineWork& work)
{
    const QString& text = work.text;
    const int n = def.bindingCount(false);
    const int len = text.length();
    layPartBounds(work.lineParts, len);
    if (!rehighlighting_)
        dynState_ = dynStateCarried_;
    int pos = 0;
    for (int i = 0; i < n; ++i) {
        const SyntaxDef::Resolved& r = def.resolved(i, false);
        if (!r.region.appliesDynamic(work.region))
            continue;
        const HighlightStyle& style = *r.style;

        if (dynState_ != kNoBlock && dynBlockDef_ == d) {
            if (i != dynState_)
                continue;
            def.ClearMatches();
            if (def.FEndMatch(text, dynState_, false)) {
                if (!rehighlighting_) {
                    if (isCursorLine_)
                        markKey(dynBlockKey_);
                    recordLine(text, work.styleStack, work.lineParts, i, d, false);
                }
                if (markedDynBlock_ == dynBlockKey_) {
                    const int endPos = smallestEnd(def.endMatches);
                    if (pos < endPos) {
                        QTextCharFormat inside;
                        if (endMarkerInside(r.kind)) {
                            inside = SyntaxDef::StatFormat(style, work.styleStack);
                        } else {
                            const HighlightStyle& oldest =
                                work.styleStack.empty() ? def.baseStyle : work.styleStack.front();
                            inside = SyntaxDef::StatFormat(oldest, work.styleStack);
                        }
                        colourOverParts(work, pos, endPos, def.Format(i, false), &inside, nullptr, nullptr);
                    }
                    pos = endPos;
                }
                def.endMatches.clear();
                dynBlockKey_ = kNoKey;
                dynState_ = kNoBlock;
                i = -1;   // scan the line again from the first binding
                continue;
            }
            if (!rehighlighting_) {
                if (isCursorLine_)
                    markKey(dynBlockKey_);
                recordLine(text, work.styleStack, work.lineParts, i, d, false);
            }
            if (markedDynBlock_ == dynBlockKey_)
                colourOverParts(work, 0, len, def.Format(i, false), nullptr, &style, &style);
            dynState_ = dynStateCarried_;
            continue;
        }

        if (r.kind == BlockKind::Expression) {
            if (rehighlighting_)
                continue;
            const bool closedHere = dynStateCarried_ != kNoBlock && dynBlockDef_ == d;
            if (!isCursorLine_ && !(closedHere && !text.isEmpty()))
                continue;
            def.Match(text, i, false);
            if (def.startMatches.empty())
                continue;
            const QTextCharFormat out = def.Format(i, false);
            const QTextCharFormat inside = SyntaxDef::StatFormat(style, work.styleStack);
            while (!def.startMatches.empty()) {
                int g = 0;
                QRegularExpressionMatch m = def.GetMatch(g);
                const int s = m.capturedStart(g);
                const int e = m.capturedEnd(g);
                if (pos < e)
                    colourOverParts(work, std::max(pos, s), e, out, &inside, nullptr, nullptr);
            }
            continue;
        }

        if (!def.Match(text, i, false))
            continue;
        if (!rehighlighting_) {
            dynBlockKey_ = newKey();
            if (isCursorLine_)
                markKey(dynBlockKey_);
            recordLine(text, work.styleStack, work.lineParts, i, d, true);
        }
        dynState_ = i;
        dynBlockDef_ = d;
        const StartSpan span = takeStartMatches(def);
        const int S = span.start;
        const int E = span.endOfLast;
        // Whether the block closes on its opening line does not depend on the
        // cursor: a block left open here would swallow the lines after it.
        def.ClearMatches();
        def.FEndMatch(text, i, false);
        bool closed = false;
        int blockEnd = len;
        while (!def.endMatches.empty()) {
            MatchEntry m = std::move(def.endMatches.back());
            def.endMatches.pop_back();
            const int e = m.first.capturedEnd(m.second);
            if (e > E && (!closed || e < blockEnd)) {
                blockEnd = e;
                closed = true;
            }
        }
        if (!closed)
            blockEnd = len;
        else
            dynState_ = kNoBlock;
        // Only blocks whose markers both belong to them colour their opening line.
        if (markedDynBlock_ == dynBlockKey_ && r.kind == BlockKind::BothMarkers && pos < blockEnd) {
            const QTextCharFormat inside = SyntaxDef::StatFormat(style, work.styleStack);
            colourOverParts(work, std::max(pos, S), blockEnd, def.Format(i, false), &inside, nullptr, nullptr);
        }
        if (closed)
            dynBlockKey_ = kNoKey;
    }
    dynStateCarried_ = dynState_;
}
