// Style files: reading, checks, built-in rules, matching and character formats.
#include "highlight/syntaxdef.h"

#include "core/globals.h"
#include "core/logger.h"
#include "platform/numbers.h"
#include "platform/paths.h"
#include "platform/textfile.h"
#include "platform/trace.h"

#include <QBrush>
#include <QFont>
#include <QGuiApplication>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>

namespace {

// Reads style files into SyntaxDef objects, then matches lines and builds formats from them.
// SyntaxINIT splits a file with RawParse, fills literals, block types and styles, adds the
// built-in ones and reads the bindings, which refer to the rest by name. On first use resolve
// turns those names into pointers, kept until invalidate, so a change to the maps or lists must be
// followed by it. Match and FEndMatch append to startMatches and endMatches, which callers empty
// from the back. Format and StatFormat settle a style's inherited properties and get the Qt format
// from MakeCharFormat.
const HighlightStyle& defaultStyle()
{
    static const HighlightStyle style;
    return style;
}

// Trace files go to the launch's log folder; without one nothing is written.
orv::TraceWriter openTrace(const char* name, bool append = true)
{
    if (logPath.empty())
        return orv::TraceWriter();
    return orv::TraceWriter(orv::joinPath(logPath, name), append);
}

bool isBlankChar(char c) { return c == ' ' || c == '\t'; }

bool isSpaceChar(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}

bool onlyBlanks(const std::string& s)
{
    return std::all_of(s.begin(), s.end(), isBlankChar);
}

std::vector<std::string> splitWords(const std::string& line)
{
    std::vector<std::string> words;
    std::size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && isSpaceChar(line[i]))
            ++i;
        std::size_t start = i;
        while (i < line.size() && !isSpaceChar(line[i]))
            ++i;
        if (i > start)
            words.emplace_back(line, start, i - start);
    }
    return words;
}

// The whole word reads as a number (strtod under the "C" locale).
bool wholeNumber(const std::string& word)
{
    if (word.empty())
        return false;
    std::size_t used = 0;
    orv::parseDoublePrefix(word, &used);
    // "2.5" passes too, and leadingInt then reads it as 2.
    return used == word.size();
}

// The integer at the start of a word (blanks and a sign allowed), as stoi reads it.
bool leadingInt(const std::string& word, int& value)
{
    const char* s = word.c_str();
    char* end = nullptr;
    errno = 0;
    long v = std::strtol(s, &end, 10);
    // strtol stops at the first character that does not fit, so "12ab" gives 12 and "ab" fails.
    // long can be wider than int, hence the range test besides ERANGE. On failure value keeps what
    // it had.
    if (end == s || errno == ERANGE || v < INT_MIN || v > INT_MAX)
        return false;
    value = static_cast<int>(v);
    return true;
}

// Cuts the "//" comment of a style-file line as the format has it.
std::string cutComment(const std::string& line)
{
    std::size_t c = line.find("//");
    if (c == std::string::npos)
        return line;
    // The character before the mark is cut as well, normally the blank that sets the comment off:
    // in "ab //x" the mark is at 3 and "ab" stays. A comment written right against a word takes
    // that word's last character with it.
    std::string kept = c > 0 ? line.substr(0, c - 1) : std::string();
    while (!kept.empty() && (isBlankChar(kept.back()) || kept.back() == '/'))
        kept.pop_back();
    return kept;
}

QRegularExpression compilePattern(const QString& pattern)
{
    QRegularExpression re(pattern);
    // Compiles the pattern now instead of during matching. An invalid pattern is returned as it
    // is, and it is for the caller to test isValid.
    if (re.isValid())
        re.optimize();
    return re;
}

QRegularExpression compilePattern(const std::string& pattern)
{
    return compilePattern(QString::fromStdString(pattern));
}

std::string escapeMark(const std::string& mark)
{
    // The inline marks are plain text but end up inside a pattern. "[%" becomes "\[%", so the
    // bracket does not open a character class.
    static const std::string special = "*\\/()[].|?+^$";
    std::string out;
    for (char c : mark) {
        if (special.find(c) != std::string::npos)
            out += '\\';
        out += c;
    }
    return out;
}

QColor colourFromWord(const std::string& word, bool allowList)
{
    QString name = QString::fromStdString(word);
    if (QColor::isValidColor(name))
        return QColor(name);
    if (allowList) {
        std::vector<int> items;
        std::size_t start = 0;
        while (start <= word.size()) {
            std::size_t comma = word.find(',', start);
            std::string item = word.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
            int v = 0;
            // Items that are not numbers are left out and the others forced into range:
            // "255,300,-5" becomes 255, 255, 0, and "1,x,2,3" becomes 1, 2, 3. With fewer than
            // three numbers the colour is black.
            if (wholeNumber(item) && leadingInt(item, v))
                items.push_back(std::clamp(v, 0, 255));
            if (comma == std::string::npos)
                break;
            start = comma + 1;
        }
        if (items.size() >= 3)
            return QColor(items[0], items[1], items[2]);
    }
    return QColor(Qt::black);
}

