// OrvHighlight: region status, the static and dynamic passes, cursor re-colouring.
#include "highlight/orvhighlight.h"

#include "core/globals.h"
#include "platform/paths.h"

#include <QTimer>

#include <algorithm>
#include <climits>
#include <functional>

bool staticHighlightOn = true;
bool dynamicHighlightOn = false;

namespace {

constexpr qint64 kNoKey = -2;

bool startInBlock(int n) { return n == 2 || n == 3 || n == 21 || n == 22 || n == 31 || n == 32; }
bool endInBlock(int n) { return n == 2 || n == 3 || n == 21 || n == 23 || n == 31 || n == 33; }
bool dynOpensColoured(int n) { return n == 2 || n == 3 || n == 21 || n == 31; }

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

// The start matches of a binding, all taken: the smallest start, the end of
// the match with that start (the first taken wins a tie), and the end of the
// match taken last (the one found first).
struct StartSpan {
    int start = 0;
    int endOfSmallest = 0;
    int endOfLast = 0;
};

StartSpan takeStartMatches(SyntaxDef& def)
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
int smallestEnd(const std::vector<MatchEntry>& ends)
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

} // namespace

std::size_t OrvHighlight::CarriedHash::operator()(const Carried& c) const
{
    std::size_t h = qHash(c.region);
    h = h * 31 + qHash(c.saved);
    h = h * 31 + std::hash<int>()(c.staticState);
    h = h * 31 + std::hash<int>()(c.staticDef);
    h = h * 31 + std::hash<int>()(c.dynState);
    h = h * 31 + std::hash<int>()(c.dynDef);
    h = h * 31 + std::hash<qint64>()(c.dynKey);
    return h;
}

OrvHighlight::OrvHighlight(QTextDocument* document, std::vector<std::string> styleFiles,
                           std::string inlineSt, std::string inlineEnd, std::string directive)
    : QSyntaxHighlighter(document)
{
    const std::string folder = orv::joinPath(programDir, "syntax");
    for (const std::string& name : styleFiles)
        syntaxDefs.push_back(SyntaxINIT(orv::joinPath(folder, name), inlineSt, inlineEnd));
    directiveChar = std::move(directive);
}

OrvHighlight::~OrvHighlight()
{
    disconnect();
}

void OrvHighlight::SetLiteral(const std::string& name, const std::vector<QRegularExpression>& patterns)
{
    for (SyntaxDef& def : syntaxDefs)
        def.setLiteral(name, patterns);
    // The dynamic blocks found so far may no longer be there.
    dynStale_ = true;
}

void OrvHighlight::PushStyle(HighlightStyle style)
{
    styleStack.push_back(std::move(style));
    while (static_cast<int>(styleStack.size()) > styleStackDepth)
        styleStack.pop_front();
}

// ---------------------------------------------------------------------------
// Carried line state

int OrvHighlight::intern(const Carried& c)
{
    static const Carried initial;
    if (c == initial)
        return -1;
    auto it = stateIds_.find(c);
    if (it != stateIds_.end())
        return it->second;
    int id = static_cast<int>(states_.size());
    states_.push_back(c);
    stateIds_.emplace(c, id);
    return id;
}

const OrvHighlight::Carried& OrvHighlight::carriedOf(int state) const
{
    static const Carried initial;
    if (state < 0 || state >= static_cast<int>(states_.size()))
        return initial;
    return states_[static_cast<std::size_t>(state)];
}

OrvHighlight::LineData* OrvHighlight::lineData()
{
    auto* ld = dynamic_cast<LineData*>(currentBlockUserData());
    if (!ld) {
        ld = new LineData;
        ld->serial = nextSerial_++;
        setCurrentBlockUserData(ld);
    }
    return ld;
}

// A dynamic block is named by the line that opens it and its place among the
// blocks opened there, so its key survives edits elsewhere in the document.
qint64 OrvHighlight::newKey()
{
    LineData* ld = lineData();
    qint64 key = (static_cast<qint64>(ld->serial) << 20) | std::min(ordinal_++, (1 << 20) - 1);
    ld->opened.push_back(key);
    return key;
}

void OrvHighlight::markKey(qint64 key)
{
    markedDynBlock = key;
    touchedKeys_.insert(key);
}

