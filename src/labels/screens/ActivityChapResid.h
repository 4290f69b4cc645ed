#pragma once

#include "core/ScreenHooks.h"
#include "labels/ActivityChapResidState.h"

#include <QPointer>
#include <QStringList>
#include <QWidget>

#include <optional>

class InvoicePreview;
class MyAppBar;
class MyPopupDialog;
class QPagedPaintDevice;
class QVBoxLayout;

// The print screen of one payment or receipt, or of one cheque: the voucher's preview, the
// paper, margin and orientation (each stored as it changes), print, save as PDF and share as
// PDF or pictures. A payment between two persons first asks whose balance it shows. Opened
// from the action sheets of payments and cheques.
class ActivityChapResid : public QWidget
{
    Q_OBJECT
public:
    // `pay_recive_id`, `person_id` and `cheque_id`.
    explicit ActivityChapResid(const ScreenHooks::Args &args, QWidget *parent = nullptr);
    ~ActivityChapResid() override;

    // Registers "ActivityChapResid".
    static void install();

    ActivityChapResidState &state() { return m_state; }
    QString title() const { return m_title; }

    void initState();
    void load();
    void build();
    std::optional<QByteArray> getPdf(QString *error = nullptr) const;
    void startPrint();
    // The written file with `saveAsTemp`; nothing after a cancel, a failure or without it.
    std::optional<QString> saveAsPdf(bool saveAsTemp = false);
    void share();
    void shareAsPdf();
    void shareAsJpg();
    // The document's pages as JPEG pictures at 300 dots per inch, shared together.
    void sharePages(const QByteArray &pdf);

    // The controls' changes, each stored at once.
    void setPaperType(const QString &type);
    void setMargin(int margin);
    void setOrientation(int orientation);
    // The payment's person is chosen: its voucher shows that person's balance.
    void choosePerson(qint64 id);

    InvoicePreview *preview() const { return m_preview; }
    MyPopupDialog *personChoice() const;
    MyPopupDialog *shareList() const;
    int builds() const { return m_builds; }

    // The paper list's values and what it shows for them.
    static const QStringList &paperTypes();

private:
    QWidget *bottomBar();
    void askPerson();
    // Print, save and share go on only for a found record whose person is known; otherwise
    // the choice of person opens again and nothing is produced.
    bool ready();
    void failed(const QString &what, const QString &error);

    ActivityChapResidState m_state;
    QString m_title;
    int m_builds = 0;
    QVBoxLayout *m_col = nullptr;
    QPointer<InvoicePreview> m_preview;
    QPointer<QWidget> m_bar;
    QString m_barShape;
    QPointer<MyPopupDialog> m_personChoice;
    QPointer<MyPopupDialog> m_shareList;
};
