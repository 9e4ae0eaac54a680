/*
 * Shows the four garment characteristic lists, kinds 1 to 4, each as a group box holding its own
 * dataset, read-only grid and new, edit and delete buttons, laid out two by two. Every action
 * takes the kind and works on Qry[kind - 1]; after a save or a delete outcome the kind's list is
 * reopened through OpenKind, on the affected code when there is one. Adding and editing go through
 * TDLGaddSet1, deleting through CharacteristicStore.
 */
#include "ufrmYiWuTZset.h"
#include "CharacteristicStore.h"
#include "DBGridEh.h"
#include "DataDm.h"
#include "Dataset.h"
#include "Modal.h"
#include "SupportLib.h"
#include "WidgetSupport.h"
#include "uDLGaddSet1.h"
#include <QAction>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QVBoxLayout>

TfrmYiWuTZset::TfrmYiWuTZset(QWidget *parent) : TCounterDialog(parent)
{
    setObjectName(QStringLiteral("frmYiWuTZset"));
    setWindowTitle(QStringLiteral("衣物特征设置"));
    auto *grid = new QGridLayout(this);
    for (int i = 0; i < 4; ++i) {
        // Kinds are 1 based, the arrays 0 based; CharacteristicStore::Texts gives each kind's
        // titles and words.
        const int kind = i + 1;
        const CharacteristicKind &k = CharacteristicStore::Texts(kind);
        const QString n = QString::number(kind);
        // Object names carry the kind number: Panel1 to Panel4, Qry1, DBGridEh1 and so on.
        Panel[i] = MakeNamed<QGroupBox>(qPrintable(QStringLiteral("Panel") + n), k.panelTitle, this);
        Qry[i] = new Dataset(&dmData->ADOcnn, QStringLiteral("Qry") + n, this);
        Grid[i] = MakeNamed<DBGridEh>(qPrintable(QStringLiteral("DBGridEh") + n), Panel[i]);
        Grid[i]->setDataset(Qry[i]);
        Grid[i]->addColumn(QStringLiteral("F_code"), k.codeTitle, 80);
        Grid[i]->addColumn(QStringLiteral("F_name"), k.nameTitle, 160);
        Grid[i]->setReadOnly(true);
        Grid[i]->setFooterRowCount(0);
        Grid[i]->setSelectionBehavior(QAbstractItemView::SelectRows);
        Grid[i]->horizontalHeader()->setStretchLastSection(true);
        // Two fixed columns: nothing to choose or keep.
        Grid[i]->showFieldsAction()->setVisible(false);
        Grid[i]->saveLayoutAction()->setVisible(false);
        Grid[i]->setContextMenuPolicy(Qt::NoContextMenu);
        btnNew[i] = MakeNamed<QPushButton>(qPrintable(QStringLiteral("btnNew") + n), QStringLiteral("新增"), Panel[i]);
        btnEdit[i] =
            MakeNamed<QPushButton>(qPrintable(QStringLiteral("btnEdit") + n), QStringLiteral("修改"), Panel[i]);
        btnDel[i] = MakeNamed<QPushButton>(qPrintable(QStringLiteral("btnDel") + n), QStringLiteral("删除"), Panel[i]);
        auto *buttons = new QHBoxLayout;
        for (QPushButton *b : {btnNew[i], btnEdit[i], btnDel[i]}) {
            // Not auto-default, so none of the twelve buttons becomes the dialog's default for the
            // Enter key.
            b->setAutoDefault(false);
            buttons->addWidget(b);
        }
        buttons->addStretch();
        auto *lay = new QVBoxLayout(Panel[i]);
        lay->addLayout(buttons);
        lay->addWidget(Grid[i], 1);
        // Row i / 2, column i % 2: kinds 1 and 2 on top, 3 and 4 below.
        grid->addWidget(Panel[i], i / 2, i % 2);

        // The kind is captured by value, so each panel's buttons act only on their own list.
        OnClick(btnNew[i], [this, kind] { newClick(kind); });
        OnClick(btnEdit[i], [this, kind] { editClick(kind); });
        OnClick(btnDel[i], [this, kind] { delClick(kind); });
        ConnectGuarded(Grid[i], &QAbstractItemView::doubleClicked, this, [this, kind] { editClick(kind); });
    }
    resize(760, 560);
    // All four lists are read as soon as the dialog is built.
    for (int kind = 1; kind <= 4; ++kind)
        OpenKind(kind);
}

