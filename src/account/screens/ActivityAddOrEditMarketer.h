#pragma once

#include "account/Marketers.h"
#include "account/screens/ServerPage.h"

#include <QList>
#include <QPointer>

class MyEditText;
class MyExpandLayout;
class QVBoxLayout;
class SegmentedControl;

// Creates, edits and removes one employee account on the account's server: its name, phone,
// note, user name and password, and its 65 rights. Binds no keyboard shortcuts.
class ActivityAddOrEditMarketer : public ServerPage
{
    Q_OBJECT
public:
    // id 0: a new employee.
    explicit ActivityAddOrEditMarketer(qint64 id, QWidget *parent = nullptr);

    void load();
    void loadPermissions(const QList<int> &rights);
    void save();
    void remove();
    QString generatePermitionJson() const;

    bool isEditing() const { return m_id > 0; }
    bool isLoaded() const { return m_loaded; }
    bool isWide() const { return m_wide; }
    int permission(const QString &right) const;
    // Stores the value and marks it in the option rows, as a tap on a segment does.
    void setPermission(const QString &right, int value);
    Marketers::Form form() const;

    MyEditText *edtName = nullptr;
    MyEditText *edtPhone = nullptr;
    MyEditText *edtInfo = nullptr;
    MyEditText *edtUsername = nullptr;
    MyEditText *edtPass = nullptr;

    // The option rows: two choices ("غیرمجاز", "مجاز") or three ("هیچکدام", "ثبت توسط کارمند", "همه").
    QWidget *get2Option(const QString &title, const QString &right);
    QWidget *get3Option(const QString &title, const QString &right);

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void build();
    void buildPermissionBlock();
    QWidget *optionRow(const QString &title, const QString &right, const QStringList &choices);
    QWidget *wideTable();
    QWidget *noteBox();
    void showAdminDependents();
    void leave();

    const qint64 m_id;
    bool m_loaded = false;
    bool m_wide = false;
    QList<int> m_rights;
    QPointer<QWidget> m_addOns;
    QPointer<QWidget> m_block;
    QPointer<QWidget> m_blockSpace;
    QVBoxLayout *m_column = nullptr;
    int m_blockIndex = 0;
};
