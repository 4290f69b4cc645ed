#pragma once

#include "person/Person.h"
#include "person/PersonView.h"

#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>

class QVBoxLayout;

// The screen of one person: contacts, the transaction summary with its counts, last documents,
// cheques, profit and balance, the additional information and the groups. The sums shown are
// the cached ones; a worker brings them up to date while the screen is open.
class ActivityViewPerson : public QWidget
{
    Q_OBJECT
public:
    explicit ActivityViewPerson(qint64 personId, QWidget *parent = nullptr);

    // Recomputes sums, profit and counts, then rebuilds once; `done` runs at the end.
    void refresh(std::function<void()> done = {});
    // Closes the view (the action sheet's after-delete).
    void removeItem();
    // Rebuilds from the stored row, without recomputing anything.
    void build();

    // The action sheet of a person (the view's more button and the persons tab).
    static void openBottomSheet(QWidget *context, std::function<void()> refresh, const Person_i &person,
                                std::function<void()> afterDelete);
    // Asks the account's server for the person's statement link and shows it.
    static void getTransactionLink(qint64 personId);
    // The header's message chooser.
    static void sendMessagePopup(QWidget *context, qint64 personId);

    qint64 personId() const { return m_id; }
    bool isDenied() const { return m_denied; }
    const PersonView::Counts &counts() const { return m_counts; }
    std::optional<double> profit() const { return m_profit; }
    int builds() const { return m_builds; }

private:
    void updatePerson(std::function<void()> done);
    void getBenefit(std::function<void()> done);
    void loadCounts();
    void rebuildLater();
    QWidget *header(const Person_i &p);
    QWidget *summary(const Person_i &p);
    QWidget *details(const Person_i &p);

    qint64 m_id;
    PersonView::Counts m_counts;
    std::optional<double> m_profit;
    bool m_denied = false;
    int m_builds = 0;
    QVBoxLayout *m_col = nullptr;
    QPointer<QWidget> m_frame;
};
