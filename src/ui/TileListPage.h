#pragma once

#include <QString>
#include <QVariantMap>
#include <QWidget>

#include <functional>

class QPushButton;
class QVBoxLayout;

// A short list page of tiles: the titled bar whose arrow closes the page, the tiles over the
// page's background, the empty page in their place, and the round add button floating in the
// lower leading corner. The page keeps its rows and builds its tiles in loadData.
class TileListPage : public QWidget
{
    Q_OBJECT
public:
    QPushButton *addButton() const { return m_add; }

    // Reads the rows again and builds the tiles.
    virtual void loadData() = 0;

protected:
    TileListPage(const QString &objectName, QWidget *parent);

    // The page's column (a refused page shows its notice there in place of the list).
    QVBoxLayout *column() const;
    // The bar with its title, the rows and the add button (its tooltip and object name).
    void build(const QString &title, const QString &addTip, const QString &addName, std::function<void()> onAdd);
    // The shown tiles taken away; with none to show, the empty page in their place (true).
    bool clearTiles(bool none);
    QVBoxLayout *tiles() const { return m_tiles; }
    QWidget *listHost() const { return m_listHost; }
    // loadData while the page lives: the follow-up of a screen the page opens.
    std::function<void()> reloader();
    // Opens a screen by name; the page reads its rows again once it closes.
    void openThenReload(const QString &screen, const QVariantMap &args);

    void resizeEvent(QResizeEvent *event) override;

private:
    QVBoxLayout *m_tiles = nullptr;
    QWidget *m_listHost = nullptr;
    QPushButton *m_add = nullptr;
};
