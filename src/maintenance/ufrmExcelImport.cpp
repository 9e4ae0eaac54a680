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
#include <QTableWidget>
#include <QVBoxLayout>

namespace {
QLabel *noteLabel(const QString &text, QWidget *parent)
{
    auto *l = new QLabel(text, parent);
    l->setWordWrap(true);
    return l;
}

struct BusyCursor {
    BusyCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~BusyCursor() { QApplication::restoreOverrideCursor(); }
};
} // namespace

std::function<void(const QUrl &)> &TfrmExcelImport::OpenFile()
{
    static std::function<void(const QUrl &)> open = [](const QUrl &u) { QDesktopServices::openUrl(u); };
    return open;
}

TfrmExcelImport::TfrmExcelImport(const QString &table, QWidget *parent)
    : TCounterDialog(parent), m_table(table), m_store(*dmData)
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
        sgSource->setEditTriggers(QAbstractItemView::NoEditTriggers);
        sgSource->horizontalHeader()->setDefaultSectionSize(75);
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
        QryPreview = new Dataset(&dmData->ADOcnn, QStringLiteral("QryPreview"), this);
        NAMED(DBGridEh1, p3);
        DBGridEh1->setMultiSelect(true);
        DBGridEh1->setTitleSort(false);
        DBGridEh1->setFooterRowCount(0);
        DBGridEh1->setDataset(QryPreview);
        DBGridEh1->showFieldsAction()->setVisible(false);
        DBGridEh1->saveLayoutAction()->setVisible(false);
        QMenu *menu = DBGridEh1->popupMenu();
        QAction *first = menu->actions().value(0);
        actBulkEdit = new QAction(QStringLiteral("批量修改当前所选列"), this);
        actBulkEdit->setObjectName(QStringLiteral("actBulkEdit"));
        actDeleteRows = new QAction(QStringLiteral("删除当前指定所选行"), this);
        actDeleteRows->setObjectName(QStringLiteral("actDeleteRows"));
        menu->insertAction(first, actBulkEdit);
        menu->insertAction(first, actDeleteRows);
        NAMED(pbImport, p3);
        pbImport->hide();
        auto *lay = new QVBoxLayout(p3);
        lay->addWidget(DBGridEh1, 1);
        lay->addWidget(pbImport);
        for (const char *line :
             {"以上表格处于预览状态，未正式导入数据库中", "你可以在些表格中将各项补充完整",
              "要批量修改时，请先把鼠标移动在左边的固定列上，当鼠标变为黑箭头时，再配合CTRL或SHIFT键",
              "来选择要修改的行，然后右键点击要修改的某列，在弹出的对话框中输入要修改的值即可。",
              "对于不需要导入的行（系统中不允许导入空行，如果出现空行，可以选中空行），然后删除。"})
            lay->addWidget(noteLabel(QString::fromUtf8(line), p3));
    }
    for (QWidget *p : {p0, p1, p2, p3})
        pgSteps->addWidget(p);

    NAMED(btnPrior, QStringLiteral("上一步"), this);
    NAMED(btnNext, QStringLiteral("下一步"), this);
    NAMED(btnCancel, QStringLiteral("取  消"), this);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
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
    ConnectGuarded(cbbSheet, &QComboBox::currentIndexChanged, this, [this](int i) { showSheet(i); });
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    showStep();
}

void TfrmExcelImport::showStep()
{
    pgSteps->setCurrentIndex(m_step);
    btnPrior->setEnabled(m_step > 0);
    btnNext->setText(m_step >= 3 ? QStringLiteral("完成") : QStringLiteral("下一步"));
}

void TfrmExcelImport::btnNextClick()
{
    if (m_step >= 3) {
        importRows();
        return;
    }
    if (runStep(m_step + 1)) {
        ++m_step;
        showStep();
    }
}

void TfrmExcelImport::btnPriorClick()
{
    if (m_step == 0)
        return;
    --m_step;
    runStep(m_step);
    showStep();
}

bool TfrmExcelImport::runStep(int step)
{
    switch (step) {
    case 1: return openWorkbook();
    case 2: loadMapping(); return true;
    case 3: buildPreview(); return true;
    default: return true;
    }
}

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

void TfrmExcelImport::openSample()
{
    const QString file = AppDir() + QStringLiteral("sample.xls");
    if (!QFileInfo(file).isFile()) {
        ShowMess(QStringLiteral("例子Excel文件不存在，请检查！"), MessInfo);
        return;
    }
    OpenFile()(QUrl::fromLocalFile(file));
}

