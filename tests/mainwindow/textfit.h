// What of a window's texts is cut: header sections, cells and list items
// narrower than their text in the font they are drawn with.
#pragma once

#include <QAbstractItemView>
#include <QApplication>
#include <QFontMetrics>
#include <QHelpEvent>
#include <QHeaderView>
#include <QListView>
#include <QString>
#include <QStringList>
#include <QStyle>
#include <QTableView>
#include <QToolTip>

#include <functional>

namespace textfit {

// The room an item view leaves around a cell's text on each side.
inline int cellMargin(const QWidget* view)
{
    return view->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, view) + 1;
}

// The given sections whose width is less than their text, as "text: width < need".
inline QStringList cutHeaders(const QHeaderView* header, const QList<int>& sections)
{
    QStringList out;
    const QFontMetrics fm(header->font());
    const int margin = header->style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, header);
    for (int s : sections) {
        const QString text = header->model()->headerData(s, header->orientation()).toString();
        const int need = fm.horizontalAdvance(text) + 2 * margin;
        if (header->sectionSize(s) < need)
            out << QStringLiteral("%1: %2 < %3").arg(text).arg(header->sectionSize(s)).arg(need);
    }
    return out;
}

// The cells of a column whose width is less than their text; a cell that
// whole(row) accepts (say, its tool tip holds the text) is not counted.
inline QStringList cutCells(const QAbstractItemView* view, int column, int columnWidth,
                            const std::function<bool(int)>& whole = {})
{
    QStringList out;
    const QFontMetrics fm(view->font());
    const int margin = cellMargin(view);
    const QAbstractItemModel* model = view->model();
    for (int r = 0; r < model->rowCount(); ++r) {
        const QString text = model->index(r, column).data().toString();
        const int need = fm.horizontalAdvance(text) + 2 * margin;
        if (!text.isEmpty() && columnWidth < need && !(whole && whole(r)))
            out << QStringLiteral("%1: %2 < %3").arg(text).arg(columnWidth).arg(need);
    }
    return out;
}

// The given columns of a table cut in their header or in a cell.
inline QStringList cutTable(const QTableView* table, const QList<int>& columns)
{
    QStringList out = cutHeaders(table->horizontalHeader(), columns);
    for (int c : columns)
        out << cutCells(table, c, table->columnWidth(c));
    return out;
}

// The items of a list whose text is wider than the list shows.
inline QStringList cutItems(const QListView* list)
{
    QStringList out;
    const QFontMetrics fm(list->font());
    const int room = list->viewport()->width() - 2 * cellMargin(list);
    const QAbstractItemModel* model = list->model();
    for (int r = 0; r < model->rowCount(); ++r) {
        const QString text = model->index(r, 0).data().toString();
        if (fm.horizontalAdvance(text) > room)
            out << QStringLiteral("%1: %2 < %3").arg(text).arg(room).arg(fm.horizontalAdvance(text));
    }
    return out;
}

// The tool tip the view shows when the pointer rests on the cell; empty for none.
inline QString tipAt(QAbstractItemView* view, const QModelIndex& index)
{
    // Qt hides a tip only after a delay: the last one goes at once.
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->inherits("QTipLabel"))
            w->hide();
    const QPoint at = view->visualRect(index).center();
    QHelpEvent event(QEvent::ToolTip, at, view->viewport()->mapToGlobal(at));
    QApplication::sendEvent(view->viewport(), &event);
    return QToolTip::isVisible() ? QToolTip::text() : QString();
}

} // namespace textfit

// Fails the test with every cut text when the list is not empty.
#define TEXTFIT_WHOLE(cuts)                                                                                  \
    do {                                                                                                     \
        const QStringList cut_ = (cuts);                                                                     \
        QVERIFY2(cut_.isEmpty(), qPrintable(cut_.join(QStringLiteral("; "))));                               \
    } while (0)
