// Widths of item views as they draw themselves, for windows that open sized
// to their contents.
#pragma once

class QAbstractScrollArea;
class QTableView;

// What a column asks for: the wider of its header section and its cells.
int columnNeed(const QTableView* table, int column);
// What a view takes across beside its contents: its frame on both sides and
// a scroll bar.
int frameAndScrollBar(const QAbstractScrollArea* area);
