#pragma once

#include <QWidget>

#include <optional>

class QVBoxLayout;
class TextController;

// Without a year id: the new-year form, which closes the current year after a backup. With
// one: the name and remark of that year. For administrators only.
class ActivityAddOrEditYear : public QWidget
{
    Q_OBJECT
public:
    explicit ActivityAddOrEditYear(std::optional<qint64> yearId = std::nullopt, QWidget *parent = nullptr);

    TextController *edtName() const { return m_name; }
    TextController *edtInfo() const { return m_info; }
    bool backupTaken() const { return m_backupTaken; }

    void startBackup();
    void startClosing();
    void save();

private:
    void build();
    void closeYear();

    std::optional<qint64> m_yearId;
    TextController *m_name = nullptr;
    TextController *m_info = nullptr;
    bool m_backupTaken = false;
    QVBoxLayout *m_col = nullptr;
};