bool TfrmExcelImport::openWorkbook()
{
    const QString file = QDir::fromNativeSeparators(edtXlsFileName->text().trimmed());
    m_book.reset();
    if (!file.isEmpty() && QFileInfo(file).isFile()) {
        BusyCursor busy;
        m_book = Workbook::Load(file);
    }
    if (!m_book || m_book->sheetCount() == 0) {
        m_book.reset();
        ShowMess(QStringLiteral("请选择要导入的excel源文件！"), MessInfo);
        return false;
    }
    {
        const QSignalBlocker block(cbbSheet);
        cbbSheet->clear();
        cbbSheet->addItems(m_book->sheetNames());
        cbbSheet->setCurrentIndex(0);
    }
    showSheet(0);
    return true;
}

void TfrmExcelImport::showSheet(int index)
{
    m_sheet = m_book && index >= 0 && index < m_book->sheetCount() ? index : -1;
    sgSource->clear();
    if (m_sheet < 0) {
        sgSource->setRowCount(0);
        sgSource->setColumnCount(0);
        return;
    }
    const SheetTable &s = m_book->sheet(m_sheet);
    sgSource->setColumnCount(int(s.columns.size()));
    sgSource->setHorizontalHeaderLabels(s.columns);
    sgSource->setRowCount(int(s.rows.size()));
    for (int r = 0; r < s.rows.size(); ++r)
        for (int c = 0; c < s.columns.size(); ++c)
            sgSource->setItem(r, c, new QTableWidgetItem(s.rows[r].value(c)));
    for (int c = 0; c < s.columns.size(); ++c)
        sgSource->setColumnWidth(c, 75);
}

void TfrmExcelImport::loadMapping()
{
    const QVector<ImportMapping> mapping = m_store.Mapping(m_table);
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
        if (!mapping[i].sheetField.isEmpty() && combo->findText(mapping[i].sheetField) < 0)
            combo->addItem(mapping[i].sheetField);
        combo->setCurrentText(mapping[i].sheetField);
        sgMapping->setCellWidget(i, 1, combo);
    }
    // The preview shows one column per mapping row, in the same order.
    DBGridEh1->clearColumns();
    for (const ImportMapping &m : mapping) {
        DBGridColumn *c = DBGridEh1->addColumn(m.field, m.fieldName, 75);
        c->setVisible(true);
        c->setReadOnly(false);
        c->setAlignment(0);
    }
}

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

void TfrmExcelImport::buildPreview()
{
    BusyCursor busy;
    m_store.OpenPreview(*QryPreview, m_table);
    if (m_sheet < 0)
        return;
    const SheetTable &s = m_book->sheet(m_sheet);
    pbImport->setRange(1, std::max<int>(1, int(s.rows.size())));
    pbImport->setValue(1);
    pbImport->show();
    const auto result =
        m_store.BuildPreview(*QryPreview, s, currentMapping(), [this](int row) { pbImport->setValue(row); });
    pbImport->hide();
    QryPreview->first();
    if (result.outcome == ImportStore::BuildOutcome::FieldFailed)
        ShowMess(QStringLiteral("字段“") + result.sheetField + QStringLiteral("”出错，导入失败！"), MessError);
}

void TfrmExcelImport::importRows()
{
    try {
        BusyCursor busy;
        m_store.Import(*QryPreview, m_table);
    } catch (const DbError &) {
        ShowMess(QStringLiteral("导入失败，请联系管理人员....."), MessError);
        return;
    }
    ShowMess(QStringLiteral("导入非常成功，请检查资料表核对！"), MessInfo);
    accept();
}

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

void TfrmExcelImport::deleteRows()
{
    QList<int> rows;
    for (const QModelIndex &i : DBGridEh1->selectionModel()->selectedRows())
        rows << i.row();
    if (rows.isEmpty()) {
        if (QryPreview->recNo() < 0 || ShowMess(QStringLiteral("真的要删除当前行吗？"), MessQuestion) != 1)
            return;
        QryPreview->deleteRecord();
        return;
    }
    if (ShowMess(QStringLiteral("真的要删除当前选中的多行数据吗？"), MessQuestion) == 2)
        return;
    std::sort(rows.begin(), rows.end(), std::greater<int>());
    for (int r : rows) {
        QryPreview->setRecNo(r);
        QryPreview->deleteRecord();
    }
}
