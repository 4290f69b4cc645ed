#pragma once

#include "core/MyIcons.h"
#include "labels/LableSettingForm.h"

#include <QList>
#include <QPointer>
#include <QWidget>

#include <array>
#include <functional>

class LablePreview;
class MyCheckBox;
class MyEditText;
class MyNumberPicker;
class QComboBox;
class QFrame;
class QPushButton;
class QStackedWidget;
class QTabBar;
class SegmentedControl;
class TextController;

// Creates or edits one paper and label profile of the fixed label layout: the paper, one
// label's size and margins, and what every label shows, in three tabs beside (or, on a narrow
// window, under) a to-scale preview of the sheet that follows every change. Opened with the
// `setting_id` of the profile's row, 0 for a new profile; it stores the profile and closes
// with no result.
class ActivityLableSetting : public QWidget
{
    Q_OBJECT
public:
    explicit ActivityLableSetting(qint64 settingId, QWidget *parent = nullptr);
    ~ActivityLableSetting() override;

    // Registers "ActivityLableSetting", taking `setting_id`.
    static void install();

    qint64 settingId() const { return m_settingId; }
    // The profile the form describes now.
    MyPaper _currentPaper() const;
    void _save();

    const LableSettingForm &form() const { return m_form; }
    LablePreview *preview() const { return m_preview; }
    QWidget *previewPanel() const { return m_previewPanel; }
    QWidget *settingsPanel() const { return m_settings; }
    QTabBar *tabBar() const { return _tab; }
    QPushButton *saveButton() const { return m_saveButton; }
    // The text field of one form item (LableSettingForm::Field).
    MyEditText *field(int which) const { return m_fields[which]; }
    TextController *controller(int which) const { return _liveControllers[which]; }
    int previewDraws() const { return m_previewDraws; }

protected:
    void resizeEvent(QResizeEvent *e) override;

private:
    void initState();
    void load();
    void _onLiveChange();
    void dispose();
    void redrawPreview();
    void arrange();
    void showPaperTypeParts();

    QWidget *_settingsBody();
    QWidget *_paperTab();
    QWidget *_lableTab();
    QWidget *_contentTab();
    QWidget *_previewCard();
    QWidget *_tabScroll(const QList<QWidget *> &children);
    QWidget *_card(QWidget *child);
    QWidget *_sectionTitle(const QString &text, MyIcons::Kind icon);
    QWidget *_grid(const QList<QWidget *> &children, int maxCols = 4, int minW = 165);
    // `flag` is the form's value the toggle shows again after a load.
    QWidget *_toggle(const QString &label, bool value, std::function<void(bool)> onChanged, QString name,
                     bool LableSettingForm::*flag);
    MyEditText *_numField(const QString &label, MyIcons::Kind icon, int field, int maxLen = 3);
    QWidget *_sizeDropdown();
    QWidget *_orientation();

    qint64 m_settingId = 0;
    LableSettingForm m_form;
    std::array<TextController *, LableSettingForm::FieldCount> _liveControllers{};
    std::array<MyEditText *, LableSettingForm::FieldCount> m_fields{};
    QTabBar *_tab = nullptr;
    QStackedWidget *m_pages = nullptr;
    QWidget *m_body = nullptr;
    QWidget *m_settings = nullptr;
    QWidget *m_previewPanel = nullptr;
    QFrame *m_divider = nullptr;
    LablePreview *m_preview = nullptr;
    QPushButton *m_saveButton = nullptr;
    QComboBox *m_sizeList = nullptr;
    QWidget *m_orientationRow = nullptr;
    SegmentedControl *m_orientationChoice = nullptr;
    QWidget *m_customSize = nullptr;
    struct ToggleRef
    {
        MyCheckBox *box = nullptr;
        bool LableSettingForm::*flag = nullptr;
        std::function<void(bool)> tint;
    };
    QList<ToggleRef> m_toggles;
    MyNumberPicker *m_repeat = nullptr;
    bool m_loading = false;
    int m_previewDraws = 0;
};