void insertOrdered(std::vector<StyleBinding>& list, const StyleBinding& b)
{
    // Placing a binding before the first greater order keeps equal orders in file order: a second
    // binding of order 2 goes behind the first one and before order 3.
    auto at = std::find_if(list.begin(), list.end(),
                           [&](const StyleBinding& x) { return x.order > b.order; });
    list.insert(at, b);
}

// A line whose number word cannot be read: reported and skipped.
void reportBadLine(const std::string& block, const std::string& line, orv::TraceWriter& trace)
{
    trace << "bad number word in " << block << ": " << line << "\n";
    LogMessage("HE101", block + " line " + line, "");
}

QString& familyCache()
{
    static QString family;
    return family;
}

// A flag of its own, because an empty family is a proper result when there is no GUI application.
bool& familyCached()
{
    static bool cached = false;
    return cached;
}

QString applicationFamily()
{
    return SyntaxDef::applicationFamily();
}

} // namespace

// A plain (or escaped punctuation) character the pattern starts with, after
// an optional "^" and "\s*", not made optional by a quantifier, in a pattern
// without a top-level alternative.
QChar requiredChar(const QString& p)
{
    // appendMatches skips a line that lacks this character, so a wrong answer would lose matches
    // while a null one just costs time. "^\s*foo" gives "f"; "a?b" and "a|b" give null.
    int i = 0;
    if (i < p.size() && p[i] == QLatin1Char('^'))
        ++i;
    while (i + 2 < p.size() && p[i] == QLatin1Char('\\') && p[i + 1] == QLatin1Char('s')
           && (p[i + 2] == QLatin1Char('*') || p[i + 2] == QLatin1Char('+')))
        i += 3;
    if (i >= p.size())
        return QChar();
    QChar c;
    int next = i + 1;
    const QChar first = p[i];
    if (first == QLatin1Char('\\')) {
        if (i + 1 >= p.size())
            return QChar();
        const QChar e = p[i + 1];
        // A backslash before a letter or digit forms a class, an assertion or a reference, such as
        // "\d" or "\b", and names no fixed character.
        if (e.unicode() > 127 || e.isLetterOrNumber() || e.isSpace())
            return QChar();
        c = e;
        next = i + 2;
    } else {
        static const QString meta = QStringLiteral("\\^$.|?*+()[");
        if (first.unicode() > 127 || meta.contains(first) || first.isSpace())
            return QChar();
        // "{" and "}" at the start have nothing to repeat: plain characters.
        c = first;
    }
    if (next < p.size()) {
        const QChar q = p[next];
        // These quantifiers may allow zero repeats, so the character could be missing from a
        // match. After "+" it is still needed.
        if (q == QLatin1Char('?') || q == QLatin1Char('*') || q == QLatin1Char('{'))
            return QChar();
    }
    int depth = 0;
    bool inClass = false;
    // Looks for a bar outside groups, which would let a match do without the character: "a(b|c)"
    // passes, since its bar lies at depth 1. Escaped characters and those in brackets are stepped
    // over, as a bar or parenthesis there has no special meaning.
    for (int k = 0; k < p.size(); ++k) {
        const QChar ch = p[k];
        if (ch == QLatin1Char('\\')) {
            if (k + 1 < p.size() && p[k + 1] == QLatin1Char('Q'))
                return QChar();   // quoted text: not worth reading here
            ++k;
            continue;
        }
        if (inClass) {
            if (ch == QLatin1Char(']'))
                inClass = false;
            continue;
        }
        if (ch == QLatin1Char('['))
            inClass = true;
        else if (ch == QLatin1Char('(') && p.midRef(k + 1, 2) == QLatin1String("?#"))
            return QChar();   // a comment group hides its brackets and bars
        else if (ch == QLatin1Char('('))
            ++depth;
        else if (ch == QLatin1Char(')'))
            --depth;
        else if (ch == QLatin1Char('|') && depth <= 0)
            return QChar();
    }
    return c;
}

namespace {

// The characters text stands for when it holds plain characters and "\x"
// escapes of punctuation only, none of special unescaped; false when empty.
bool literalChars(const QString& text, const QString& special, QString& out)
{
    out.clear();
    for (int i = 0; i < text.size(); ++i) {
        QChar c = text[i];
        if (c == QLatin1Char('\\')) {
            if (++i >= text.size())
                return false;
            c = text[i];
            if (c.unicode() > 127 || c.isLetterOrNumber() || c.isSpace())
                return false;
        } else if (special.contains(c)) {
            return false;
        }
        out += c;
    }
    return !out.isEmpty();
}

} // namespace

