// What the passes over one line share: its text and region, the style stack, the static ranges, the format callback.
#pragma once

#include "highlight/linestate.h"
#include "highlight/syntaxdef.h"

#include <algorithm>
#include <functional>
#include <utility>
#include <vector>

// Ranges (start, length) that the static pass coloured on a line.
using LineParts = std::vector<std::pair<int, int>>;

// Applies a format to a range (start, length) of the line being coloured.
using FormatSink = std::function<void(int start, int count, const QTextCharFormat& format)>;

// Puts a style on the stack; beyond depth styles the oldest goes.
inline void pushStyle(StyleStack& stack, HighlightStyle style, int depth)
{
    stack.push_back(std::move(style));
    while (static_cast<int>(stack.size()) > depth)
        stack.pop_front();
}

struct LineWork {
    const QString& text;
    const RegionStatus& region;
    StyleStack& styleStack;
    LineParts& lineParts;
    int styleStackDepth;
    const FormatSink& apply;

    void push(const HighlightStyle& style) { pushStyle(styleStack, style, styleStackDepth); }

    // Colours a static range and records it for the dynamic pass; a negative
    // length colours nothing and is not recorded.
    void colourPart(int start, int count, const QTextCharFormat& format)
    {
        if (count < 0)
            return;
        if (count > 0)
            apply(start, count, format);
        lineParts.emplace_back(start, count);
    }
};

// The start matches of a binding, all taken: the smallest start, the end of
// the match with that start (the first taken wins a tie), and the end of the
// match taken last (the one found first).
struct StartSpan {
    int start = 0;
    int endOfSmallest = 0;
    int endOfLast = 0;
};

inline StartSpan takeStartMatches(SyntaxDef& def)
{
    StartSpan span;
    bool any = false;
    while (!def.startMatches.empty()) {
        int g = 0;
        QRegularExpressionMatch m = def.GetMatch(g);
        const int s = m.capturedStart(g);
        const int e = m.capturedEnd(g);
        if (!any || s < span.start) {
            span.start = s;
            span.endOfSmallest = e;
        }
        span.endOfLast = e;
        any = true;
    }
    return span;
}

// The smallest end (of each entry's group) among the end matches, taken from
// the back so that the first taken wins a tie; 0 when a group took no part.
inline int smallestEnd(const std::vector<MatchEntry>& ends)
{
    bool first = true;
    int end = 0;
    for (auto it = ends.rbegin(); it != ends.rend(); ++it) {
        const int e = it->first.capturedEnd(it->second);
        if (first || e < end) {
            end = e;
            first = false;
        }
    }
    return std::max(end, 0);
}