void OrvHighlight::recordLine(const QString& text, int binding, int def, int lineNo, bool create)
{
    // Records serve the re-colouring of a cursor move only.
    if (!passActive_)
        return;
    auto it = dynBlocks.find(dynBlockKey);
    if (it == dynBlocks.end()) {
        if (!create)
            return;
        DynamicData rec;
        rec.open = true;
        rec.binding = binding;
        rec.def = def;
        rec.startLine = lineNo;
        it = dynBlocks.emplace(dynBlockKey, std::move(rec)).first;
    } else if (lineNo < it->second.startLine + static_cast<int>(it->second.texts.size())) {
        return;
    }
    it->second.texts.push_back(text);
    it->second.stacks.push_back(styleStack);
    it->second.parts.push_back(lineParts);
}

// ---------------------------------------------------------------------------
// The line procedure

void OrvHighlight::highlightBlock(const QString& text)
{
    QTextDocument* doc = document();
    const int lineCount = doc->blockCount();
    LineData* ld = lineData();
    ld->textHash = qHash(text);
    if (lineCount < 2)
        return;
    const QTextBlock block = currentBlock();
    lineNo_ = block.blockNumber() + 1;
    lineCounter = lineNo_;

    const Carried in = carriedOf(previousBlockState());
    nextRegionStatus = in.region;
    savedRegionStatus = in.saved;
    blockState_ = in.staticState;
    staticBlockDef = in.staticDef;
    if (!rehighlighting) {
        dynStateCarried = in.dynState;
        dynBlockDef = in.dynDef;
        dynBlockKey = in.dynKey;
        ld->opened.clear();
    }
    ordinal_ = 0;
    SyntaxDef::refreshApplicationFamily();
    isCursorLine_ = !text.isEmpty() && text == cursorLineText;

    regionStatus = nextRegionStatus;
    if (regionStatus == QLatin1String("A") && text.contains(QLatin1String("@@end"))) {
        regionStatus = QStringLiteral("B");
        savedRegionStatus = QStringLiteral("B");
    }
    if (regionStatus.contains(QLatin1Char('D')) && text.contains(QLatin1Char('@'))
        && !text.contains(QLatin1String("@/")))
        regionStatus = savedRegionStatus;
    if (text.contains(QLatin1String("@@orvell"))) {
        regionStatus = QStringLiteral("A");
        savedRegionStatus = QStringLiteral("A");
    }
    if (text.contains(QLatin1String("@@datafile"))) {
        int u = text.indexOf(QLatin1Char('_'));
        regionStatus = u < 0 ? QStringLiteral("D") : QLatin1String("D") + text.mid(u + 1);
    }

    // A re-colouring of a recorded line brings the stack and static ranges of
    // its block's style file: they serve that file's pass, not the others'.
    const int recordedDef = rehighlighting ? dynBlockDef : -1;
    StyleStack recordedStack;
    LineParts recordedParts;
    if (rehighlighting) {
        recordedStack.swap(styleStack);
        recordedParts.swap(lineParts);
    }
    for (int d = 0; d < static_cast<int>(syntaxDefs.size()); ++d) {
        if (d == recordedDef) {
            styleStack.swap(recordedStack);
            lineParts.swap(recordedParts);
        }
        if (staticHighlightOn && !rehighlighting)
            staticPass(d, text);
        if (dynamicHighlightOn)
            dynamicPass(d, text);
        styleStack.clear();
        lineParts.clear();
    }
    nextRegionStatus = regionStatus;

    if (!rehighlighting) {
        Carried out;
        out.region = nextRegionStatus;
        out.saved = savedRegionStatus;
        out.staticState = blockState_;
        out.staticDef = blockState_ == -1 ? 0 : staticBlockDef;
        out.dynState = dynStateCarried;
        out.dynDef = dynStateCarried == -1 ? 0 : dynBlockDef;
        out.dynKey = dynStateCarried == -1 ? kNoKey : dynBlockKey;
        // Most lines hand on what they were handed.
        const int id = out == in ? previousBlockState() : intern(out);
        setCurrentBlockState(id);

        // Whether the dynamic blocks of every line were found with the
        // dynamic pass on: only a run over the whole document settles it. So
        // it is for the static switch: a switch that only another tab saw
        // coloured again leaves this document's lines as they were.
        if (staticHighlightOn != staticOnSeen_) {
            staticOnSeen_ = staticHighlightOn;
            dynStale_ = true;
            seqNext_ = -1;
        }
        if (!dynamicHighlightOn) {
            dynStale_ = true;
            seqNext_ = -1;
        } else if (lineNo_ == 1) {
            seqNext_ = 1;
        } else if (seqNext_ == lineNo_ - 1) {
            seqNext_ = lineNo_;
        } else {
            seqNext_ = -1;
        }
        if (seqNext_ == lineCount) {
            dynStale_ = false;
            seqNext_ = -1;
        }

        if (!logPath.empty()) {
            if (!trace_.isOpen()) {
                trace_.open(orv::joinPath(logPath, "hishtLight.txt"));
                if (!traceCloseQueued_) {
                    traceCloseQueued_ = true;
                    QTimer::singleShot(0, this, [this] { closeTraces(); });
                }
            }
            if (regionStatus != traceRegion_) {
                traceRegion_ = regionStatus;
                traceRegionText_ = regionStatus.toStdString();
            }
            trace_ << lineNo_ << ' ' << traceRegionText_ << ' ' << blockState_ << ' ' << dynStateCarried << '\n';
        }
    }
}

