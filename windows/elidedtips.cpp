// Tool tips for cut cells.
#include "windows/elidedtips.h"

#include <QAbstractItemView>
#include <QFontMetrics>
#include <QHelpEvent>
#include <QStyle>
#include <QToolTip>

ElidedTips::ElidedTips(QAbstractItemView* view, QList<int> columns, int fromColumn)
    : QObject(view), view_(view), columns_(std::move(columns)), fromColumn_(fromColumn)
{
    view->viewport()->installEventFilter(this);
}

bool ElidedTips::eventFilter(QObject*, QEvent* event)
{
    if (event->type() != QEvent::ToolTip)
        return false;
    auto* help = static_cast<QHelpEvent*>(event);
    const QModelIndex index = view_->indexAt(help->pos());
    if (!index.isValid() ||
        !(columns_.contains(index.column()) || (fromColumn_ >= 0 && index.column() >= fromColumn_)))
        return false;
    const QString text = index.data(Qt::DisplayRole).toString();
    const QRect cell = view_->visualRect(index);
    // The room the view's delegate leaves the text inside the cell.
    const int margin = view_->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, view_) + 1;
    if (text.isEmpty() || QFontMetrics(view_->font()).horizontalAdvance(text) <= cell.width() - 2 * margin)
        return false;
    // The cell's own tip, if it has one, follows the whole text.
    QString tip = text;
    const QString own = index.data(Qt::ToolTipRole).toString();
    if (!own.isEmpty())
        tip += QStringLiteral("\n") + own;
    QToolTip::showText(help->globalPos(), tip, view_->viewport(), cell);
    return true;
}
