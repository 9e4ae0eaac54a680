#pragma once
#include "CounterDialog.h"
#include "ImportStore.h"
#include "Workbook.h"
#include <QUrl>
#include <functional>
#include <optional>

class DBGridEh;
class Dataset;
class QAction;
class QComboBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QStackedWidget;
class QTableWidget;

// The import wizard: workbook, sheet, column mapping, preview, write.
class TfrmExcelImport : public TCounterDialog {
    Q_OBJECT
public:
    TfrmExcelImport(const QString &table, QWidget *parent = nullptr);

    // Opens the example workbook with the desktop's program; tests replace it.
    static std::function<void(const QUrl &)> &OpenFile();

    int step() const { return m_step; }
    // The mapping as the page shows it now.
    QVector<ImportMapping> currentMapping() const;

    QStackedWidget *pgSteps = nullptr;
    QLineEdit *edtSampleFile = nullptr;
    QPushButton *btnOpenSample = nullptr;
    QLineEdit *edtXlsFileName = nullptr;
    QPushButton *btnOpenXls = nullptr;
    QComboBox *cbbSheet = nullptr;
    QTableWidget *sgSource = nullptr;
    QTableWidget *sgMapping = nullptr;
    DBGridEh *DBGridEh1 = nullptr;
    Dataset *QryPreview = nullptr;
    QProgressBar *pbImport = nullptr;
    QAction *actBulkEdit = nullptr;
    QAction *actDeleteRows = nullptr;
    QPushButton *btnPrior = nullptr;
    QPushButton *btnNext = nullptr;
    QPushButton *btnCancel = nullptr;

private:
    void btnNextClick();
    void btnPriorClick();
    // Runs a step's work; false when the wizard stays where it was.
    bool runStep(int step);
    bool openWorkbook();
    void showSheet(int index);
    void loadMapping();
    void buildPreview();
    void importRows();
    void bulkEdit();
    void deleteRows();
    void showStep();
    void chooseFile();
    void openSample();

    QString m_table;
    int m_step = 0;
    std::optional<Workbook> m_book;
    int m_sheet = -1;
    ImportStore m_store;
};
