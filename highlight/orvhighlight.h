// OrvHighlight: the editor's QSyntaxHighlighter over the style-file engine.
#pragma once

#include "highlight/syntaxdef.h"
#include "platform/trace.h"

#include <QSyntaxHighlighter>
#include <QTextBlock>
#include <QTextBlockUserData>
#include <QTextDocument>

#include <map>
#include <set>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

// Process-wide switches of the two colouring passes (the main window's).
extern bool staticHighlightOn;
extern bool dynamicHighlightOn;

using LineParts = std::vector<std::pair<int, int>>;

// One recorded dynamic block: what its lines looked like when the pass met them.
struct DynamicData : public QTextBlockUserData {
    bool open = false;
    int binding = 0;
    int def = 0;
    int startLine = 0;
    std::vector<StyleStack> stacks;
    std::vector<QString> texts;
    std::vector<LineParts> parts;
};

class OrvHighlight : public QSyntaxHighlighter {
public:
    OrvHighlight(QTextDocument* document, std::vector<std::string> styleFiles, std::string inlineSt,
                 std::string inlineEnd, std::string directive);
    ~OrvHighlight() override;

    // Registers a literal of group 0 in every loaded style file; no re-colouring.
    void SetLiteral(const std::string& name, const std::vector<QRegularExpression>& patterns);
    // The cursor moved to block: re-colours the dynamic rules around it.
    void rehigh(const QTextBlock& block, int line, int column);
    // Colours the marked dynamic block's recorded lines again, then forgets the records.
    void DynHigh();
    void PushStyle(HighlightStyle style);

    std::string directiveChar = "@";
    std::vector<SyntaxDef> syntaxDefs;
    LineParts lineParts;
    StyleStack styleStack;
    int styleStackDepth = 3;
    QString cursorLineText;
    // Dynamic block keys are stable per block (see keyFor); -1 marks none.
    qint64 markedDynBlock = -1;
    int dynStateCarried = -1;
    int dynState = -1;
    int staticBlockDef = 0;
    int dynBlockDef = 0;
    QString regionStatus = QStringLiteral("B");
    QString nextRegionStatus = QStringLiteral("B");
    QString savedRegionStatus = QStringLiteral("B");
    qint64 dynBlockKey = 0;
    int lineCounter = 1;
    std::map<qint64, DynamicData> dynBlocks;
    bool rehighlighting = false;

protected:
    void highlightBlock(const QString& text) override;

private:
    // What one line hands to the next. Qt's block state holds an id of it, so
    // an edit re-colours lines only while what they hand on changes.
    struct Carried {
        QString region = QStringLiteral("B");
        QString saved = QStringLiteral("B");
        int staticState = -1;
        int staticDef = 0;
        int dynState = -1;
        int dynDef = 0;
        qint64 dynKey = -2;
        bool operator==(const Carried& o) const
        {
            return staticState == o.staticState && staticDef == o.staticDef && dynState == o.dynState
                && dynDef == o.dynDef && dynKey == o.dynKey && region == o.region && saved == o.saved;
        }
    };
    struct CarriedHash {
        std::size_t operator()(const Carried& c) const;
    };
    // Per line: a serial that names the dynamic blocks opened on it.
    struct LineData : public QTextBlockUserData {
        int serial = 0;
        uint textHash = 0;   // of the text last coloured, to find cursor lines fast
        std::vector<qint64> opened;
    };

    int intern(const Carried& c);
    const Carried& carriedOf(int state) const;
    LineData* lineData();
    qint64 newKey();
    void markKey(qint64 key);
    void recordLine(const QString& text, int binding, int def, int lineNo, bool create);

    void staticPass(int d, const QString& text);
    void dynamicPass(int d, const QString& text);
    bool staticRegionApplies(const QString& region) const;
    bool dynamicRegionApplies(const QString& region) const;
    void colour(int start, int count, const QTextCharFormat& format);
    void colourOverParts(int from, int to, int lineLength, const QTextCharFormat& out,
                         const QTextCharFormat* in, const HighlightStyle* inStyle,
                         const HighlightStyle* pushAfterEach);
    void layPartBounds(int lineLength);
    void closeTraces();

    std::vector<Carried> states_;
    std::unordered_map<Carried, int, CarriedHash> stateIds_;
    int blockState_ = -1;
    int lineNo_ = 0;
    int ordinal_ = 0;
    int nextSerial_ = 1;
    bool isCursorLine_ = false;
    bool passActive_ = false;
    bool dynStale_ = true;
    bool staticOnSeen_ = true;   // the static switch as the last coloured line saw it
    int seqNext_ = -1;
    std::set<qint64> touchedKeys_;
    std::vector<int> partBounds_;   // of lineParts, for the dynamic pass of one line
    orv::TraceWriter trace_;
    QString traceRegion_;
    std::string traceRegionText_;
    bool traceCloseQueued_ = false;
};