void OrvHighlight::closeTraces()
{
    traceCloseQueued_ = false;
    trace_.close();
    // The matching operations run per binding and match: their traces get
    // one line per pass, not one per call.
    MatchOpCounts& c = matchOpCounts();
    if (!logPath.empty() && (c.match || c.endMatch || c.format || c.statFormat)) {
        auto note = [](const char* file, const char* what, unsigned long long calls, unsigned long long found) {
            orv::TraceWriter t(orv::joinPath(logPath, file));
            t << what << " calls " << calls << " found " << found << '\n';
        };
        note("Match.txt", "Match", c.match, c.matchFound);
        note("FEndMatch.txt", "FEndMatch", c.endMatch, c.endFound);
        note("GetMatch.txt", "GetMatch", c.getMatch, c.getMatch);
        note("Format.txt", "Format", c.format, c.format);
        note("StatFormat.txt", "StatFormat", c.statFormat, c.statFormat);
    }
    c = MatchOpCounts();
}

bool OrvHighlight::staticRegionApplies(const QString& region) const
{
    return region == QLatin1String("A") || region == regionStatus
        || (region == QLatin1String("B") && regionStatus == QLatin1String("D"));
}

bool OrvHighlight::dynamicRegionApplies(const QString& region) const
{
    return region == QLatin1String("A") || region == regionStatus;
}

void OrvHighlight::colour(int start, int count, const QTextCharFormat& format)
{
    if (count < 0)
        return;
    if (count > 0)
        setFormat(start, count, format);
    lineParts.emplace_back(start, count);
}

// ---------------------------------------------------------------------------
// Static pass

void OrvHighlight::staticPass(int d, const QString& text)
{
    SyntaxDef& def = syntaxDefs[static_cast<std::size_t>(d)];
    const int n = def.bindingCount(true);
    const int len = text.length();
    int pos = 0;
    for (int i = 0; i < n; ++i) {
        const SyntaxDef::Resolved& r = def.resolved(i, true);
        if (!staticRegionApplies(r.region))
            continue;
        const HighlightStyle& style = *r.style;
        if (blockState_ == -1) {
            if (!def.Match(text, i, true))
                continue;
            if (r.number == 1) {
                while (!def.startMatches.empty()) {
                    int g = 0;
                    QRegularExpressionMatch m = def.GetMatch(g);
                    const int s = m.capturedStart(g);
                    const int e = m.capturedEnd(g);
                    if (pos < e) {
                        const int from = std::max(pos, s);
                        colour(from, e - from, SyntaxDef::StatFormat(style, styleStack));
                    }
                }
                PushStyle(style);
                continue;
            }
            blockState_ = i;
            staticBlockDef = d;
            const StartSpan span = takeStartMatches(def);
            const int S = span.start;
            const int E = span.endOfSmallest;
            const int blockStart = startInBlock(r.number) ? S : E;
            def.FEndMatch(text, i, true);
            bool closed = false;
            int Ee = 0, Es = 0;
            while (!def.endMatches.empty()) {
                MatchEntry m = std::move(def.endMatches.back());
                def.endMatches.pop_back();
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
                blockState_ = -1;
            const int blockEnd = closed ? (endInBlock(r.number) ? Ee : Es) : len;
            if (pos < blockEnd) {
                const int from = std::max(pos, blockStart);
                colour(from, blockEnd - from, SyntaxDef::StatFormat(style, styleStack));
            }
            PushStyle(style);
            continue;
        }
        // A block is open: only its own binding looks at the line.
        if (i != blockState_ || staticBlockDef != d)
            continue;
        if (def.FEndMatch(text, i, true)) {
            if (endInBlock(r.number)) {
                const int Ee = smallestEnd(def.endMatches);
                colour(0, Ee, def.Format(i, true));
                pos = Ee;
            }
            def.endMatches.clear();
            PushStyle(style);
            blockState_ = -1;
            i = -1;   // scan the line again from the first binding
            continue;
        }
        colour(0, len, SyntaxDef::StatFormat(style, styleStack));
        PushStyle(style);
    }
}

// ---------------------------------------------------------------------------
// Dynamic pass

// Colours [from, to) with out outside the static ranges and with the inside
// format within them. inStyle, when given, is resolved per segment against the
// stack as it then is; pushAfterEach is pushed after every segment walked.
void OrvHighlight::colourOverParts(int from, int to, int lineLength, const QTextCharFormat& out,
                                   const QTextCharFormat* in, const HighlightStyle* inStyle,
                                   const HighlightStyle* pushAfterEach)
{
    // The boundaries were laid once for the line; a range that pushes
    // nothing starts at its own segment, so a line of many matches stays
    // linear.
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
                setFormat(a, b - a, out);
            else if (inStyle)
                setFormat(a, b - a, SyntaxDef::StatFormat(*inStyle, styleStack));
            else
                setFormat(a, b - a, *in);
        }
        if (pushAfterEach)
            PushStyle(*pushAfterEach);
        if (to <= segEnd)
            break;
        segStart = segEnd;
    }
}