// Recognises a word fenced by the same delimiters on both sides and takes it apart: "(^|[
// ,])if($|[ ,])" gives the word "if" and the delimiters " ,". Any other form returns false, and
// the pattern is then matched in the ordinary way.
bool delimitedWord(const QString& pattern, QString& word, QString& delims)
{
    static const QString head = QStringLiteral("(^|[");
    if (!pattern.startsWith(head))
        return false;
    // The bracket expression ends at the first "]" not escaped.
    int close = head.size();
    // Stepping two characters past a backslash keeps an escaped "]" inside the expression. The
    // step may overshoot the end, which the next test catches.
    while (close < pattern.size() && pattern[close] != QLatin1Char(']'))
        close += pattern[close] == QLatin1Char('\\') ? 2 : 1;
    if (close >= pattern.size())
        return false;
    const QString cls = pattern.mid(head.size(), close - head.size());
    if (pattern.midRef(close, 2) != QLatin1String("])"))
        return false;
    // The tail is built from the text of the first bracket expression, so a pattern whose two
    // sides list different delimiters, or the same ones in another order, is turned down.
    const QString tail = QStringLiteral("($|[") + cls + QStringLiteral("])");
    const int wordStart = close + 2;
    const int wordLen = pattern.size() - wordStart - tail.size();
    // In the example above the pattern has 18 characters, the word starts at 8 and the tail takes
    // 8, which leaves 2. A result of zero or less means that there is no word or that head and
    // tail would overlap.
    if (wordLen <= 0 || !pattern.endsWith(tail))
        return false;
    // The bracket expression without ranges, negation or classes; the word
    // without any operator.
    return literalChars(cls, QStringLiteral("[]-^"), delims) &&
           literalChars(pattern.mid(wordStart, wordLen), QStringLiteral("^$.|?*+()[]{}"), word);
}

// Sorts a literal's patterns into those found by looking up a word and those that must be tried on
// every line (always_). One set of delimiters serves the whole index, so patterns with other
// delimiters go to always_. This lets a long keyword list be narrowed to the words a line really
// holds.
std::shared_ptr<const WordIndex> WordIndex::build(const std::vector<QRegularExpression>& patterns,
                                                  std::size_t minWords)
{
    auto index = std::make_shared<WordIndex>();
    std::vector<std::pair<QString, int>> found;
    for (std::size_t k = 0; k < patterns.size(); ++k) {
        const QRegularExpression& re = patterns[k];
        QString word, delims;
        // The lookup compares words exactly, so a pattern with options, such as case-insensitive
        // matching, cannot be indexed.
        bool indexed = re.patternOptions() == QRegularExpression::NoPatternOption &&
                       delimitedWord(re.pattern(), word, delims);
        if (indexed && found.empty()) {
            // The line feed counts as a break because "$" also matches before a line feed that
            // ends the text.
            index->breaks_ = delims + QLatin1Char('\n');
            for (QChar c : index->breaks_)
                if (c.unicode() < 128)
                    index->asciiBreaks_[c.unicode()] = true;
        }
        // A word holding a token break could never be found as one token.
        if (indexed && (delims + QLatin1Char('\n') != index->breaks_ ||
                        std::any_of(word.begin(), word.end(), [&](QChar c) { return index->isBreak(c); })))
            indexed = false;
        if (indexed)
            found.emplace_back(word, static_cast<int>(k));
        else
            index->always_.push_back(static_cast<int>(k));
    }
    // Too few indexed words: the null result makes appendLiteral try the patterns one by one.
    if (found.size() < minWords)
        return nullptr;
    // The keys view these strings: fill the vector first, never grow it after.
    index->words_.reserve(found.size());
    for (auto& f : found)
        index->words_.push_back(f.first);
    // A list per word, since several patterns may fence the same word; a lookup must return all of
    // them.
    for (std::size_t k = 0; k < found.size(); ++k)
        index->byWord_[QStringView(index->words_[k])].push_back(found[k].second);
    return index;
}

// Narrows the patterns to be tried on a line; it does not decide matches, as the expressions still
// run on the line. In "a if" with the blank as a break, the tokens are "a" and "if", and the
// patterns stored under either are added to always_.
void WordIndex::candidates(const QString& line, std::vector<int>& out) const
{
    out.assign(always_.begin(), always_.end());
    const QChar* data = line.constData();
    const int n = line.size();
    int start = 0;
    bool hit = false;
    // Runs one step past the last character so that a token reaching the end of the line is looked
    // up too.
    for (int i = 0; i <= n; ++i) {
        if (i < n && !isBreak(data[i]))
            continue;
        if (i > start) {
            auto it = byWord_.find(QStringView(data + start, i - start));
            if (it != byWord_.end()) {
                out.insert(out.end(), it->second.begin(), it->second.end());
                hit = true;
            }
        }
        start = i + 1;
    }
    // The patterns' own order: their matches are taken in it (always_ is
    // ascending already).
    if (hit) {
        std::sort(out.begin(), out.end());
        // A word that stands twice in the line adds its patterns twice. Since a pattern is matched
        // over the whole line, running it again would record the same matches a second time.
        out.erase(std::unique(out.begin(), out.end()), out.end());
    }
}

namespace {

// Formats of resolved styles, kept: a line asks for the same few again and again.
struct FormatCacheEntry {
    HighlightStyle style;
    QTextCharFormat format;
};

// The inherit flags are left out because MakeCharFormat does not read them: styles that differ
// just there give the same format.
bool sameStyle(const HighlightStyle& a, const HighlightStyle& b)
{
    return a.bold == b.bold && a.italic == b.italic && a.foreground == b.foreground
        && a.background == b.background && a.family == b.family;
}

} // namespace

// The family is read once and kept. After a change of the application font,
// refreshApplicationFamily must run before this returns the new one.
const QString& SyntaxDef::applicationFamily()
{
    if (!familyCached())
        refreshApplicationFamily();
    return familyCache();
}

