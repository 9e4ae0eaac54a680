/*
 * Runs a four-page import wizard: it reads a workbook, shows one sheet, lets the user map table
 * fields to sheet columns, builds an editable preview dataset and writes it through ImportStore.
 * btnNextClick and btnPriorClick move m_step and call runStep, which does the work of the page
 * being entered; Next only advances when that work succeeds. Long work runs inside a Work object
 * that disables the pages and step buttons, while tick shows progress, pumps events and reads
 * m_cancel, which reject sets instead of closing. m_book owns the loaded workbook, and SheetModel
 * and loadMapping read the sheet that m_sheet picks in it.
 */
#include "ufrmExcelImport.h"
#include "DBGridEh.h"
#include "DLGeditCurList.h"
#include "DataDm.h"
#include "Dataset.h"
#include "Modal.h"
#include "PubUnit.h"
#include "SupportLib.h"
#include "WidgetSupport.h"
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDesktopServices>
#include <QDir>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QFileInfo>
#include <QFont>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QProgressBar>
#include <QPushButton>
#include <QStackedWidget>
#include <QTableView>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {
// Wraps the text so long hints break over several lines within the page's layout.
QLabel *noteLabel(const QString &text, QWidget *parent)
{
    auto *l = new QLabel(text, parent);
    l->setWordWrap(true);
    return l;
}

// A steady clock for spacing the progress row's repaints.
qint64 msecsNow()
{
    // Started on the first call, so values count milliseconds from then and never go backwards,
    // unlike wall-clock time.
    static QElapsedTimer clock;
    if (!clock.isValid())
        clock.start();
    return clock.elapsed();
}
} // namespace

// The chosen sheet under the source grid, read straight from the workbook: a sheet of any
// length costs no widget items. Rows carry their numbers in the sheet, as the messages name them.
class SheetModel : public QAbstractTableModel {
public:
    using QAbstractTableModel::QAbstractTableModel;
    // Resetting the model around the pointer change makes the view drop its cached rows, columns
    // and headers. The pointer is borrowed from m_book, so it must be set to null before that
    // workbook goes away, as openWorkbook does.
    void setSheet(const SheetTable *sheet)
    {
        beginResetModel();
        m_sheet = sheet;
        endResetModel();
    }
    int rowCount(const QModelIndex &parent = QModelIndex()) const override
    {
        // A table model has no children, so any valid parent gives zero, and so does a missing
        // sheet.
        return parent.isValid() || !m_sheet ? 0 : int(m_sheet->rows.size());
    }
    int columnCount(const QModelIndex &parent = QModelIndex()) const override
    {
        return parent.isValid() || !m_sheet ? 0 : int(m_sheet->columns.size());
    }
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override
    {
        if (!m_sheet || !index.isValid() || role != Qt::DisplayRole || index.row() >= m_sheet->rows.size())
            return {};
        // value() gives an empty cell for a column past the end of a short row, so ragged rows
        // show blanks.
        return m_sheet->rows[index.row()].value(index.column());
    }
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override
    {
        if (!m_sheet || role != Qt::DisplayRole || section < 0)
            return {};
        // Horizontal headers are the sheet's column names. Vertical headers come from lines, which
        // give each row its number in the sheet rather than its position in the model.
        if (orientation == Qt::Horizontal)
            return m_sheet->columns.value(section);
        return section < m_sheet->lines.size() ? QVariant(m_sheet->lines[section]) : QVariant();
    }

private:
    const SheetTable *m_sheet = nullptr;
};

