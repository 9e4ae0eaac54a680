#pragma once
#include "StatListForm.h"
#include "StatQueries.h"
#include <QMap>
#include <QStringList>

class DBGridEh;
class QButtonGroup;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QMenu;
class QAction;
class QRadioButton;
class QSplitter;
class TDateTimePicker;

// What one print or design action does: the template, whether the detail rows go with it,
// and the memo texts set before it is shown.
struct StatPrintJob {
    QString file;
    bool withDetail = false;
    QMap<QString, QString> texts;
};

// The statistics lists: the shared frame with the filter controls each list asks for, an
// optional detail grid of the current order's garments, client filter, colouring, report
// printing and export.
class TStatScreen : public TStatListForm {
    Q_OBJECT
public:
    enum Colouring { NoColours, TakenRule, TakenOnly, DisabledMember };
    enum Texts { OrderTexts, MemberTexts, NoTexts };

    struct Setup {
        QString name, caption, layout1, layout2, exportTitle;
        bool periodChoice = true; // RadioGroup1 "本年"/"历史" over pCSdate
        QString rangeLabel = QStringLiteral("登记日期：自");
        QString freeLabel = QStringLiteral("取衣日期：自"); // empty: no free pair
        Texts texts = OrderTexts;
        bool serviceType = true, takenBox = false, flags = false;
        QString clientFilter; // "F_IFqz = false", "F_flag = false" or none
        int money1 = 0, money2 = 3;
        Colouring colours1 = NoColours, colours2 = TakenRule;
        bool onDemand = false; // long results read page by page
        // Statement of "查询" for the filter.
        std::function<QString(const StatQueries::Filter &)> statement;
        // True when the statement itself drops taken rows while the box is clear, so the
        // client filter has nothing to hide.
        bool statementDropsTaken = false;
    };

    TStatScreen(const Setup &setup, QWidget *parent);

    QGroupBox *RadioGroup1 = nullptr;
    QRadioButton *rbYear = nullptr, *rbHistory = nullptr;
    QWidget *pCSdate = nullptr;
    TDateTimePicker *dtpFromdate = nullptr, *dtpTodate = nullptr, *dtpFromDate1 = nullptr, *dtpToDate1 = nullptr;
    QLineEdit *edtKHcode = nullptr, *edtKHname = nullptr, *edtYWcode = nullptr, *edtYWname = nullptr,
              *edtYWguahao = nullptr;
    QLineEdit *edtCode = nullptr, *edtName = nullptr, *edtPhone = nullptr, *edtMemo1 = nullptr;
    QComboBox *cbbFWtype = nullptr, *cbbType = nullptr;
    QCheckBox *cbIFqz = nullptr, *cbFlag = nullptr;
    QGroupBox *rgIFpf = nullptr, *rgIFcx = nullptr;
    QSplitter *Splitter1 = nullptr;
    DBGridEh *DBGridEh2 = nullptr;
    Dataset *QryDetail = nullptr;
    QMenu *pmPrint = nullptr, *pmSet = nullptr;
    QAction *miPrint1 = nullptr, *miPrint2 = nullptr, *miSet1 = nullptr, *miSet2 = nullptr;

    // The filter as the controls stand; the first range as the query and printing use it.
    StatQueries::Filter CurrentFilter() const;
    QString QueryText() const { return m_setup.statement(CurrentFilter()); }
    // The print (0: face of "打印", 1, 2: its menu items) and design jobs.
    virtual StatPrintJob PrintJob(int which) const = 0;
    virtual StatPrintJob DesignJob(int which) const = 0;
    void Print(int which);
    void Design(int which);

protected:
    void DoQuery() override;
    void DoPrint() override { Print(0); }
    void DoSet() override { Design(0); }
    void DoExport() override;
    void showEvent(QShowEvent *e) override;
    // "自 from 至 to" of the first range.
    QString RangeText(const QString &lead) const;
    // Print and design menus: captions of the two items, and whether a click on the face
    // of the button only opens the menu.
    void AddMenus(const QString &print1, const QString &print2, const QString &set1, const QString &set2,
                  bool menuOnly = false);

private:
    QLineEdit *addEdit(QLineEdit *&edit, const char *name, const QString &label);
    void applyClientFilter();
    void colour(DBGridEh *grid, Colouring how);

    Setup m_setup;
    bool m_shown = false;
    bool m_rowsHoldTaken = true;
    class QGridLayout *m_grid = nullptr;
    int m_col = 0, m_row = 0;
};