void SyntaxDef::refreshApplicationFamily()
{
    // A style file may be read where no GUI application exists (a check from
    // the console): there is no application font then.
    const bool gui = qobject_cast<QGuiApplication*>(QCoreApplication::instance()) != nullptr;
    // Without a GUI application the empty family is kept like any other, so once the application
    // exists a refresh is needed to pick up its font.
    familyCache() = gui ? QGuiApplication::font().family() : QString();
    familyCached() = true;
}

// ---------------------------------------------------------------------------
// Records and formats

QTextCharFormat MakeCharFormat(const HighlightStyle& style)
{
    // The cache is shared and has no lock, so calls must come from one thread. A linear search
    // suffices for 32 entries.
    static std::vector<FormatCacheEntry> cache;
    static std::size_t nextSlot = 0;
    for (const FormatCacheEntry& e : cache)
        if (sameStyle(e.style, style))
            return e.format;
    QTextCharFormat f;
    f.setForeground(QBrush(style.foreground));
    f.setBackground(QBrush(style.background));
    if (style.bold)
        f.setFontWeight(75);
    f.setFontItalic(style.italic);
    f.setFontFamily(style.family);
    constexpr std::size_t kCacheSize = 32;
    if (cache.size() < kCacheSize) {
        cache.push_back({style, f});
    } else {
        // Once full, the cache is overwritten in turn: the 33rd distinct style takes slot 0, the
        // 34th slot 1. Formats are returned by value, so those handed out earlier are not
        // affected.
        cache[nextSlot] = {style, f};
        nextSlot = (nextSlot + 1) % kCacheSize;
    }
    return f;
}

// The resolved lists are not copied: their pointers lead into the maps of o and would dangle once
// o is gone.
SyntaxDef::SyntaxDef(const SyntaxDef& o)
    : baseStyle(o.baseStyle), styles(o.styles), literals(o.literals), blockTypes(o.blockTypes),
      staticBindings(o.staticBindings), startMatches(o.startMatches), endMatches(o.endMatches),
      dynamicBindings(o.dynamicBindings)
{
}

SyntaxDef& SyntaxDef::operator=(const SyntaxDef& o)
{
    if (this != &o) {
        baseStyle = o.baseStyle;
        styles = o.styles;
        literals = o.literals;
        blockTypes = o.blockTypes;
        staticBindings = o.staticBindings;
        startMatches = o.startMatches;
        endMatches = o.endMatches;
        dynamicBindings = o.dynamicBindings;
        // Assigning the maps may replace the nodes that this object's resolved pointers lead to,
        // so they must be built anew.
        invalidate();
    }
    return *this;
}

// The cache points into the maps' nodes, which a move keeps, but the move
// target rebuilds it anyway: cheap, and never stale.
SyntaxDef::SyntaxDef(SyntaxDef&& o) noexcept
    : baseStyle(std::move(o.baseStyle)), styles(std::move(o.styles)), literals(std::move(o.literals)),
      blockTypes(std::move(o.blockTypes)), staticBindings(std::move(o.staticBindings)),
      startMatches(std::move(o.startMatches)), endMatches(std::move(o.endMatches)),
      dynamicBindings(std::move(o.dynamicBindings))
{
    // The nodes now belong to this object, so whatever o had resolved no longer describes o's own
    // maps.
    o.invalidate();
}

SyntaxDef& SyntaxDef::operator=(SyntaxDef&& o) noexcept
{
    if (this != &o) {
        baseStyle = std::move(o.baseStyle);
        styles = std::move(o.styles);
        literals = std::move(o.literals);
        blockTypes = std::move(o.blockTypes);
        staticBindings = std::move(o.staticBindings);
        startMatches = std::move(o.startMatches);
        endMatches = std::move(o.endMatches);
        dynamicBindings = std::move(o.dynamicBindings);
        invalidate();
        o.invalidate();
    }
    return *this;
}

// Does the name lookups of all bindings once, so that matching a line needs no map search. A
// binding with an unknown style gets the default style; one with an unknown block type keeps a
// null blockType, and matching finds nothing for it. The results are raw pointers into styles,
// blockTypes and literals, which is why changes to these need invalidate.
void SyntaxDef::resolve() const
{
    // Each literal is worked out once, however many bindings name it.
    std::map<std::string, ResolvedLiteral> byName;
    auto literal = [&](const std::string& name) {
        auto known = byName.find(name);
        if (known != byName.end())
            return known->second;
        ResolvedLiteral lit;
        // An unknown literal leaves rule null, which matchStart and FEndMatch test before they use
        // it. A lookup with [] would create an empty literal instead.
        auto f = literals.find(name);
        if (f != literals.end()) {
            lit.rule = &f->second;
            // needs runs parallel to patterns: entry k is the character that pattern k requires,
            // or null.
            for (const QRegularExpression& re : f->second.patterns)
                lit.needs.push_back(requiredChar(re.pattern()));
            lit.words = WordIndex::build(f->second.patterns);
        }
        return byName[name] = lit;
    };
    auto build = [&](const std::vector<StyleBinding>& list, std::vector<Resolved>& out) {
        out.clear();
        out.reserve(list.size());
        for (const StyleBinding& b : list) {
            Resolved r;
            auto st = styles.find(b.style);
            r.style = st != styles.end() ? &st->second : &defaultStyle();
            auto bt = blockTypes.find(b.blockType);
            if (bt != blockTypes.end()) {
                r.blockType = &bt->second;
                r.number = bt->second.number;
                r.kind = blockKindOf(r.number);
                r.region = BindingRegion::fromCode(bt->second.region);
                // The first literal starts a block and the last one ends it; with a single literal
                // both are the same. Literals between the two play no part in matching.
                if (!bt->second.literals.empty()) {
                    r.first = literal(bt->second.literals.front());
                    r.last = literal(bt->second.literals.back());
                }
            }
            out.push_back(std::move(r));
        }
    };
    build(staticBindings, resolvedStatic_);
    build(dynamicBindings, resolvedDynamic_);
    resolvedValid_ = true;
}