// Long work of a step: the pages and the step buttons rest, the progress row shows what is
// done, and "取  消" (or Esc, or closing the window) asks the work to stop.
class TfrmExcelImport::Work {
public:
    // Records each control's enabled state before disabling it, so the destructor restores it as
    // found: on step 0, btnPrior stays disabled after the work ends.
    Work(TfrmExcelImport *w, const QString &what) : m_w(w)
    {
        m_w->m_busy = true;
        m_w->m_cancel = false;
        // -1 makes the first tick repaint at once instead of waiting 40 ms.
        m_w->m_lastTick = -1;
        for (QWidget *c : {static_cast<QWidget *>(m_w->pgSteps), static_cast<QWidget *>(m_w->btnPrior),
                           static_cast<QWidget *>(m_w->btnNext)}) {
            m_resting << qMakePair(c, c->isEnabled());
            c->setEnabled(false);
        }
        m_w->lblProgress->setText(what);
        // tick switches the bar to a 0..1000 range once a total is reported.
        m_w->pbImport->setRange(0, 0); // running, amount not yet known
        m_w->lblProgress->show();
        m_w->pbImport->show();
        // Override cursors stack, so the single restore in the destructor undoes exactly this one.
        QApplication::setOverrideCursor(Qt::BusyCursor);
    }
    // As a destructor it runs on every exit from the owning scope, including an exception such as
    // the DbError that importRows catches, so the cursor, progress row, controls and busy flag are
    // always put back.
    ~Work()
    {
        QApplication::restoreOverrideCursor();
        m_w->lblProgress->hide();
        m_w->pbImport->hide();
        for (const auto &[control, enabled] : m_resting)
            control->setEnabled(enabled);
        m_w->m_busy = false;
    }

private:
    TfrmExcelImport *m_w;
    QList<QPair<QWidget *, bool>> m_resting;
};

// A function-local static, so every dialog shares the one opener, and a replacement stays in force
// until it is replaced again.
std::function<void(const QUrl &)> &TfrmExcelImport::OpenFile()
{
    static std::function<void(const QUrl &)> open = [](const QUrl &u) { QDesktopServices::openUrl(u); };
    return open;
}

