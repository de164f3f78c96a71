// Style files of the highlighter: their records, reader and rule matching.
#pragma once

#include "highlight/linestate.h"

#include <QColor>
#include <QRegularExpression>
#include <QRegularExpressionMatch>
#include <QString>
#include <QTextCharFormat>

#include <array>
#include <deque>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

// One character style. inherit holds one flag per property (family, bold,
// italic, foreground, background): 1 = taken from the styles applied before.
struct HighlightStyle {
    QString family;
    bool bold = false;
    bool italic = false;
    QColor foreground = QColor(Qt::black);
    QColor background = QColor(Qt::white);
    std::array<int, 5> inherit{{1, 1, 1, 1, 1}};
};

struct LiteralRule {
    int group = 0;
    std::vector<QRegularExpression> patterns;
};

struct Blocktype {
    int number = 0;
    std::vector<std::string> literals;
    std::string region = "A";
};

struct StyleBinding {
    int order = 0;
    std::string style;
    std::string blockType;
};

namespace orv {
class LineReader;
}

using StyleStack = std::deque<HighlightStyle>;

// The patterns of a literal that name one word standing alone between
// delimiters, "(^|[D])word($|[D])", by their word: a line needs only the
// patterns whose word it holds as a whole token. Patterns of any other form
// are tried on every line.
class WordIndex {
public:
    // Null when fewer than minWords patterns have that form.
    static std::shared_ptr<const WordIndex> build(const std::vector<QRegularExpression>& patterns,
                                                  std::size_t minWords = 4);
    // The patterns line may match, ascending; out is reused.
    void candidates(const QString& line, std::vector<int>& out) const;

private:
    struct ViewHash {
        std::size_t operator()(QStringView v) const { return qHash(v); }
    };
    bool isBreak(QChar c) const { return c.unicode() < 128 ? asciiBreaks_[c.unicode()] : breaks_.contains(c); }
    QString breaks_;                 // the delimiters, and the line feed "$" stops before
    std::array<bool, 128> asciiBreaks_{};   // breaks_ for the common characters, looked up per character
    std::vector<QString> words_;     // owns what the keys view
    std::unordered_map<QStringView, std::vector<int>, ViewHash> byWord_;
    std::vector<int> always_;
};

// Splits a pattern of the form "(^|[D])word($|[D])" into its plain word and
// delimiter characters; false for any other form.
bool delimitedWord(const QString& pattern, QString& word, QString& delims);

using MatchEntry = std::pair<QRegularExpressionMatch, int>;

// Counts of the matching and format operations since the last reset; the
// highlighter writes them to the operations' trace files once per pass.
struct MatchOpCounts {
    unsigned long long match = 0, matchFound = 0, endMatch = 0, endFound = 0, getMatch = 0,
                       format = 0, statFormat = 0;
};
MatchOpCounts& matchOpCounts();

// Format of a fully resolved style.
QTextCharFormat MakeCharFormat(const HighlightStyle& style);

// One loaded style file. Names are references resolved at use; the resolved
// view of each binding is cached and dropped whenever the maps may change.
class SyntaxDef {
public:
    HighlightStyle baseStyle;
    std::map<std::string, HighlightStyle> styles;
    std::map<std::string, LiteralRule> literals;
    std::map<std::string, Blocktype> blockTypes;
    std::vector<StyleBinding> staticBindings;
    std::vector<MatchEntry> startMatches;
    std::vector<MatchEntry> endMatches;
    std::vector<StyleBinding> dynamicBindings;

    SyntaxDef() = default;
    SyntaxDef(const SyntaxDef& o);
    SyntaxDef& operator=(const SyntaxDef& o);
    SyntaxDef(SyntaxDef&& o) noexcept;
    SyntaxDef& operator=(SyntaxDef&& o) noexcept;

    // Matching of one binding against one line (see the highlighter).
    bool Match(const QString& line, int binding, bool isStatic);
    bool FEndMatch(const QString& line, int binding, bool isStatic);
    QRegularExpressionMatch GetMatch(int& group);
    void ClearMatches() { endMatches.clear(); }
    int BlockNumber(int binding, bool isStatic) const;
    QTextCharFormat Format(int binding, bool isStatic) const;
    static QTextCharFormat StatFormat(HighlightStyle style, const StyleStack& stack);
    // The application font's family as the formats use it; the highlighter
    // refreshes it once per line rather than once per match.
    static const QString& applicationFamily();
    static void refreshApplicationFamily();

    // Sets (or adds) a literal whose matches colour capture group `group`;
    // callers re-colour afterwards.
    void setLiteral(const std::string& name, const std::vector<QRegularExpression>& patterns, int group = 0);
    // Call after changing the public maps or lists directly.
    void invalidate() const { resolvedValid_ = false; }

    // A literal as the matching uses it.
    struct ResolvedLiteral {
        const LiteralRule* rule = nullptr;
        // Per pattern: a character every match must hold (null when the
        // pattern promises none); lines without it are skipped.
        std::vector<QChar> needs;
        std::shared_ptr<const WordIndex> words;   // null: every pattern is tried
    };
    // The resolved view of a binding, for the highlighter's passes.
    struct Resolved {
        const HighlightStyle* style = nullptr;   // default style when undefined
        const Blocktype* blockType = nullptr;
        ResolvedLiteral first;
        ResolvedLiteral last;
        int number = 0;
        BlockKind kind = BlockKind::NoMarkers;
        BindingRegion region;
    };
    const Resolved& resolved(int binding, bool isStatic) const;
    int bindingCount(bool isStatic) const
    {
        return static_cast<int>(isStatic ? staticBindings.size() : dynamicBindings.size());
    }

private:
    void resolve() const;
    bool matchStart(const QString& line, int binding, bool isStatic);
    // Appends the matches on line of the patterns of lit that the word index
    // lets through, in the patterns' order.
    void appendLiteral(std::vector<MatchEntry>& out, const ResolvedLiteral& lit, const QString& line, int group,
                       bool keepEmpty);

    std::vector<int> candidates_;   // reused from line to line

    mutable bool resolvedValid_ = false;
    mutable std::vector<Resolved> resolvedStatic_;
    mutable std::vector<Resolved> resolvedDynamic_;
};

// A character that every non-empty match of the pattern holds; null when the
// pattern promises none that simply. Lines without it need no search.
QChar requiredChar(const QString& pattern);

// Reads a style file into blocks: block name -> its lines, in file order.
std::map<std::string, std::vector<std::string>> RawParse(orv::LineReader& in);
// The built-in pattern of the literal of a file's edit or math macro names
// ("_editVars_", "_mathVars_"): what a highlighter holds while its text has none.
std::string DefaultNamesPattern(const std::string& literal);
// Adds the built-in literals and block types and sets baseStyle.
void DefaultBlocktypes(SyntaxDef& def, const std::string& inlineSt, const std::string& inlineEnd);
// Builds a SyntaxDef from the style file at path; problems go to messageList.
SyntaxDef SyntaxINIT(const std::string& path, const std::string& inlineSt = "{",
                     const std::string& inlineEnd = "}");
