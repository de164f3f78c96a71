// Region status of a line, block kinds and where a binding applies.
#include "highlight/linestate.h"

// Tracks which region of a document a line lies in and decides whether a binding applies there.
// advanceRegion moves the status on from line to line, and the applies functions test a binding's
// scope, read by fromCode, against it.
QString RegionStatus::code() const
{
    switch (kind) {
    case RegionKind::Header: return QStringLiteral("A");
    case RegionKind::Body: return QStringLiteral("B");
    case RegionKind::DataFile: break;
    }
    return QLatin1String("D") + dataFile;
}

// "A" means everywhere, not just the header, and "Dabc" means data file "abc". Empty or unknown
// codes give Nowhere, which matches no region.
BindingRegion BindingRegion::fromCode(const std::string& code)
{
    if (code == "A")
        return {RegionScope::Everywhere, QString()};
    if (code == "B")
        return {RegionScope::Body, QString()};
    if (!code.empty() && code[0] == 'D')
        return {RegionScope::DataFile, QString::fromStdString(code.substr(1))};
    return {RegionScope::Nowhere, QString()};
}

bool BindingRegion::appliesDynamic(const RegionStatus& status) const
{
    switch (scope) {
    case RegionScope::Everywhere: return true;
    case RegionScope::Body: return status.kind == RegionKind::Body;
    case RegionScope::DataFile: return status.kind == RegionKind::DataFile && status.dataFile == dataFile;
    case RegionScope::Nowhere: break;
    }
    return false;
}

// Static bindings for the body also apply in a data file without a name; dynamic ones do not.
bool BindingRegion::appliesStatic(const RegionStatus& status) const
{
    if (scope == RegionScope::Body && status.kind == RegionKind::DataFile && status.dataFile.isEmpty())
        return true;
    return appliesDynamic(status);
}

BlockKind blockKindOf(int number)
{
    switch (number) {
    case 1: return BlockKind::Expression;
    case 2: case 3: case 21: case 31: return BlockKind::BothMarkers;
    case 22: case 32: return BlockKind::StartMarker;
    case 23: case 33: return BlockKind::EndMarker;
    default: return BlockKind::NoMarkers;
    }
}

// saved holds the header or body to return to and is left alone when a data file starts. Leaving
// comes before entering, so "@@datafile_b" inside another data file first restores saved, then
// opens "b".
void advanceRegion(const QString& line, RegionStatus& status, RegionStatus& saved)
{
    if (status.kind == RegionKind::Header && line.contains(QLatin1String("@@end"))) {
        status = RegionStatus::body();
        saved = RegionStatus::body();
    }
    // "@/" starts a comment, not the next directive.
    if (status.kind == RegionKind::DataFile && line.contains(QLatin1Char('@'))
        && !line.contains(QLatin1String("@/")))
        status = saved;
    if (line.contains(QLatin1String("@@orvell"))) {
        status = RegionStatus::header();
        saved = RegionStatus::header();
    }
    if (line.contains(QLatin1String("@@datafile"))) {
        // The name is everything after the line's first underscore: "@@datafile_my_x" gives
        // "my_x", and no underscore gives an empty name.
        const int u = line.indexOf(QLatin1Char('_'));
        status = RegionStatus::dataFileNamed(u < 0 ? QString() : line.mid(u + 1));
    }
}