// Builds the four pages in step order, because their index in pgSteps is the step number that
// m_step selects, then adds the progress row and step buttons beneath them.
TfrmExcelImport::TfrmExcelImport(const QString &table, QWidget *parent)
    : TCounterDialog(parent), m_table(table), m_store(*dmData, table)
{
    setObjectName(QStringLiteral("frmExcelImport"));
    setWindowTitle(QStringLiteral("Excel 数据导入"));
    resize(720, 520);

    NAMED(pgSteps, this);

    // Step 0: the files.
    auto *p0 = new QWidget(pgSteps);
    {
        auto *heading = new QLabel(QStringLiteral("欢迎使用Corvane数据导入向导"), p0);
        QFont f = heading->font();
        f.setPointSize(f.pointSize() + 5);
        f.setBold(true);
        heading->setFont(f);
        NAMED(edtSampleFile, p0);
        edtSampleFile->setReadOnly(true);
        // The path is shown only for reference; openSample rebuilds the same path and does not
        // read this read-only field.
        edtSampleFile->setText(QDir::toNativeSeparators(AppDir() + QStringLiteral("sample.xls")));
        NAMED(btnOpenSample, QStringLiteral("打开"), p0);
        NAMED(edtXlsFileName, p0);
        NAMED(btnOpenXls, QStringLiteral("打开"), p0);
        auto *lay = new QVBoxLayout(p0);
        lay->addWidget(heading);
        lay->addSpacing(16);
        lay->addWidget(new QLabel(QStringLiteral("您可以参考以下模版来制做导入源文件"), p0));
        auto *r1 = new QHBoxLayout;
        r1->addWidget(edtSampleFile, 1);
        r1->addWidget(btnOpenSample);
        lay->addLayout(r1);
        lay->addSpacing(16);
        lay->addWidget(new QLabel(QStringLiteral("请选择要导入的Excel源文件"), p0));
        auto *r2 = new QHBoxLayout;
        r2->addWidget(edtXlsFileName, 1);
        r2->addWidget(btnOpenXls);
        lay->addLayout(r2);
        lay->addStretch();
    }
    // Step 1: the sheet.
    auto *p1 = new QWidget(pgSteps);
    {
        NAMED(cbbSheet, p1);
        NAMED(sgSource, p1);
        // The model is parented to the grid, so it is destroyed along with it.
        m_sourceModel = new SheetModel(sgSource);
        sgSource->setModel(m_sourceModel);
        sgSource->setEditTriggers(QAbstractItemView::NoEditTriggers);
        sgSource->horizontalHeader()->setDefaultSectionSize(75);
        // Row height is the font height plus 6: a 14-pixel font gives 20-pixel rows.
        sgSource->verticalHeader()->setDefaultSectionSize(sgSource->fontMetrics().height() + 6);
        auto *lay = new QVBoxLayout(p1);
        auto *r = new QHBoxLayout;
        r->addWidget(new QLabel(QStringLiteral("请选择一个表名："), p1));
        r->addWidget(cbbSheet, 1);
        lay->addLayout(r);
        lay->addWidget(sgSource, 1);
        lay->addWidget(new QLabel(QStringLiteral("以上是要导入的数据，请检查是否有误！"), p1));
    }
    // Step 2: the mapping.
    auto *p2 = new QWidget(pgSteps);
    {
        NAMED(sgMapping, p2);
        sgMapping->setColumnCount(2);
        sgMapping->setHorizontalHeaderLabels({QStringLiteral("源字段名"), QStringLiteral("对应的Excel字段")});
        sgMapping->horizontalHeader()->setStretchLastSection(true);
        sgMapping->setColumnWidth(0, 160);
        sgMapping->verticalHeader()->hide();
        auto *lay = new QHBoxLayout(p2);
        lay->addWidget(sgMapping, 3);
        auto *notes = new QVBoxLayout;
        notes->addWidget(noteLabel(QStringLiteral("“源字段名”是指在本系统资料中显示的字段名称（中文）"), p2));
        notes->addWidget(noteLabel(QStringLiteral("“对应的Excel字段”是指在Excel表格中显示的第一行名称（中文）"), p2));
        notes->addSpacing(12);
        notes->addWidget(noteLabel(QStringLiteral("请从对应的Excel字段列表中选择相对应的项目来，"
                                                  "匹配源字段；若没有对应的源字段，请把该源字段清为空白即可。"),
                                   p2));
        notes->addStretch();
        lay->addLayout(notes, 2);
    }
    // Step 3: the preview.
    auto *p3 = new QWidget(pgSteps);
    {
        // Parented to the dialog rather than to a page, so the preview dataset lives as long as
        // the wizard.
        QryPreview = new Dataset(&dmData->ADOcnn, QStringLiteral("QryPreview"), this);
        NAMED(DBGridEh1, p3);
        DBGridEh1->verticalHeader()->show(); // the row numbers a refused row is named by
        DBGridEh1->setMultiSelect(true);
        DBGridEh1->setTitleSort(false);
        DBGridEh1->setFooterRowCount(0);
        DBGridEh1->setDataset(QryPreview);
        DBGridEh1->showFieldsAction()->setVisible(false);
        DBGridEh1->saveLayoutAction()->setVisible(false);
        QMenu *menu = DBGridEh1->popupMenu();
        // The new actions go before the grid's first menu entry. On an empty menu value(0) is
        // null, and insertAction with a null 'before' appends instead.
        QAction *first = menu->actions().value(0);
        actBulkEdit = new QAction(QStringLiteral("批量修改当前所选列"), this);
        actBulkEdit->setObjectName(QStringLiteral("actBulkEdit"));
        actDeleteRows = new QAction(QStringLiteral("删除当前指定所选行"), this);
        actDeleteRows->setObjectName(QStringLiteral("actDeleteRows"));
        menu->insertAction(first, actBulkEdit);
        menu->insertAction(first, actDeleteRows);
        auto *lay = new QVBoxLayout(p3);
        lay->addWidget(DBGridEh1, 1);
        for (const char *line :
             {"以上表格处于预览状态，未正式导入数据库中", "你可以在些表格中将各项补充完整",
              "要批量修改时，请先把鼠标移动在左边的固定列上，当鼠标变为黑箭头时，再配合CTRL或SHIFT键",
              "来选择要修改的行，然后右键点击要修改的某列，在弹出的对话框中输入要修改的值即可。",
              "对于不需要导入的行（系统中不允许导入空行，如果出现空行，可以选中空行），然后删除。"})
            lay->addWidget(noteLabel(QString::fromUtf8(line), p3));
    }
    // Adding the pages in this order makes each page index equal its step number, which showStep
    // relies on.
    for (QWidget *p : {p0, p1, p2, p3})
        pgSteps->addWidget(p);

    NAMED(lblProgress, this);
    NAMED(pbImport, this);
    // Hidden until a Work shows them.
    lblProgress->hide();
    pbImport->hide();
    NAMED(btnPrior, QStringLiteral("上一步"), this);
    NAMED(btnNext, QStringLiteral("下一步"), this);
    NAMED(btnCancel, QStringLiteral("取  消"), this);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(lblProgress);
    buttons->addWidget(pbImport, 1);
    buttons->addStretch();
    // Turning off auto-default keeps Enter from clicking whichever step button last had focus.
    for (QPushButton *b : {btnPrior, btnNext, btnCancel}) {
        b->setAutoDefault(false);
        buttons->addWidget(b);
    }
    auto *lay = new QVBoxLayout(this);
    lay->addWidget(pgSteps, 1);
    lay->addLayout(buttons);

    OnClick(btnNext, &TfrmExcelImport::btnNextClick);
    OnClick(btnPrior, &TfrmExcelImport::btnPriorClick);
    OnClick(btnOpenXls, &TfrmExcelImport::chooseFile);
    OnClick(btnOpenSample, &TfrmExcelImport::openSample);
    ConnectGuarded(actBulkEdit, &QAction::triggered, this, &TfrmExcelImport::bulkEdit);
    ConnectGuarded(actDeleteRows, &QAction::triggered, this, &TfrmExcelImport::deleteRows);
    // Fires when the user picks another sheet; openWorkbook blocks this signal while it refills
    // the list and calls showSheet itself.
    ConnectGuarded(cbbSheet, &QComboBox::currentIndexChanged, this, [this](int i) { showSheet(i); });
    // Cancel is connected straight to reject, which during work only raises m_cancel.
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    // Sets page 0 and the button states before the dialog is shown.
    showStep();
}