MatchOpCounts& matchOpCounts()
{
    static MatchOpCounts counts;
    return counts;
}

// The index is not checked here, so callers compare it with bindingCount first. The reference
// holds until the lists are built again after an invalidate.
const SyntaxDef::Resolved& SyntaxDef::resolved(int binding, bool isStatic) const
{
    if (!resolvedValid_)
        resolve();
    return isStatic ? resolvedStatic_[static_cast<std::size_t>(binding)]
                    : resolvedDynamic_[static_cast<std::size_t>(binding)];
}

// Adds the literal or replaces one of the same name. Bindings reach it by name at the next
// resolve; without invalidate they would go on using the required characters and word index of the
// old patterns.
void SyntaxDef::setLiteral(const std::string& name, const std::vector<QRegularExpression>& patterns, int group)
{
    LiteralRule rule;
    rule.group = group;
    rule.patterns = patterns;
    literals[name] = std::move(rule);
    invalidate();
}

// ---------------------------------------------------------------------------
// Matching

namespace {

void appendMatches(std::vector<MatchEntry>& out, const QRegularExpression& re, QChar need,
                   const QString& line, int group, bool keepEmpty)
{
    // Searching for one character is far cheaper than running the expression, and most patterns
    // fail here on most lines.
    if (!need.isNull() && !line.contains(need))
        return;
    // An invalid pattern was reported when the file was read; it finds nothing.
    if (!re.isValid())
        return;
    QRegularExpressionMatchIterator it = re.globalMatch(line);
    while (it.hasNext()) {
        QRegularExpressionMatch m = it.next();
        // The whole match is tested, not the group: a match with text whose group is empty or took
        // no part is still kept.
        if (!keepEmpty && m.capturedLength(0) == 0)
            continue;
        out.emplace_back(std::move(m), group);
    }
}

} // namespace

bool SyntaxDef::Match(const QString& line, int binding, bool isStatic)
{
    ++matchOpCounts().match;
    const std::size_t before = startMatches.size();
    const bool found = matchStart(line, binding, isStatic);
    // The result of matchStart only says that the list is not empty, which may be due to earlier
    // matches. The count therefore goes by growth.
    if (startMatches.size() > before)
        ++matchOpCounts().matchFound;
    return found;
}

void SyntaxDef::appendLiteral(std::vector<MatchEntry>& out, const ResolvedLiteral& lit, const QString& line, int group,
                              bool keepEmpty)
{
    const auto& pats = lit.rule->patterns;
    auto one = [&](std::size_t k) { appendMatches(out, pats[k], lit.needs[k], line, group, keepEmpty); };
    // With an index, just the candidate patterns run, in ascending order like the full loop below,
    // so the order of the matches does not depend on which way is taken. candidates_ is a buffer
    // reused from line to line to save allocations.
    if (lit.words) {
        lit.words->candidates(line, candidates_);
        for (int k : candidates_)
            one(static_cast<std::size_t>(k));
    } else {
        for (std::size_t k = 0; k < pats.size(); ++k)
            one(k);
    }
}

// Appends to startMatches without clearing it, so a true result may stem from matches left there
// before. Callers take or clear the matches of one binding before they ask about the next.
bool SyntaxDef::matchStart(const QString& line, int binding, bool isStatic)
{
    if (binding < 0 || binding >= bindingCount(isStatic))
        return !startMatches.empty();
    const Resolved& r = resolved(binding, isStatic);
    if (!r.blockType || !r.first.rule)
        return !startMatches.empty();
    // Every pattern of the first literal is tried once, whatever the other
    // literals hold; a start/end type needs both ends named.
    if (isStatic && r.number != 1 && r.blockType->literals.size() < 2)
        return !startMatches.empty();
    // Static matches carry the literal's capture group and may be empty; dynamic ones stand for
    // the whole match, and empty ones are dropped.
    appendLiteral(startMatches, r.first, line, isStatic ? r.first.rule->group : 0, isStatic);
    return !startMatches.empty();
}

