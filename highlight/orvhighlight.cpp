// OrvHighlight: line states kept per block, formats applied, cursor moves re-coloured.
#include "highlight/orvhighlight.h"

#include "core/globals.h"
#include "platform/paths.h"

#include <QTimer>

#include <functional>

// Colours a document line by line and keeps the dynamic colours in step with the cursor. For a
// line, highlightBlock turns the previous block's state id into a LineState, lets the engine
// colour the text, and stores the id of the resulting state, by which Qt decides whether the next
// line must be coloured too. rehigh picks the lines that depend on the cursor text, or the whole
// document while dynStale_ is set, and ends with DynHigh, which replays the marked block's
// recorded lines. These two switches are shared by the highlighters of the process and read on
// each line.
bool staticHighlightOn = true;
bool dynamicHighlightOn = false;

// Mixes just the fields that LineState's operator== compares, so equal states hash alike, as
// stateIds_ requires. A field added to the comparison may be left out here at the cost of
// collisions, but a field added here must also be compared.
std::size_t OrvHighlight::LineStateHash::operator()(const LineState& s) const
{
    std::size_t h = qHash(s.region.dataFile) + static_cast<std::size_t>(s.region.kind);
    h = h * 31 + qHash(s.savedRegion.dataFile) + static_cast<std::size_t>(s.savedRegion.kind);
    h = h * 31 + std::hash<int>()(s.staticBlock);
    h = h * 31 + std::hash<int>()(s.staticDef);
    h = h * 31 + std::hash<int>()(s.dynBlock);
    h = h * 31 + std::hash<int>()(s.dynDef);
    h = h * 31 + std::hash<qint64>()(s.dynKey);
    return h;
}

namespace {

// Results stand in the order of the names. A file that cannot be read still adds an empty
// SyntaxDef, so a style file's index stays equal to its place in styleFiles.
std::vector<SyntaxDef> loadStyleFiles(const std::vector<std::string>& styleFiles, const std::string& inlineSt,
                                      const std::string& inlineEnd)
{
    const std::string folder = orv::joinPath(programDir, "syntax");
    std::vector<SyntaxDef> defs;
    for (const std::string& name : styleFiles)
        defs.push_back(SyntaxINIT(orv::joinPath(folder, name), inlineSt, inlineEnd));
    return defs;
}

} // namespace

// The base class puts off its first colouring to the event loop, so the members exist by the time
// highlightBlock runs. apply_ captures this and calls setFormat, which works on the block being
// coloured and so belongs inside highlightBlock.
OrvHighlight::OrvHighlight(QTextDocument* document, std::vector<std::string> styleFiles,
                           std::string inlineSt, std::string inlineEnd, std::string directive)
    : QSyntaxHighlighter(document), engine_(loadStyleFiles(styleFiles, inlineSt, inlineEnd)),
      apply_([this](int start, int count, const QTextCharFormat& format) { setFormat(start, count, format); }),
      directiveChar_(std::move(directive))
{
}

OrvHighlight::~OrvHighlight()
{
    disconnect();
}

// Lines already coloured keep their formats. The stale flag makes the next rehigh take the whole
// document instead of picking lines by block keys.
void OrvHighlight::SetLiteral(const std::string& name, const std::vector<QRegularExpression>& patterns, int group)
{
    engine_.setLiteral(name, patterns, group);
    // The dynamic blocks found so far may no longer be there.
    dynStale_ = true;
}

void OrvHighlight::PushStyle(HighlightStyle style)
{
    engine_.pushStyle(std::move(style));
}

// Qt compares block states as plain integers, so equal states must get equal ids. The initial
// state maps to -1, Qt's own value for a block without a state; other states get their index in
// states_: the first new one 0, the next 1, and a repeat its old id. Entries are not removed, so
// ids stored in blocks stay valid.
int OrvHighlight::intern(const LineState& s)
{
    static const LineState initial;
    if (s == initial)
        return -1;
    auto it = stateIds_.find(s);
    if (it != stateIds_.end())
        return it->second;
    int id = static_cast<int>(states_.size());
    states_.push_back(s);
    stateIds_.emplace(s, id);
    return id;
}

// The reference may point into states_, and a push_back in intern can move that storage. Finish
// with it before interning another state.
const LineState& OrvHighlight::stateOf(int blockState) const
{
    static const LineState initial;
    if (blockState < 0 || blockState >= static_cast<int>(states_.size()))
        return initial;
    return states_[static_cast<std::size_t>(blockState)];
}

// The block takes ownership of the object and keeps it when the line is coloured again, so the
// serial stays the same for that line. Works on the current block, hence within highlightBlock
// alone.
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

void OrvHighlight::highlightBlock(const QString& text)
{
    const int lineCount = document()->blockCount();
    LineData* ld = lineData();
    ld->textHash = qHash(text);
    // A document of one line stops here: its hash is stored, but no formats are applied and no
    // state is handed on.
    if (lineCount < 2)
        return;
    const int lineNo = currentBlock().blockNumber() + 1;
    lineCounter_ = lineNo;

    const int inId = previousBlockState();
    const LineState& in = stateOf(inId);
    const LineState out = engine_.highlightLine(text, in, LineIdentity{lineNo, ld->serial, &ld->opened},
                                                {staticHighlightOn, dynamicHighlightOn}, apply_);
    // Returning before the state is stored lets Qt see no change, so it does not run on to the
    // following lines, and the whole-pass tracking is left alone.
    if (engine_.dynamicPass().rehighlighting())
        return;
    // Most lines hand on what they were handed.
    setCurrentBlockState(out == in ? inId : intern(out));
    trackWholePass(lineNo, lineCount);
    traceLine(lineNo, out);
}

