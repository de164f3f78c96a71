// What the highlighting engine carries from line to line: regions, block kinds, open blocks.
#pragma once

#include <QString>

#include <QtGlobal>

#include <string>

// Where a line lies in an Orvell file.
enum class RegionKind {
    Header,     // from "@@orvell" to "@@end"
    Body,       // the rest of the file, and before the first header
    DataFile,   // from "@@datafile" to the next directive line
};

struct RegionStatus {
    RegionKind kind = RegionKind::Body;
    QString dataFile;   // a data-file region's name; empty for a plain one

    static RegionStatus header() { return {RegionKind::Header, QString()}; }
    static RegionStatus body() { return {RegionKind::Body, QString()}; }
    static RegionStatus dataFileNamed(const QString& name) { return {RegionKind::DataFile, name}; }

    bool operator==(const RegionStatus& o) const { return kind == o.kind && dataFile == o.dataFile; }
    bool operator!=(const RegionStatus& o) const { return !(*this == o); }
    // The code the traces use: "A", "B", or "D" and the name.
    QString code() const;
};

// Where a block type's rules apply; style files write it as a code after the
// kind number ("A" or none, "B", "D" and a data-file name).
enum class RegionScope {
    Everywhere,
    Body,
    DataFile,
    Nowhere,   // a code no line ever has
};

struct BindingRegion {
    RegionScope scope = RegionScope::Everywhere;
    QString dataFile;

    static BindingRegion fromCode(const std::string& code);
    // The static pass also lets body rules colour a plain data file.
    bool appliesStatic(const RegionStatus& status) const;
    bool appliesDynamic(const RegionStatus& status) const;
};

// What a style file's block number means to the passes.
enum class BlockKind {
    Expression,    // 1: a match within one line
    BothMarkers,   // 2, 3, 21, 31: start and end markers belong to the block
    StartMarker,   // 22, 32: only the start marker belongs to it
    EndMarker,     // 23, 33: only the end marker belongs to it
    NoMarkers,     // any other number: the text between the markers
};

BlockKind blockKindOf(int number);
inline bool startMarkerInside(BlockKind k) { return k == BlockKind::BothMarkers || k == BlockKind::StartMarker; }
inline bool endMarkerInside(BlockKind k) { return k == BlockKind::BothMarkers || k == BlockKind::EndMarker; }

// No binding's block is open.
constexpr int kNoBlock = -1;
// A dynamic block key that names no block.
constexpr qint64 kNoKey = -2;

// The region status of a line, from the status the line before handed on and
// the status a data-file region returns to; both are updated.
void advanceRegion(const QString& line, RegionStatus& status, RegionStatus& saved);

// What one line hands to the next.
struct LineState {
    RegionStatus region;
    RegionStatus savedRegion;   // where a data-file region returns to
    int staticBlock = kNoBlock;   // index of the static binding whose block is open
    int staticDef = 0;            // its style file
    int dynBlock = kNoBlock;      // the same for the dynamic list
    int dynDef = 0;
    qint64 dynKey = kNoKey;       // key of the open dynamic block

    bool operator==(const LineState& o) const
    {
        return staticBlock == o.staticBlock && staticDef == o.staticDef && dynBlock == o.dynBlock
            && dynDef == o.dynDef && dynKey == o.dynKey && region == o.region && savedRegion == o.savedRegion;
    }
    bool operator!=(const LineState& o) const { return !(*this == o); }
};
