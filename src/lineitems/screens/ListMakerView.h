#pragma once

#include <QPointer>
#include <QWidget>

#include <optional>

class ListMaker;
class MyBtn;
class MyEditText;
class MyExpandLayout;
class QVBoxLayout;
class WideLineTable;
class NarrowLineTable;

// The frame of a line editor: the section "کالا یا خدمات" with its list menu, the lines (the
// wide table when the window is wider than 700 logical pixels, the narrow one otherwise) and the
// row of buttons that add lines. The ListMaker belongs to the embedding editor and outlives the
// frame.
class ListMakerView : public QWidget
{
    Q_OBJECT
public:
    explicit ListMakerView(ListMaker &maker, QWidget *parent = nullptr);
    ~ListMakerView() override;

    ListMaker &maker() const { return m_maker; }

    static constexpr int wideFrom = 701;
    static bool isWideWidth(int windowWidth) { return windowWidth >= wideFrom; }
    bool isWide() const { return m_wide; }
    // Lays the lines out wide or narrow whatever the window's width (the gallery shows both at
    // one size); none follows the window again.
    void setForcedLayout(std::optional<bool> wide);
    // The lines as they are laid out now, and the search field of that layout.
    QWidget *linesView() const { return m_lines; }
    MyEditText *searchField() const { return m_search; }
    // The wide table while the lines are laid out wide; null otherwise.
    WideLineTable *wideTable() const;
    NarrowLineTable *narrowTable() const;
    QList<MyBtn *> buttons() const;
    MyExpandLayout *section() const { return m_section; }

    // Lays the lines and the buttons out again (ListMaker::refresh).
    void rebuild();

    // The buttons and the list menu.
    void pickProducts();
    void newProduct();
    void pickService();
    void pickInvoiceCost();
    void newFreeRow();
    void pickFromTransactions();
    void openListMenu();

    // The menu's entries, as the dialog runs them.
    void copyList();
    void pasteList();
    void emptyList();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void start();
    void layOutLines();
    void layOutButtons();
    void watchWindow();
    int windowWidth() const;
    bool wideNow() const;
    void searchSubmitted(const QString &text);

    ListMaker &m_maker;
    bool m_started = false;
    bool m_wide = false;
    std::optional<bool> m_forced;
    QPointer<QWidget> m_watched;
    MyExpandLayout *m_section = nullptr;
    QWidget *m_body = nullptr;
    QVBoxLayout *m_bodyLayout = nullptr;
    QPointer<QWidget> m_lines;
    QWidget *m_gap = nullptr;
    QWidget *m_buttons = nullptr;
    MyEditText *m_search = nullptr;
};
