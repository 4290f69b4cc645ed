#pragma once

#include <QList>

// Undo and redo over committed states of any value type that compares with ==.
template <class T>
class UndoHistory
{
public:
    explicit UndoHistory(const T &start = T{}) : m_states{start} { }
    const T &current() const { return m_states[m_index]; }
    // Pushes a new state (dropping what could be redone); an equal state is not pushed.
    void push(const T &state)
    {
        if (state == current())
            return;
        m_states.resize(m_index + 1);
        m_states.append(state);
        ++m_index;
    }
    bool canUndo() const { return m_index > 0; }
    bool canRedo() const { return m_index + 1 < m_states.size(); }
    void undo()
    {
        if (canUndo())
            --m_index;
    }
    void redo()
    {
        if (canRedo())
            ++m_index;
    }
    // Forgets every step and starts again at `start`.
    void reset(const T &start)
    {
        m_states = {start};
        m_index = 0;
    }

private:
    QList<T> m_states;
    qsizetype m_index = 0;
};
