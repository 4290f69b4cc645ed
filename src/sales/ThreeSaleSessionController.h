#pragma once

#include <QObject>

#include <array>

// The index of the sale the three-sales screen shows, as a value its editors follow.
class SaleSessionIndex : public QObject
{
    Q_OBJECT
public:
    explicit SaleSessionIndex(int value = 0, QObject *parent = nullptr) : QObject(parent), m_value(value) { }
    int value() const { return m_value; }
    void setValue(int value)
    {
        if (value == m_value)
            return;
        m_value = value;
        emit changed(value);
    }

signals:
    void changed(int value);

private:
    int m_value = 0;
};

// Which of the three sale slots hold an open sale, and which one is shown.
class ThreeSaleSessionController
{
public:
    static constexpr int slotCount = 3;

    ThreeSaleSessionController();

    // Opens the slot (when it was empty) and shows it.
    void select(int index);
    // The slot's sale ended: true when no open sale is left. Otherwise the lowest open slot is
    // shown. An index outside the slots does nothing.
    bool finish(int index);
    int activeCount() const;
    int activeSaleIndex() const { return m_active ? m_active->value() : 0; }
    bool isOpen(int index) const { return index >= 0 && index < slotCount && m_open[size_t(index)]; }
    // The listenable value itself, handed to the editors; null after dispose.
    SaleSessionIndex *activeIndex() const { return m_active; }
    void dispose();

private:
    std::array<bool, slotCount> m_open{true, false, false};
    SaleSessionIndex *m_active;
};
