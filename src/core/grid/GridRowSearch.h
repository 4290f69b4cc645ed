#pragma once

#include "core/grid/GridStateTools.h"

#include <QList>
#include <QString>

// The search of an entry grid's state (products, persons): the query, the rows it keeps (found
// again only once marked stale) and the mark. A new query closes the cell being typed in; a
// stale mark tells the grid through the state's rowsChanged. The state gives _rows, matches
// (a row against the normalised query), _editing and rowsChanged.
template <class State, class Row>
class GridRowSearch
{
public:
    QString search() const { return _search; }
    const QList<Row *> &_visible()
    {
        State *state = static_cast<State *>(this);
        return GridStateTools::visible(state->_rows, _search, _visibleCache, _visibleStale,
                                       [state](const Row &r, const QString &q) { return state->matches(r, q); });
    }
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
    QList<Row *> _visibleCache;
    bool _visibleStale = true;
    QString _search;
};
