// Cells of the property viewer's table, computed when the view asks.
#include "windows/propertytablemodel.h"

#include "core/valuecheck.h"
#include "platform/numbers.h"
#include "runs/sessionresult.h"

#include <cmath>

namespace {

// A reference equal to this text counts as missing: column 4 drops it, and a value compared with
// it gets no tool tip.
const std::string kNoRef = "No ref";
// After the first run's reference when the runs' references differ.
const char* const kDiffers = " \xE2\x80\xA6";

// The leading decimal number of text, as the C conversion reads it in the
// "C" locale, a subnormal included; false when the text does not start with
// one or it overflows.
bool leadingNumber(const std::string& text, double& out) { return orv::leadingDouble(text, out); }

} // namespace

PropertyTableModel::PropertyTableModel(QObject* parent) : QAbstractTableModel(parent) {}

// Keeps the pointers it is given and copies none of the data, so the groups, record and edit
// values must outlive their use here. It leaves the table without rows; layout() has to follow to
// build them.
void PropertyTableModel::setSource(const Groups* groups, const SessionResult* record,
                                   const std::vector<std::vector<std::string>>* editVals, int valueCount)
{
    beginResetModel();
    groups_ = groups;
    record_ = record;
    editVals_ = editVals;
    valueCount_ = valueCount;
    rows_.clear();
    infoMaps_.clear();
    textMaps_.clear();
    if (groups_ && record_) {
        for (std::size_t g = 0; g < groups_->size(); ++g) {
            // One entry is pushed per group even where the record has fewer, so both lists can be
            // indexed by group number. A null marks a group the record knows nothing about.
            infoMaps_.push_back(g < record_->propInfo.size() ? &record_->propInfo[g] : nullptr);
            textMaps_.push_back(g < record_->groupValues.size() ? &record_->groupValues[g] : nullptr);
        }
    }
    endResetModel();
}

// Rebuilds the row list from the sources setSource() stored; the flags choose which sections
// appear. Property rows point at the names and value lists inside the groups, so a change to the
// groups' contents calls for a new layout before the rows are read again.
void PropertyTableModel::layout(bool properties, bool variables, bool time, bool size)
{
    beginResetModel();
    rows_.clear();
    if (properties && groups_) {
        // One header per group plus its entries: two groups of 3 and 4 properties reserve 9 rows.
        std::size_t total = groups_->size();
        for (const auto& group : *groups_)
            total += group.size();
        rows_.reserve(total);
        for (std::size_t g = 0; g < groups_->size(); ++g) {
            rows_.push_back({Kind::GroupHeader, static_cast<int>(g), 0});
            // Positions restart at 1 in each group.
            int position = 0;
            for (const auto& entry : (*groups_)[g])
                rows_.push_back({Kind::Property, static_cast<int>(g), ++position, &entry.first, &entry.second});
        }
    }
    const int edits = editVals_ ? static_cast<int>(editVals_->size()) : 0;
    if (variables) {
        rows_.push_back({Kind::VariablesHeader, 0, 0});
        // The last two edit rows are held back for the time and size flags. With 5 edit rows, this
        // loop shows 0 to 2, time shows 3 and size shows 4. With fewer than three, only the header
        // appears.
        for (int i = 0; i + 2 < edits; ++i)
            rows_.push_back({Kind::EditRow, i, 0});
    }
    if (time && edits >= 2)
        rows_.push_back({Kind::EditRow, edits - 2, 0});
    if (size && edits >= 1)
        rows_.push_back({Kind::EditRow, edits - 1, 0});
    endResetModel();
}

int PropertyTableModel::rowCount(const QModelIndex& parent) const
{
    // The table is flat: a valid parent is a cell, and cells have no children.
    return parent.isValid() ? 0 : static_cast<int>(rows_.size());
}

int PropertyTableModel::columnCount(const QModelIndex& parent) const
{
    // Six fixed columns come before the value columns, so value j stands in column j + 6.
    return parent.isValid() ? 0 : valueCount_ + 6;
}

