#pragma once

#include <QString>

// The search of an entry grid's state (products, persons): the query and the mark that the rows
// it keeps are to be found again. A new query closes the cell being typed in; a stale mark tells
// the grid through the state's rowsChanged. The state gives _editing and rowsChanged.
template <class State>
class GridRowSearch
{
public:
    QString search() const { return _search; }
    void setSearch(const QString &search)
    {
        _search = search;
        static_cast<State *>(this)->_editing.clear();
        markVisibleStale();
    }
    void markVisibleStale()
    {
        _visibleStale = true;
        emit static_cast<State *>(this)->rowsChanged();
    }

protected:
    bool _visibleStale = true;
    QString _search;
};
