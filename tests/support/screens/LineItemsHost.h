#pragma once

#include <QWidget>

#include <memory>
#include <optional>

class ListMaker;
class ListMakerView;
class MyText;

// A stand-in for the document editors that embed the line editor: a page holding a ListMaker of
// the given mode, parties and tax, its frame, and the exact total that its rootRefresh shows, as
// an invoice editor would. For tests, the gallery, benchmarks and kestrova-lineitems.
class LineItemsHost : public QWidget
{
    Q_OBJECT
public:
    struct Options
    {
        int mode = 2;
        qint64 buyer_id = 0;
        qint64 seller_id = 0;
        bool haveTax = false;
        std::optional<bool> forceWide{}; // the gallery's narrow pictures at a wide size
    };

    explicit LineItemsHost(const Options &options, QWidget *parent = nullptr);
    ~LineItemsHost() override;

    ListMaker &maker() const { return *m_maker; }
    ListMakerView *view() const { return m_view; }
    MyText *totalText() const { return m_total; }
    int rootRefreshes() const { return m_refreshes; }

    // The modes by name, for titles and the command line.
    static QString modeTitle(int mode);

private:
    void showTotal();

    std::unique_ptr<ListMaker> m_maker;
    ListMakerView *m_view = nullptr;
    MyText *m_total = nullptr;
    int m_refreshes = 0;
};