// On step 3 the Next button gets the finishing caption, and btnNextClick then imports instead of
// advancing.
void TfrmExcelImport::showStep()
{
    pgSteps->setCurrentIndex(m_step);
    btnPrior->setEnabled(m_step > 0);
    btnNext->setText(m_step >= 3 ? QStringLiteral("完成") : QStringLiteral("下一步"));
}

// Esc, the close box and Cancel all end up here. During work it only raises m_cancel, which the
// next tick returns as false, so the running work stops itself and the dialog stays open.
void TfrmExcelImport::reject()
{
    if (m_busy) {
        m_cancel = true;
        return;
    }
    TCounterDialog::reject();
}

// Maps progress to per-mille so a large total fits the bar's int range: 2,500 of 10,000 gives 250.
// A total of zero or less leaves the bar as it is.
bool TfrmExcelImport::tick(qint64 done, qint64 total)
{
    if (total > 0) {
        if (pbImport->maximum() != 1000)
            pbImport->setRange(0, 1000);
        // A done value above total, or a negative one, is clamped into 0..1000.
        pbImport->setValue(int(std::clamp<qint64>(done * 1000 / total, 0, 1000)));
    }
    // Repaint and let "取  消" through often enough to feel at once, seldom enough to cost nothing.
    const qint64 now = msecsNow();
    if (m_lastTick < 0 || now - m_lastTick >= 40) {
        m_lastTick = now;
        // The events processed here include a Cancel click, so reject can run inside this call and
        // set m_cancel before the return below reads it.
        QCoreApplication::processEvents();
    }
    return !m_cancel;
}

// Ignored while work runs, because the processEvents call in tick can deliver a second click. On
// step 3 it imports; otherwise m_step moves only when runStep succeeds for the next step.
void TfrmExcelImport::btnNextClick()
{
    if (m_busy)
        return;
    if (m_step >= 3) {
        importRows();
        return;
    }
    if (runStep(m_step + 1)) {
        ++m_step;
        showStep();
    }
}

