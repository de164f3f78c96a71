// The dynamic pass: "@DINAMIC" bindings around the cursor line, and the records of the blocks it meets.
#pragma once

#include "highlight/linework.h"

#include <QTextBlockUserData>

#include <map>
#include <set>
#include <vector>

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

// Which line is being coloured. serial names the line for as long as it
// lives (edits elsewhere keep it); the keys of the dynamic blocks opened on
// it are appended to opened when given.
struct LineIdentity {
    int lineNo = 1;
    int serial = 0;
    std::vector<qint64>* opened = nullptr;
};

class DynamicPass {
public:
    // A cursor move begins: lines with the cursor line's text mark the block
    // they lie in, and the blocks met are recorded until endRecording. The
    // keys marked since the last move are handed back.
    std::set<qint64> beginRecording(const QString& cursorLineText);
    void endRecording() { recording_ = false; }

    // Carries the line's incoming state; call before run.
    void beginLine(const LineState& in, const LineIdentity& line, const QString& text);
    // Colours the line with the dynamic bindings of style file d.
    void run(SyntaxDef& def, int d, LineWork& work);
    // What the line hands on.
    void endLine(LineState& out) const;

    // Colouring a recorded line of the marked block again: the state as the
    // record has it for line k.
    void beginReplayLine(const DynamicData& rec, std::size_t k);
    // After the last recorded line: records forgotten, nothing replays.
    void endReplay();

    bool rehighlighting() const { return rehighlighting_; }
    const QString& cursorLineText() const { return cursorLineText_; }
    int openDef() const { return dynBlockDef_; }
    qint64 markedDynBlock() const { return markedDynBlock_; }
    const std::map<qint64, DynamicData>& dynBlocks() const { return dynBlocks_; }
    const DynamicData* markedRecord() const;
    void setDynBlockKey(qint64 key) { dynBlockKey_ = key; }

private:
    qint64 newKey();
    void markKey(qint64 key);
    void recordLine(const QString& text, const StyleStack& stack, const LineParts& parts, int binding, int def,
                    bool create);
    void layPartBounds(const LineParts& parts, int lineLength);
    void colourOverParts(LineWork& work, int from, int to, const QTextCharFormat& out,
                         const QTextCharFormat* in, const HighlightStyle* inStyle,
                         const HighlightStyle* pushAfterEach);

    QString cursorLineText_;
    bool isCursorLine_ = false;
    qint64 markedDynBlock_ = -1;
    int dynStateCarried_ = kNoBlock;
    int dynState_ = kNoBlock;
    int dynBlockDef_ = 0;
    qint64 dynBlockKey_ = 0;
    std::map<qint64, DynamicData> dynBlocks_;
    bool rehighlighting_ = false;
    bool recording_ = false;
    std::set<qint64> touchedKeys_;
    LineIdentity line_;
    int ordinal_ = 0;
    std::vector<int> partBounds_;   // of the static ranges, for one line
};
