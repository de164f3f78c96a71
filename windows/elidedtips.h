// Tool tips for cut cells: a cell whose column is too narrow for its text
// shows the whole text when the pointer rests on it.
#pragma once

#include <QList>
#include <QObject>

class QAbstractItemView;

class ElidedTips : public QObject {
public:
    // Watches the view's viewport; columns: the columns whose cut texts get
    // the tip, and every column from fromColumn on when it is not negative.
    ElidedTips(QAbstractItemView* view, QList<int> columns, int fromColumn = -1);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QAbstractItemView* view_;
    QList<int> columns_;
    int fromColumn_;
};