// Going back reruns the earlier step's work: back to step 2 rebuilds the mapping page from
// m_store.Mapping(), and back to step 1 reopens the workbook.
void TfrmExcelImport::btnPriorClick()
{
    if (m_step == 0 || m_busy)
        return;
    --m_step;
    // A workbook that cannot be read again sends the wizard back to choosing one.
    if (!runStep(m_step) && m_step == 1)
        m_step = 0;
    showStep();
}

// Step 0 needs no work and step 2 cannot fail, so only reading the workbook and building the
// preview can hold the wizard in place.
bool TfrmExcelImport::runStep(int step)
{
    switch (step) {
    case 1: return openWorkbook();
    case 2: loadMapping(); return true;
    case 3: return buildPreview();
    default: return true;
    }
}

// Opens in the folder of the current entry and writes the pick back with native separators, which
// openWorkbook converts back before loading.
void TfrmExcelImport::chooseFile()
{
    QFileDialog dlg(this, QStringLiteral("请选择excel源文件"), QFileInfo(edtXlsFileName->text().trimmed()).path(),
                    QStringLiteral("Excel文件 (*.xls *.xlsx *.csv)"));
    dlg.setObjectName(QStringLiteral("OpenDialog1"));
    dlg.setOption(QFileDialog::DontUseNativeDialog, true);
    dlg.setFileMode(QFileDialog::ExistingFile);
    dlg.setDefaultSuffix(QStringLiteral("xls"));
    if (ExecModal(&dlg) == QDialog::Accepted && !dlg.selectedFiles().isEmpty())
        edtXlsFileName->setText(QDir::toNativeSeparators(dlg.selectedFiles().constFirst()));
}

// Checks for the file first, so a missing example gives a message; the opening itself goes through
// the replaceable OpenFile.
void TfrmExcelImport::openSample()
{
    const QString file = AppDir() + QStringLiteral("sample.xls");
    if (!QFileInfo(file).isFile()) {
        ShowMess(QStringLiteral("例子Excel文件不存在，请检查！"), MessInfo);
        return;
    }
    OpenFile()(QUrl::fromLocalFile(file));
}

// Clears the shown sheet before the old workbook, since the source model points into m_book.
// failure starts as Unreadable, so a missing path gets the choose-a-file message without calling
// Load. A TooLarge load shows the loader's own text, and a cancelled load shows nothing.
bool TfrmExcelImport::openWorkbook()
{
    const QString file = QDir::fromNativeSeparators(edtXlsFileName->text().trimmed());
    m_sourceModel->setSheet(nullptr);
    m_book.reset();
    m_sheet = -1;
    Workbook::Failure failure = Workbook::Failure::Unreadable;
    QString error;
    if (!file.isEmpty() && QFileInfo(file).isFile()) {
        // Work lives only for the Load call, so the controls are back before any message box
        // appears.
        Work work(this, QStringLiteral("正在读取Excel文件..."));
        Workbook::Options options;
        options.progress = [this](qint64 done, qint64 total) { return tick(done, total); };
        m_book = Workbook::Load(file, &error, options, &failure);
    }
    // A workbook with no sheets is treated as unreadable.
    if (m_book && m_book->sheetCount() == 0) {
        m_book.reset();
        failure = Workbook::Failure::Unreadable;
    }
    if (!m_book) {
        if (failure == Workbook::Failure::TooLarge)
            ShowMess(error, MessWarning);
        else if (failure != Workbook::Failure::Cancelled)
            ShowMess(QStringLiteral("请选择要导入的excel源文件！"), MessInfo);
        return false;
    }
    {
        // Signals are blocked while the list is refilled, so clear and addItems don't call
        // showSheet with passing indexes; showSheet(0) then runs once.
        const QSignalBlocker block(cbbSheet);
        cbbSheet->clear();
        cbbSheet->addItems(m_book->sheetNames());
        cbbSheet->setCurrentIndex(0);
    }
    showSheet(0);
    return true;
}