// Whether the dynamic blocks of every line were found with the dynamic pass
// on: only a run over the whole document settles it. So it is for the static
// switch: a switch that only another tab saw coloured again leaves this
// document's lines as they were.
void OrvHighlight::trackWholePass(int lineNo, int lineCount)
{
    if (staticHighlightOn != staticOnSeen_) {
        staticOnSeen_ = staticHighlightOn;
        dynStale_ = true;
        seqNext_ = -1;
    }
    // With the dynamic pass off, a coloured line has no fresh dynamic blocks, so one such line is
    // enough to mark the document stale and drop the run.
    if (!dynamicHighlightOn) {
        dynStale_ = true;
        seqNext_ = -1;
    } else if (lineNo == 1) {
        seqNext_ = 1;
    } else if (seqNext_ == lineNo - 1) {
        seqNext_ = lineNo;
    } else {
        seqNext_ = -1;
    }
    if (seqNext_ == lineCount) {
        dynStale_ = false;
        seqNext_ = -1;
    }
}

void OrvHighlight::traceLine(int lineNo, const LineState& out)
{
    if (logPath.empty())
        return;
    if (!trace_.isOpen()) {
        trace_.open(orv::joinPath(logPath, "hishtLight.txt"));
        if (!traceCloseQueued_) {
            traceCloseQueued_ = true;
            // The file stays open for the lines coloured in this turn of the event loop and is
            // closed afterwards. The queued flag keeps it to one timer, and with this as context
            // the call is dropped if the highlighter goes first.
            QTimer::singleShot(0, this, [this] { closeTraces(); });
        }
    }
    if (out.region != traceRegion_) {
        traceRegion_ = out.region;
        traceRegionText_ = out.region.code().toStdString();
    }
    trace_ << lineNo << ' ' << traceRegionText_ << ' ' << out.staticBlock << ' ' << out.dynBlock << '\n';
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
    // c refers to the process-wide counters, so the figures cover the matching of all highlighters
    // since the last reset, and the reset happens without a log folder too.
    c = MatchOpCounts();
}

void OrvHighlight::rehigh(const QTextBlock& block, int line, int column)
{
    QTextDocument* doc = document();
    if (!doc)
        return;
    const QString oldText = engine_.dynamicPass().cursorLineText();
    const QString cursorLineText = block.text();
    const std::set<qint64> oldKeys = engine_.beginRecording(cursorLineText);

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
        // Cheap tests come first: length, stored hash, then the text itself, since different texts
        // can share a hash. length() counts the block separator, so "abc" gives 4 and l is 3.
        // Empty lines do not count as cursor text, and a line without stored data goes straight to
        // the comparison.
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
        const LineState* prev = &stateOf(-1);
        std::size_t n = 0;
        for (QTextBlock b = doc->begin(); b.isValid() && n < lineHit.size(); b = b.next(), ++n) {
            const LineState* cur = &stateOf(b.userState());
            if (isCursorText(b)) {
                lineHit[n] = 1;
                if (prev->dynKey != kNoKey)
                    keys.insert(prev->dynKey);
                if (const auto* data = dynamic_cast<const LineData*>(b.userData()))
                    keys.insert(data->opened.begin(), data->opened.end());
            }
            prev = cur;
        }
        // Lines are collected before any is coloured: colouring may change block states and grow
        // states_, which would upset prev and cur during the walk.
        std::vector<QTextBlock> lines;
        prev = &stateOf(-1);
        n = 0;
        for (QTextBlock b = doc->begin(); b.isValid() && n < lineHit.size(); b = b.next(), ++n) {
            const LineState* cur = &stateOf(b.userState());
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
    engine_.endRecording();
    DynHigh();
    closeTraces();
}

void OrvHighlight::DynHigh()
{
    orv::TraceWriter trace;
    if (!logPath.empty())
        trace.open(orv::joinPath(logPath, "DynHigh.txt"));
    if (const DynamicData* marked = engine_.dynamicPass().markedRecord()) {
        // A copy, so the loop does not lean on the engine's own record while lines are being
        // coloured again.
        const DynamicData rec = *marked;
        trace << "block " << static_cast<long long>(engine_.dynamicPass().markedDynBlock()) << " from line "
              << rec.startLine << " lines " << static_cast<unsigned long>(rec.texts.size()) << "\n";
        for (std::size_t k = 0; k < rec.texts.size(); ++k) {
            engine_.beginReplayLine(rec, k);
            const QTextBlock b = document()->findBlockByNumber(rec.startLine + static_cast<int>(k) - 1);
            if (b.isValid())
                rehighlightBlock(b);
            engine_.endReplayLine();
        }
    } else {
        trace << "no block marked\n";
    }
    engine_.endReplay();
}