// Static ranges of the line as boundaries: start and end of each, then the
// line's end, never decreasing.
void OrvHighlight::layPartBounds(int lineLength)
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

void OrvHighlight::dynamicPass(int d, const QString& text)
{
    SyntaxDef& def = syntaxDefs[static_cast<std::size_t>(d)];
    const int n = def.bindingCount(false);
    const int len = text.length();
    layPartBounds(len);
    if (!rehighlighting)
        dynState = dynStateCarried;
    int pos = 0;
    for (int i = 0; i < n; ++i) {
        const SyntaxDef::Resolved& r = def.resolved(i, false);
        if (!dynamicRegionApplies(r.region))
            continue;
        const HighlightStyle& style = *r.style;

        if (dynState != -1 && dynBlockDef == d) {
            if (i != dynState)
                continue;
            def.ClearMatches();
            if (def.FEndMatch(text, dynState, false)) {
                if (!rehighlighting) {
                    if (isCursorLine_)
                        markKey(dynBlockKey);
                    recordLine(text, i, d, lineNo_, false);
                }
                if (markedDynBlock == dynBlockKey) {
                    const int endPos = smallestEnd(def.endMatches);
                    if (pos < endPos) {
                        QTextCharFormat inside;
                        if (endInBlock(r.number)) {
                            inside = SyntaxDef::StatFormat(style, styleStack);
                        } else {
                            const HighlightStyle& oldest = styleStack.empty() ? def.baseStyle : styleStack.front();
                            inside = SyntaxDef::StatFormat(oldest, styleStack);
                        }
                        colourOverParts(pos, endPos, len, def.Format(i, false), &inside, nullptr, nullptr);
                    }
                    pos = endPos;
                }
                def.endMatches.clear();
                dynBlockKey = kNoKey;
                dynState = -1;
                i = -1;   // scan the line again from the first binding
                continue;
            }
            if (!rehighlighting) {
                if (isCursorLine_)
                    markKey(dynBlockKey);
                recordLine(text, i, d, lineNo_, false);
            }
            if (markedDynBlock == dynBlockKey)
                colourOverParts(0, len, len, def.Format(i, false), nullptr, &style, &style);
            dynState = dynStateCarried;
            continue;
        }

        if (r.number == 1) {
            if (rehighlighting)
                continue;
            const bool closedHere = dynStateCarried != -1 && dynBlockDef == d;
            if (!isCursorLine_ && !(closedHere && !text.isEmpty()))
                continue;
            def.Match(text, i, false);
            if (def.startMatches.empty())
                continue;
            const QTextCharFormat out = def.Format(i, false);
            const QTextCharFormat inside = SyntaxDef::StatFormat(style, styleStack);
            while (!def.startMatches.empty()) {
                int g = 0;
                QRegularExpressionMatch m = def.GetMatch(g);
                const int s = m.capturedStart(g);
                const int e = m.capturedEnd(g);
                if (pos < e)
                    colourOverParts(std::max(pos, s), e, len, out, &inside, nullptr, nullptr);
            }
            continue;
        }

        if (!def.Match(text, i, false))
            continue;
        if (!rehighlighting) {
            dynBlockKey = newKey();
            if (isCursorLine_)
                markKey(dynBlockKey);
            recordLine(text, i, d, lineNo_, true);
        }
        dynState = i;
        dynBlockDef = d;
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
            dynState = -1;
        if (markedDynBlock == dynBlockKey && dynOpensColoured(r.number) && pos < blockEnd) {
            const QTextCharFormat inside = SyntaxDef::StatFormat(style, styleStack);
            colourOverParts(std::max(pos, S), blockEnd, len, def.Format(i, false), &inside, nullptr, nullptr);
        }
        if (closed)
            dynBlockKey = kNoKey;
    }
    dynStateCarried = dynState;
}

