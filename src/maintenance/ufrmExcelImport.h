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
class QTableView;
class QTableWidget;
class SheetModel;

// The import wizard: workbook, sheet, column mapping, preview, write. Reading the workbook,
// building the preview and writing show their progress under the pages, and "取  消" then
// stops the work: a stopped write leaves the table as it was.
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
    QTableView *sgSource = nullptr; // the chosen sheet, its rows numbered as in the sheet
    QTableWidget *sgMapping = nullptr;
    DBGridEh *DBGridEh1 = nullptr;
    Dataset *QryPreview = nullptr;
    QLabel *lblProgress = nullptr;
    QProgressBar *pbImport = nullptr;
    QAction *actBulkEdit = nullptr;
    QAction *actDeleteRows = nullptr;
    QPushButton *btnPrior = nullptr;
    QPushButton *btnNext = nullptr;
    QPushButton *btnCancel = nullptr;

    // Work is running (the progress row shows).
    bool busy() const { return m_busy; }

public Q_SLOTS:
    // While work runs, stops it; otherwise closes the wizard.
    void reject() override;

private:
    class Work;
    // Progress of the running work; false once it is to stop.
    bool tick(qint64 done, qint64 total);
    void btnNextClick();
    void btnPriorClick();
    // Runs a step's work; false when the wizard stays where it was.
    bool runStep(int step);
    bool openWorkbook();
    void showSheet(int index);
    void loadMapping();
    bool buildPreview();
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
    SheetModel *m_sourceModel = nullptr;
    bool m_busy = false;
    bool m_cancel = false;
    qint64 m_lastTick = -1;
};