bool SyntaxDef::FEndMatch(const QString& line, int binding, bool isStatic)
{
    ++matchOpCounts().endMatch;
    if (binding < 0 || binding >= bindingCount(isStatic))
        return !endMatches.empty();
    const Resolved& r = resolved(binding, isStatic);
    if (!r.blockType || !r.last.rule)
        return !endMatches.empty();
    const std::size_t before = endMatches.size();
    // Empty matches are kept for both lists: an end pattern such as "$" matches no characters and
    // still closes a block. The literal's capture group applies to both lists as well, unlike in
    // matchStart.
    appendLiteral(endMatches, r.last, line, r.last.rule->group, true);
    if (endMatches.size() > before)
        ++matchOpCounts().endFound;
    return !endMatches.empty();
}

QRegularExpressionMatch SyntaxDef::GetMatch(int& group)
{
    ++matchOpCounts().getMatch;
    // Nothing left to take: an empty match, never a read past the list.
    if (startMatches.empty()) {
        group = 0;
        return QRegularExpressionMatch();
    }
    // Matches come out in the reverse of the order they were added: a pattern found at 0, 5 and 9
    // is handed out as 9, 5, 0. group receives the number to pass to capturedStart and
    // capturedEnd.
    MatchEntry e = std::move(startMatches.back());
    startMatches.pop_back();
    group = e.second;
    return std::move(e.first);
}

int SyntaxDef::BlockNumber(int binding, bool isStatic) const
{
    if (binding < 0 || binding >= bindingCount(isStatic))
        return 0;
    return resolved(binding, isStatic).number;
}

// Takes the style as it stands, without a style stack. For a dynamic binding an inherited family
// becomes the application's font; other inherited properties keep the values stored in the style.
// An index out of range gives the default style.
QTextCharFormat SyntaxDef::Format(int binding, bool isStatic) const
{
    ++matchOpCounts().format;
    const HighlightStyle& st = (binding >= 0 && binding < bindingCount(isStatic))
                                   ? *resolved(binding, isStatic).style
                                   : defaultStyle();
    HighlightStyle s = st;
    if (!isStatic && st.inherit[0])
        s.family = applicationFamily();
    return MakeCharFormat(s);
}

// Fills each inherited property from the stack, searched from the oldest entry on; the first entry
// that sets the property itself supplies it. If the oldest sets only bold and the next only the
// foreground, bold comes from the one and the foreground from the other. The style is taken by
// value, so the binding's own style stays unchanged.
QTextCharFormat SyntaxDef::StatFormat(HighlightStyle style, const StyleStack& stack)
{
    ++matchOpCounts().statFormat;
    for (int p = 0; p < 5; ++p) {
        for (const HighlightStyle& e : stack) {
            if (!style.inherit[p])
                break;
            if (e.inherit[p])
                continue;
            switch (p) {
            case 0: style.family = e.family; break;
            case 1: style.bold = e.bold; break;
            case 2: style.italic = e.italic; break;
            case 3: style.foreground = e.foreground; break;
            default: style.background = e.background; break;
            }
            // Clearing the flag ends the search for this property at the next entry and keeps the
            // fallbacks below from overwriting the value.
            style.inherit[p] = 0;
        }
    }
    if (style.inherit[0])
        style.family = applicationFamily();
    if (style.inherit[1])
        style.bold = false;
    if (style.inherit[2])
        style.italic = false;
    if (style.inherit[3])
        style.foreground = QColor(Qt::black);
    if (style.inherit[4])
        style.background = QColor(Qt::white);
    return MakeCharFormat(style);
}

// ---------------------------------------------------------------------------
// Reading

std::map<std::string, std::vector<std::string>> RawParse(orv::LineReader& in)
{
    // Collects lines under the "@" header they follow. Lines before the first header are dropped,
    // and if a header is repeated its last block replaces the earlier ones.
    orv::TraceWriter trace = openTrace("RawParse.txt");
    std::map<std::string, std::vector<std::string>> blocks;
    std::string current;
    std::vector<std::string> lines;
    bool inBlock = false;
    std::string raw;
    bool firstLine = true;
    while (in.next(raw)) {
        // Files saved by Windows editors may start with a UTF-8 byte order mark.
        if (firstLine && raw.compare(0, 3, "\xEF\xBB\xBF") == 0)
            raw.erase(0, 3);
        firstLine = false;
        // Whole-line comments go here, before cutComment; lines of fewer than two characters are
        // ignored as well.
        if (raw.size() < 2 || raw.compare(0, 2, "//") == 0)
            continue;
        std::string line = cutComment(raw);
        if (line.size() < 2 || onlyBlanks(line))
            continue;
        std::size_t first = line.find_first_not_of(" \t");
        if (line[first] == '@') {
            if (inBlock) {
                trace << "block " << current << " lines " << static_cast<unsigned long>(lines.size()) << "\n";
                blocks[current] = std::move(lines);
                // A vector that was moved from has no promised content, so it is emptied before
                // the next block's lines go in.
                lines.clear();
            }
            std::size_t last = line.find_last_not_of(" \t");
            current = line.substr(0, last + 1);
            inBlock = true;
            continue;
        }
        if (inBlock)
            lines.push_back(std::move(line));
    }
    // No header follows the last block, so it is stored here.
    if (inBlock) {
        trace << "block " << current << " lines " << static_cast<unsigned long>(lines.size()) << "\n";
        blocks[current] = std::move(lines);
    }
    return blocks;
}

