// Widths of item views as they draw themselves.
#include "windows/tablefit.h"

#include <QHeaderView>
#include <QStyle>
#include <QTableView>

#include <algorithm>

int columnNeed(const QTableView* table, int column)
{
    // The view's own measure of a column's cells (public on the base class).
    const QAbstractItemView* view = table;
    return std::max(table->horizontalHeader()->sectionSizeHint(column), view->sizeHintForColumn(column));
}

int frameAndScrollBar(const QAbstractScrollArea* area)
{
    return 2 * area->frameWidth() + area->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, area);
}