// Any index outside the workbook, such as the -1 an empty combo reports, leaves no sheet: m_sheet
// becomes -1 and the source grid is empty.
void TfrmExcelImport::showSheet(int index)
{
    m_sheet = m_book && index >= 0 && index < m_book->sheetCount() ? index : -1;
    m_sourceModel->setSheet(m_sheet >= 0 ? &m_book->sheet(m_sheet) : nullptr);
}

// Builds one row per stored mapping entry. Column 0 shows the field's display name and keeps the
// field name in UserRole. Column 1 holds a combo of the sheet's column names behind an empty first
// choice, which means unmapped.
void TfrmExcelImport::loadMapping()
{
    const QVector<ImportMapping> mapping = m_store.Mapping();
    const QStringList columns = m_sheet >= 0 ? m_book->sheet(m_sheet).columns : QStringList();
    sgMapping->setRowCount(int(mapping.size()));
    for (int i = 0; i < mapping.size(); ++i) {
        auto *name = new QTableWidgetItem(mapping[i].fieldName);
        name->setFlags(name->flags() & ~Qt::ItemIsEditable);
        name->setData(Qt::UserRole, mapping[i].field);
        sgMapping->setItem(i, 0, name);
        auto *combo = new QComboBox(sgMapping);
        combo->setObjectName(QStringLiteral("cbbField%1").arg(i));
        combo->addItem(QString()); // cleared: the column is not filled
        combo->addItems(columns);
        // A stored sheet column that the current sheet lacks is still added, so the stored choice
        // stays visible on the page.
        if (!mapping[i].sheetField.isEmpty() && combo->findText(mapping[i].sheetField) < 0)
            combo->addItem(mapping[i].sheetField);
        // An empty sheetField selects the blank first item.
        combo->setCurrentText(mapping[i].sheetField);
        sgMapping->setCellWidget(i, 1, combo);
    }
    // The preview shows one column per mapping row, in the same order.
    DBGridEh1->clearColumns();
    for (const ImportMapping &m : mapping) {
        // Each column binds by field name, uses the display name as its title, is 75 pixels wide,
        // and is editable so the preview can be corrected before import.
        DBGridColumn *c = DBGridEh1->addColumn(m.field, m.fieldName, 75);
        c->setVisible(true);
        c->setReadOnly(false);
        c->setAlignment(0);
    }
}

// Reads the page back in row order, the same order loadMapping used; a row without a combo keeps
// an empty sheetField.
QVector<ImportMapping> TfrmExcelImport::currentMapping() const
{
    QVector<ImportMapping> mapping;
    for (int i = 0; i < sgMapping->rowCount(); ++i) {
        ImportMapping m;
        m.field = sgMapping->item(i, 0)->data(Qt::UserRole).toString();
        m.fieldName = sgMapping->item(i, 0)->text();
        if (auto *combo = qobject_cast<QComboBox *>(sgMapping->cellWidget(i, 1)))
            m.sheetField = combo->currentText();
        mapping.push_back(m);
    }
    return mapping;
}

// Opens the preview dataset first, so it is open whatever the outcome. Any outcome other than
// Built keeps the wizard on the mapping page, with a message for every case except Cancelled.
bool TfrmExcelImport::buildPreview()
{
    m_store.OpenPreview(*QryPreview);
    if (m_sheet < 0) {
        ShowMess(ImportStore::NoDataText(), MessError);
        return false;
    }
    ImportStore::BuildResult result;
    // The grid looks at the rows once they are all there, not at each one as it comes.
    DBGridEh1->setDataset(nullptr);
    {
        // result is assigned inside this scope, so the Work destructor restores the controls
        // before any message appears.
        Work work(this, QStringLiteral("正在生成预览..."));
        result = m_store.BuildPreview(*QryPreview, m_book->sheet(m_sheet), currentMapping(),
                                      [this](qint64 done, qint64 total) { return tick(done, total); });
    }
    // The grid is reattached and moved to the first row whatever the outcome, so it is never left
    // without its dataset.
    DBGridEh1->setDataset(QryPreview);
    QryPreview->first();
    switch (result.outcome) {
    case ImportStore::BuildOutcome::Built: return true;
    case ImportStore::BuildOutcome::NoData: ShowMess(ImportStore::NoDataText(), MessError); break;
    case ImportStore::BuildOutcome::MissingColumn:
        ShowMess(ImportStore::MissingColumnText(result.sheetField), MessError);
        break;
    case ImportStore::BuildOutcome::CellFailed:
        ShowMess(ImportStore::CellFailedText(result.line, result.sheetField), MessError);
        break;
    case ImportStore::BuildOutcome::Cancelled: break;
    }
    return false;
}