int PropertyTableModel::groupCount() const
{
    return groups_ ? static_cast<int>(groups_->size()) : 0;
}

const std::vector<std::string>* PropertyTableModel::info(const Row& r) const
{
    const auto* map = infoMaps_[static_cast<std::size_t>(r.group)];
    if (!map)
        return nullptr;
    auto it = map->find(*r.name);
    return it == map->end() ? nullptr : &it->second;
}

std::string PropertyTableModel::runReference(const Row& r, std::size_t j) const
{
    if (record_)
        return record_->RunReference(*r.name, r.group, static_cast<int>(j));
    const auto* description = info(r);
    return description && description->size() > 3 ? (*description)[3] : kNoRef;
}

// Gives the first reference found among the runs that have a value, and sets different when a
// later one is not the same text. A missing reference takes part too: "No ref" beside "2.5" counts
// as differing. When no run has a value, run 0's reference is given.
std::string PropertyTableModel::sharedReference(const Row& r, bool& different) const
{
    different = false;
    std::string shared;
    bool first = true;
    // Runs without a value (a batch iteration without the property) have no say.
    for (std::size_t j = 0; j < r.values->size(); ++j) {
        if ((*r.values)[j].empty())
            continue;
        const std::string ref = runReference(r, j);
        if (first)
            shared = ref;
        else if (ref != shared)
            different = true;
        first = false;
    }
    return first ? runReference(r, 0) : shared;
}

QString PropertyTableModel::valueTip(const Row& r, std::size_t j) const
{
    if (j >= r.values->size() || (*r.values)[j].empty())
        return {};
    const std::string ref = runReference(r, j);
    return ref == kNoRef ? QString() : referenceTip(ref, (*r.values)[j]);
}

// The one source of cell text for data(), text() and hasCell(). False means there is no cell,
// which is not the same as true with an empty text: a property without a known type still has a
// cell in column 3.
bool PropertyTableModel::cell(int row, int column, std::string& out) const
{
    if (row < 0 || row >= static_cast<int>(rows_.size()) || column < 0 || column >= valueCount_ + 6)
        return false;
    const Row& r = rows_[static_cast<std::size_t>(row)];
    switch (r.kind) {
    case Kind::GroupHeader:
        if (column != 2)
            return false;
        out = record_ ? record_->GetGroupName(r.group) : std::string();
        return true;
    case Kind::VariablesHeader:
        if (column != 2)
            return false;
        out = "Variables";
        return true;
    case Kind::EditRow: {
        // For an edit row, group holds the index into the edit values. Its cells are indexed by
        // table column directly, the six fixed columns included.
        const auto& cells = (*editVals_)[static_cast<std::size_t>(r.group)];
        if (column >= static_cast<int>(cells.size()))
            return false;
        out = cells[static_cast<std::size_t>(column)];
        return true;
    }
    case Kind::Property:
        break;
    }
    const std::vector<std::string>* description = nullptr;
    switch (column) {
    case 0: out = std::to_string(r.group + 1); return true;
    case 1: out = std::to_string(r.position); return true;
    case 2: out = *r.name; return true;
    case 3:
        description = info(r);
        out = description && !description->empty() ? (*description)[0] : std::string();
        return true;
    case 4: {
        bool different = false;
        out = sharedReference(r, different);
        // Cleared before the mark is added, so when the first run lacks a reference and a later
        // one has it, the cell shows the mark alone.
        if (out == kNoRef)
            out.clear();
        if (different)
            out += kDiffers;
        return true;
    }
    case 5: {
        const auto* texts = textMaps_[static_cast<std::size_t>(r.group)];
        if (!texts)
            return false;
        auto it = texts->find(*r.name);
        if (it == texts->end())
            return false;
        out = it->second;
        return true;
    }
    default: {
        const std::size_t j = static_cast<std::size_t>(column - 6);
        // A property may hold fewer values than the table has value columns; the rest of its row
        // has no cells.
        if (j >= r.values->size())
            return false;
        out = (*r.values)[j];
        return true;
    }
    }
}