// ---------------------------------------------------------------------------
// Cursor moves

void OrvHighlight::rehigh(const QTextBlock& block, int line, int column)
{
    QTextDocument* doc = document();
    if (!doc)
        return;
    const QString oldText = cursorLineText;
    cursorLineText = block.text();
    markedDynBlock = -1;
    dynBlocks.clear();
    const std::set<qint64> oldKeys = std::move(touchedKeys_);
    touchedKeys_.clear();
    passActive_ = true;

    orv::TraceWriter trace;
    if (!logPath.empty())
        trace.open(orv::joinPath(logPath, "rehigh.txt"), false);
    trace << "line " << line << " column " << column << " text " << cursorLineText.toStdString() << "\n";

    if (dynStale_ || staticHighlightOn != staticOnSeen_) {
        trace << "whole document\n";
        rehighlight();
    } else {
        // Only the lines whose colours depend on the cursor: the lines of the
        // old and new cursor text and every dynamic block they lie in, and the
        // blocks marked before.
        const uint oldHash = qHash(oldText);
        const uint newHash = qHash(cursorLineText);
        auto isCursorText = [&](const QTextBlock& b) {
            const int l = b.length() - 1;
            if (l <= 0 || (l != oldText.length() && l != cursorLineText.length()))
                return false;
            const auto* data = dynamic_cast<const LineData*>(b.userData());
            if (data && data->textHash != oldHash && data->textHash != newHash)
                return false;
            const QString t = b.text();
            return t == oldText || t == cursorLineText;
        };
        std::set<qint64> keys = oldKeys;
        std::vector<char> lineHit(static_cast<std::size_t>(doc->blockCount()), 0);
        const Carried* prev = &carriedOf(-1);
        std::size_t n = 0;
        for (QTextBlock b = doc->begin(); b.isValid() && n < lineHit.size(); b = b.next(), ++n) {
            const Carried* cur = &carriedOf(b.userState());
            if (isCursorText(b)) {
                lineHit[n] = 1;
                if (prev->dynKey != kNoKey)
                    keys.insert(prev->dynKey);
                if (const auto* data = dynamic_cast<const LineData*>(b.userData()))
                    keys.insert(data->opened.begin(), data->opened.end());
            }
            prev = cur;
        }
        std::vector<QTextBlock> lines;
        prev = &carriedOf(-1);
        n = 0;
        for (QTextBlock b = doc->begin(); b.isValid() && n < lineHit.size(); b = b.next(), ++n) {
            const Carried* cur = &carriedOf(b.userState());
            bool hit = lineHit[n] != 0;
            if (!hit && !keys.empty()) {
                hit = prev->dynKey != kNoKey && keys.count(prev->dynKey);
                if (!hit) {
                    if (const auto* data = dynamic_cast<const LineData*>(b.userData()))
                        for (qint64 k : data->opened)
                            if (keys.count(k)) {
                                hit = true;
                                break;
                            }
                }
            }
            if (hit)
                lines.push_back(b);
            prev = cur;
        }
        trace << "lines " << static_cast<unsigned long>(lines.size()) << "\n";
        for (const QTextBlock& b : lines)
            rehighlightBlock(b);
    }
    passActive_ = false;
    DynHigh();
    closeTraces();
}

void OrvHighlight::DynHigh()
{
    orv::TraceWriter trace;
    if (!logPath.empty())
        trace.open(orv::joinPath(logPath, "DynHigh.txt"));
    auto it = dynBlocks.find(markedDynBlock);
    if (it != dynBlocks.end()) {
        const DynamicData rec = it->second;
        trace << "block " << static_cast<long long>(markedDynBlock) << " from line " << rec.startLine
              << " lines " << static_cast<unsigned long>(rec.texts.size()) << "\n";
        for (std::size_t k = 0; k < rec.texts.size(); ++k) {
            const int n = rec.startLine + static_cast<int>(k);
            rehighlighting = true;
            dynStateCarried = -1;
            dynState = k == 0 ? -1 : rec.binding;
            dynBlockDef = rec.def;
            const StyleStack saved = styleStack;
            styleStack = rec.stacks[k];
            lineParts = rec.parts[k];
            dynBlockKey = markedDynBlock;
            const QTextBlock b = document()->findBlockByNumber(n - 1);
            if (b.isValid())
                rehighlightBlock(b);
            styleStack = saved;
        }
    } else {
        trace << "no block marked\n";
    }
    rehighlighting = false;
    dynBlocks.clear();
    dynBlockKey = 0;
    lineParts.clear();
}