std::string DefaultNamesPattern(const std::string& literal) { return literal == "_mathVars_" ? "@math" : "@edit"; }

// Runs between the file's own definitions and its bindings. It assigns by name, so a literal or
// block type that the file defines under a built-in name is replaced, and the bindings read
// afterwards can refer to the built-in types.
void DefaultBlocktypes(SyntaxDef& def, const std::string& inlineSt, const std::string& inlineEnd)
{
    orv::TraceWriter trace = openTrace("DefaultBlocktypes.txt");
    const std::string st = escapeMark(inlineSt);
    const std::string en = escapeMark(inlineEnd);
    const std::pair<const char*, std::string> builtins[] = {
        // Each expression ends at the first end mark, as the expander reads it.
        {"_inlineSt_", st + ".*?" + en},
        {"_inlineEnd_", en},
        {"_mathVars_", DefaultNamesPattern("_mathVars_")},
        {"_mathEnd_", "(@)([^\\/])"},
        {"_editVars_", DefaultNamesPattern("_editVars_")},
        {"_editEnd_", "(@)([^\\/])"},
        {"_commLine_", "\\/\\/.*"},
        {"_commStart_", "\\/\\*"},
        {"_commEnd_", "\\*\\/"},
        {"_commPy_", "#.*"},
    };
    for (const auto& [name, pattern] : builtins) {
        LiteralRule rule;
        rule.patterns.push_back(compilePattern(pattern));
        def.literals[name] = std::move(rule);
        trace << name << " " << pattern << "\n";
    }
    auto type = [&def](const char* name, int number, std::vector<std::string> lits, const char* region) {
        Blocktype bt;
        bt.number = number;
        bt.literals = std::move(lits);
        bt.region = region;
        def.blockTypes[name] = std::move(bt);
    };
    type("_INLINE_", 1, {"_inlineSt_"}, "B");
    type("_MATH_", 1, {"_mathVars_"}, "A");
    type("_EDIT_", 1, {"_editVars_"}, "A");
    type("_COMLINE_", 1, {"_commLine_"}, "A");
    // Number 2 makes a block that includes both markers and may run over several lines, so it
    // names a start and an end literal. The types with number 1 match within a line and need one.
    type("_COMBLOCK_", 2, {"_commStart_", "_commEnd_"}, "A");
    type("_COMPY_", 1, {"_commPy_"}, "A");

    HighlightStyle base;
    base.family = applicationFamily();
    // The base style inherits nothing: all its flags are off.
    base.inherit = {{0, 0, 0, 0, 0}};
    def.baseStyle = base;
    def.invalidate();
}