void TfrmYiWuTZset::OpenKind(int kind, const QString &moveTo)
{
    // kind must be 1 to 4; the cursor moves only for an open query and a non-empty code.
    Dataset *q = Qry[kind - 1];
    dmData->OpenQuery(CharacteristicStore::ListSql(kind), q);
    if (q->active() && !moveTo.isEmpty())
        q->locate(QStringLiteral("F_code"), moveTo);
}

void TfrmYiWuTZset::newClick(int kind)
{
    CharacteristicRow fresh;
    // A next code is proposed before the dialog opens; afterwards the list moves to whatever
    // SavedCode reports.
    fresh.code = CharacteristicStore(*dmData).NextCode(kind);
    TDLGaddSet1 dlg(kind, fresh, this);
    if (ExecModal(&dlg) == QDialog::Accepted)
        OpenKind(kind, dlg.SavedCode());
}

void TfrmYiWuTZset::editClick(int kind)
{
    Dataset *q = Qry[kind - 1];
    if (!q->active() || q->isEmpty()) {
        ShowMess(CharacteristicStore::Texts(kind).words + QStringLiteral("为空，没有记录需要修改！"), MessInfo);
        return;
    }
    // The row is copied before the dialog opens, so its code is still known when the dialog ends
    // without saving.
    const CharacteristicRow row = CharacteristicStore::RowOf(*q);
    TDLGaddSet1 dlg(kind, row, this);
    if (ExecModal(&dlg) == QDialog::Accepted)
        OpenKind(kind, dlg.SavedCode());
    else if (dlg.HadConflict()) // the grid shows what another counter stored
        OpenKind(kind, row.code);
}

void TfrmYiWuTZset::delClick(int kind)
{
    Dataset *q = Qry[kind - 1];
    const QString words = CharacteristicStore::Texts(kind).words;
    if (!q->active() || q->isEmpty()) {
        ShowMess(words + QStringLiteral("为空，没有记录需要删除！"), MessInfo);
        return;
    }
    // An answer of 2 leaves the row.
    if (ShowMess(QStringLiteral("真的要删除当前") + words + QStringLiteral(" ") +
                     q->asString(QStringLiteral("F_name")) + QStringLiteral("吗？"),
                 MessQuestion) == 2)
        return;
    const CharacteristicRow row = CharacteristicStore::RowOf(*q);
    // Three outcomes, as for prices: reload; warn and reload on the row's code; or show the
    // failure, with its specific cause on a second line when there is one.
    switch (CharacteristicStore(*dmData).Delete(row)) {
    case CharacteristicStore::DeleteOutcome::Deleted: OpenKind(kind); return;
    case CharacteristicStore::DeleteOutcome::Changed:
        // Nothing was deleted; the grid shows the row as it is now, or without it.
        ShowMess(ChangedByOtherText, MessWarning);
        OpenKind(kind, row.code);
        return;
    case CharacteristicStore::DeleteOutcome::Failed: {
        const QString cause = SaveFailureText();
        ShowMess(cause == DmText::SaveFailed ? DmText::DeleteFailed : DmText::DeleteFailed + QLatin1Char('\n') + cause,
                 MessError);
        return;
    }
    }
}

void TfrmYiWuTZset::EscapePressed()
{
    // Answer 1 closes the dialog.
    if (ShowMess(QStringLiteral("真的要退 \"") + windowTitle() + QStringLiteral("\" 操作界面吗？"), MessQuestion) == 1)
        reject();
}