// Only DbError is caught here, and by the time its message shows, Work's destructor has already
// restored the controls. On success the dialog accepts. A refused row is made current at
// result.row - 1: a refusal of row 5 selects record 4.
void TfrmExcelImport::importRows()
{
    ImportStore::ImportResult result;
    try {
        Work work(this, QStringLiteral("正在导入数据..."));
        result = m_store.Import(*QryPreview, [this](qint64 done, qint64 total) { return tick(done, total); });
    } catch (const DbError &) {
        ShowMess(QStringLiteral("导入失败，请联系管理人员....."), MessError);
        return;
    }
    switch (result.outcome) {
    case ImportStore::ImportOutcome::Imported:
        ShowMess(QStringLiteral("导入非常成功，请检查资料表核对！"), MessInfo);
        accept();
        return;
    case ImportStore::ImportOutcome::NoRows: ShowMess(ImportStore::NoDataText(), MessError); return;
    case ImportStore::ImportOutcome::RowRefused:
        QryPreview->setRecNo(result.row - 1);
        ShowMess(ImportStore::RowRefusedText(result.row, result.reason), MessError);
        return;
    case ImportStore::ImportOutcome::Cancelled: return;
    }
}

// Sets one value in the current column of every selected row. The text is normalised once to the
// field's type, so either every selected row gets the same value or, if it is invalid, none does.
// An empty answer or a column with no dataset field does nothing.
void TfrmExcelImport::bulkEdit()
{
    QList<int> rows;
    for (const QModelIndex &i : DBGridEh1->selectionModel()->selectedRows())
        rows << i.row();
    if (rows.isEmpty()) {
        ShowMess(QStringLiteral("请选中要更新的行，前面的固定行显示为箭头，\n表示选中行！"), MessInfo);
        return;
    }
    DBGridColumn *col = DBGridEh1->columnAt(DBGridEh1->currentIndex().column());
    if (!col)
        return;
    const QString text = TDLGeditCurList::AskValue(this);
    if (text.isEmpty())
        return;
    const int field = QryPreview->fieldIndex(col->fieldName());
    if (field < 0)
        return;
    bool ok = false;
    const QVariant v = ImportStore::Normalise(QryPreview->field(field).type, text, &ok);
    if (!ok) {
        ShowMess(QStringLiteral("字段“") + col->title() + QStringLiteral("”的值“") + text + QStringLiteral("”无效！"),
                 MessWarning);
        return;
    }
    for (int r : rows) {
        QryPreview->setRecNo(r);
        QryPreview->setValue(field, v);
        QryPreview->post();
    }
}

// With no selection it deletes the current record after a confirmation; with a selection it asks
// once and deletes all the selected rows.
void TfrmExcelImport::deleteRows()
{
    QList<int> rows;
    for (const QModelIndex &i : DBGridEh1->selectionModel()->selectedRows())
        rows << i.row();
    if (rows.isEmpty()) {
        // recNo below zero means there is no current record to delete.
        if (QryPreview->recNo() < 0 || ShowMess(QStringLiteral("真的要删除当前行吗？"), MessQuestion) != 1)
            return;
        QryPreview->deleteRecord();
        return;
    }
    if (ShowMess(QStringLiteral("真的要删除当前选中的多行数据吗？"), MessQuestion) == 2)
        return;
    // Deleting from the highest row down keeps the lower numbers valid: for rows 2 and 5, deleting
    // 2 first would shift row 5 to 4.
    std::sort(rows.begin(), rows.end(), std::greater<int>());
    for (int r : rows) {
        QryPreview->setRecNo(r);
        QryPreview->deleteRecord();
    }
}