// Returns an empty definition when the file cannot be read or is rejected as a whole; having no
// bindings, it colours nothing. Errors in single lines cost at most that line. The sections are
// read in a fixed order, whatever their order in the file, so that names are known before they are
// checked.
SyntaxDef SyntaxINIT(const std::string& path, const std::string& inlineSt, const std::string& inlineEnd)
{
    orv::TraceWriter trace = openTrace("SyntaxINIT.txt");
    trace << "file " << path << "\n";
    SyntaxDef def;
    orv::LineReader in;
    if (!in.open(path)) {
        trace << "FILE NOT EXISTITS\n";
        return def;
    }
    std::map<std::string, std::vector<std::string>> blocks = RawParse(in);
    // A folder opens here but cannot be read, nor can a file that fails on
    // the way: neither is read as a style file.
    if (in.failed()) {
        trace << "FILE NOT EXISTITS\n";
        return def;
    }
    in.close();
    if (blocks.size() < 2) {
        trace << "fewer than two blocks\n";
        LogMessage("HE100", "", "");
        return def;
    }
    static const std::string known = "@LITERAL @STATIC @STYLE @DINAMIC @BLOCKTYPE";
    // One unknown header rejects the whole file, and the check comes before any section is read,
    // so def is still empty when returned.
    for (const auto& b : blocks) {
        if (known.find(b.first) == std::string::npos) {
            trace << "unknown block " << b.first << "\n";
            LogMessage("HE101", b.first, "");
            return def;
        }
    }
    auto block = [&blocks](const char* name) -> const std::vector<std::string>* {
        auto it = blocks.find(name);
        return it == blocks.end() ? nullptr : &it->second;
    };

    if (const auto* lines = block("@LITERAL")) {
        for (const std::string& line : *lines) {
            std::vector<std::string> w = splitWords(line);
            if (w.empty())
                continue;
            LiteralRule rule;
            std::size_t k = 1;
            // A number as second word is the capture group, and the patterns follow it: "name 2
            // pat" gives group 2. A pattern made of digits alone can therefore come first only if
            // a group stands before it.
            if (w.size() > 1 && wholeNumber(w[1])) {
                if (!leadingInt(w[1], rule.group)) {
                    reportBadLine("@LITERAL", line, trace);
                    continue;
                }
                k = 2;
            }
            for (; k < w.size(); ++k) {
                QRegularExpression re = compilePattern(w[k]);
                // A bad pattern is reported but kept in the list; appendMatches skips it, and the
                // literal's other patterns go on working.
                if (!re.isValid()) {
                    trace << "bad pattern " << w[k] << "\n";
                    LogMessage("HE007", w[k], "");
                }
                rule.patterns.push_back(std::move(re));
            }
            if (def.literals.count(w[0]))
                LogMessage("HE005", w[0], "");
            // When a name is defined twice, the later line wins; the repeat is merely reported.
            def.literals[w[0]] = std::move(rule);
        }
    }

    if (const auto* lines = block("@BLOCKTYPE")) {
        for (const std::string& line : *lines) {
            std::vector<std::string> w = splitWords(line);
            if (w.empty())
                continue;
            Blocktype bt;
            if (w.size() > 1) {
                const std::string& kind = w[1];
                bool ok;
                if (wholeNumber(kind)) {
                    ok = leadingInt(kind, bt.number);
                } else {
                    // Splits a number with a region code at the last digit: "2B" gives 2 and "B",
                    // "1Dnotes" gives 1 and "Dnotes". A word without digits cannot be read, and
                    // the line is skipped.
                    std::size_t d = kind.find_last_of("0123456789");
                    ok = d != std::string::npos && leadingInt(kind.substr(0, d + 1), bt.number);
                    if (ok)
                        bt.region = kind.substr(d + 1);
                }
                if (!ok) {
                    reportBadLine("@BLOCKTYPE", line, trace);
                    continue;
                }
            }
            for (std::size_t k = 2; k < w.size(); ++k) {
                if (!def.literals.count(w[k]))
                    LogMessage("HE003", w[k], "");
                // An unknown name is reported and stored all the same; resolve looks it up again
                // later and leaves the rule null if it is still missing.
                bt.literals.push_back(w[k]);
            }
            if (def.blockTypes.count(w[0]))
                LogMessage("HE004", w[0], "");
            def.blockTypes[w[0]] = std::move(bt);
        }
    }

    if (const auto* lines = block("@STYLE")) {
        for (const std::string& line : *lines) {
            std::vector<std::string> w = splitWords(line);
            if (w.empty())
                continue;
            HighlightStyle st;
            // A missing word or "*" gives null, and the property keeps its initial flag. "kw * B *
            // red" sets bold and the foreground and leaves the family, italic and the background
            // alone.
            auto field = [&w](std::size_t k) -> const std::string* {
                return k < w.size() && w[k] != "*" ? &w[k] : nullptr;
            };
            if (const std::string* f = field(1)) {
                st.family = QString::fromStdString(*f);
                st.inherit[0] = 0;
            }
            if (const std::string* f = field(2)) {
                // Any word other than "B" sets the weight to normal, and that counts as given, so
                // bold is then not taken from the style stack.
                st.bold = *f == "B";
                st.inherit[1] = 0;
            }
            if (const std::string* f = field(3)) {
                st.italic = *f == "C";
                st.inherit[2] = 0;
            }
            if (const std::string* f = field(4)) {
                st.foreground = colourFromWord(*f, true);
                st.inherit[3] = 0;
            }
            if (const std::string* f = field(5)) {
                st.background = colourFromWord(*f, false);
                st.inherit[4] = 0;
            }
            if (def.styles.count(w[0]))
                LogMessage("HE006", w[0], "");
            def.styles[w[0]] = std::move(st);
        }
    }

    // Must come before the bindings are read, or the check there would report the built-in block
    // types as unknown.
    DefaultBlocktypes(def, inlineSt, inlineEnd);

    auto readBindings = [&](const char* name, std::vector<StyleBinding>& list) {
        const auto* lines = block(name);
        if (!lines)
            return;
        for (const std::string& line : *lines) {
            std::vector<std::string> w = splitWords(line);
            if (w.empty())
                continue;
            StyleBinding b;
            // The order must start with a number; such a line cannot be placed.
            if (!leadingInt(w[0], b.order)) {
                reportBadLine(name, line, trace);
                continue;
            }
            if (w.size() > 1)
                b.style = w[1];
            if (w.size() > 2)
                b.blockType = w[2];
            // Both checks only report. The binding is kept, and resolve gives it the default style
            // or leaves it without a block type.
            if (!def.styles.count(b.style))
                LogMessage("HE001", b.style, "");
            if (!def.blockTypes.count(b.blockType))
                LogMessage("HE002", b.blockType, "");
            // A binding's place in the ordered list is the index that Match, Format and the
            // open-block numbers use, so the order decides which rule is tried first.
            insertOrdered(list, b);
        }
    };
    readBindings("@STATIC", def.staticBindings);
    readBindings("@DINAMIC", def.dynamicBindings);
    // The lists were filled after the invalidate in DefaultBlocktypes, so the resolved data must
    // be dropped once more.
    def.invalidate();
    trace << "literals " << static_cast<unsigned long>(def.literals.size()) << " block types "
          << static_cast<unsigned long>(def.blockTypes.size()) << " styles "
          << static_cast<unsigned long>(def.styles.size()) << " static "
          << static_cast<unsigned long>(def.staticBindings.size()) << " dynamic "
          << static_cast<unsigned long>(def.dynamicBindings.size()) << "\n";
    return def;
}
