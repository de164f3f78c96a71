// The property viewer's table: cells computed from the session record on
// request, so a table of 100,000 properties costs one small record per row.
#pragma once

#include <QAbstractTableModel>

#include <map>
#include <string>
#include <vector>

class SessionResult;

class PropertyTableModel : public QAbstractTableModel {
    Q_OBJECT

public:
    using Groups = std::vector<std::map<std::string, std::vector<std::string>>>;

    explicit PropertyTableModel(QObject* parent = nullptr);

    // The data the rows point into; both must stay unchanged until the next
    // setData call. editVals: variable rows, then the time row, then the size row.
    void setSource(const Groups* groups, const SessionResult* record,
                   const std::vector<std::vector<std::string>>* editVals, int valueCount);
    // Lays the rows out by the four show flags; the one layout rule.
    void layout(bool properties, bool variables, bool time, bool size);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    // Display: the cell text; an invalid QVariant where there is no cell.
    // ToolTip: the deviation from the reference, on value cells of properties.
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

    bool hasCell(int row, int column) const;
    QString text(int row, int column) const;
    int groupCount() const;

    // Tool tip of value text v against reference text r; empty when either is no number.
    static QString referenceTip(const std::string& reference, const std::string& value);
    // On a value cell of a property with a reference: the reference of that
    // value's own run and the tool tip's difference; empty elsewhere.
    QString referenceInfo(int row, int column) const;

private:
    enum class Kind { GroupHeader, Property, VariablesHeader, EditRow };
    struct Row {
        Kind kind;
        int group;       // group index; for EditRow the row of editVals
        int position;    // position in the group from 1
        const std::string* name = nullptr;
        const std::vector<std::string>* values = nullptr;
    };
    // Cell text, or false where there is no cell.
    bool cell(int row, int column, std::string& out) const;
    const std::vector<std::string>* info(const Row& r) const;
    // The reference run j's value was read against ("No ref" when none).
    std::string runReference(const Row& r, std::size_t j) const;
    // The reference the Reference column shows: the one every run with a
    // value shares, else the first run's (different is set).
    std::string sharedReference(const Row& r, bool& different) const;
    // The tool tip of value j: its difference from its run's reference.
    QString valueTip(const Row& r, std::size_t j) const;

    const Groups* groups_ = nullptr;
    const SessionResult* record_ = nullptr;
    const std::vector<std::vector<std::string>>* editVals_ = nullptr;
    int valueCount_ = 0;
    std::vector<Row> rows_;
    // Per group: the description and text maps, looked up once per rebuild.
    std::vector<const std::map<std::string, std::vector<std::string>>*> infoMaps_;
    std::vector<const std::map<std::string, std::string>*> textMaps_;
};