bool PropertyTableModel::hasCell(int row, int column) const
{
    std::string unused;
    return cell(row, column, unused);
}

QString PropertyTableModel::text(int row, int column) const
{
    std::string out;
    return cell(row, column, out) ? QString::fromStdString(out) : QString();
}

// Gives reference minus value, then the deviation as a percentage of the reference. For reference
// 2 and value 1.5 the difference is 0.5 and the percentage 25. Empty when either text does not
// start with a number.
QString PropertyTableModel::referenceTip(const std::string& reference, const std::string& value)
{
    double r = 0, v = 0;
    if (!leadingNumber(reference, r) || !leadingNumber(value, v))
        return {};
    // Written with the error's three decimals: 0.5 shows as 0.500.
    std::string tip = StrRound(r - v, 0.001, 0, "real") + " ";
    const double p = std::fabs((v - r) / r * 100);
    // Deviations of 100% or more are left out. A zero reference makes p infinite or NaN, which
    // fails this test too, so only the difference remains.
    if (p < 100)
        tip += StrRound(p, 0.001, 0, "real") + "%";
    return QString::fromStdString(tip);
}

QVariant PropertyTableModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid())
        return {};
    if (role == Qt::DisplayRole) {
        std::string out;
        if (!cell(index.row(), index.column(), out))
            return {};
        return QString::fromStdString(out);
    }
    if (role == Qt::ToolTipRole && index.row() < static_cast<int>(rows_.size())) {
        const Row& r = rows_[static_cast<std::size_t>(index.row())];
        if (r.kind != Kind::Property)
            return {};
        QString tip;
        if (index.column() >= 6) {
            tip = valueTip(r, static_cast<std::size_t>(index.column() - 6));
        } else if (index.column() == 4) {
            // Differing references: each run's, numbered like its value column.
            bool different = false;
            // Called for its flag alone: when the references agree, the loop does not run and the
            // cell gets no tip.
            sharedReference(r, different);
            for (std::size_t j = 0; different && j < r.values->size(); ++j) {
                if ((*r.values)[j].empty())
                    continue;
                const std::string ref = runReference(r, j);
                // Numbered by run, not by line: if the second of three runs has no value, the
                // lines start with 1 and 3.
                tip += (tip.isEmpty() ? QString() : QStringLiteral("\n")) + QString::number(j + 1) +
                       QStringLiteral(": ") + QString::fromStdString(ref == kNoRef ? std::string() : ref);
            }
        }
        return tip.isEmpty() ? QVariant() : QVariant(tip);
    }
    return {};
}

QString PropertyTableModel::referenceInfo(int row, int column) const
{
    // Columns below 6 must be turned away before the subtraction, which would otherwise wrap to a
    // huge unsigned index. Columns past the last value are caught by valueTip().
    if (row < 0 || row >= static_cast<int>(rows_.size()) || column < 6)
        return {};
    const Row& r = rows_[static_cast<std::size_t>(row)];
    if (r.kind != Kind::Property)
        return {};
    const std::size_t j = static_cast<std::size_t>(column - 6);
    const QString tip = valueTip(r, j);
    if (tip.isEmpty())
        return {};
    return QStringLiteral("Reference ") + QString::fromStdString(runReference(r, j)) + QStringLiteral(": ") + tip;
}

QVariant PropertyTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole)
        return {};
    if (orientation == Qt::Vertical)
        return section + 1;
    static const char* const names[] = {"Group", "Num", "Name", "Type", "Reference"};
    if (section < 5)
        return QString::fromLatin1(names[section]);
    // Value columns are numbered from 1, matching the numbers in the reference tool tip: column 6
    // is headed 1. Column 5, just before them, is headed 0.
    return QString::number(section - 5);
}

Qt::ItemFlags PropertyTableModel::flags(const QModelIndex& index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    // Without the editable flag, views offer no editor for the cells.
    return Qt::ItemIsSelectable | Qt::ItemIsEnabled;
}
