/*
 * Lets the clerk pick a folder: a drive list sets the root of a folder-only tree, a click in the
 * tree writes that folder's path into an edit, and the edit's trimmed text is the answer. The
 * constructor opens on the drive and folder of the given path. Choose runs the dialog modally and
 * returns that text, or the given path unchanged when the dialog is not accepted.
 */
#include "uDlgSelectPath.h"
#include "Modal.h"
#include "WidgetSupport.h"
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeView>
#include <QVBoxLayout>

TDlgSelectPath::TDlgSelectPath(const QString &path, QWidget *parent) : TCounterDialog(parent)
{
    setObjectName(QStringLiteral("DlgSelectPath"));
    setWindowTitle(QStringLiteral("选择文件路径"));
    resize(420, 420);

    NAMED(cbbDrive, this);
    NAMED(tvFolder, this);
    NAMED(edtPath, this);
    NAMED(btnOK, QStringLiteral("确定"), this);
    NAMED(btnCancel, QStringLiteral("取消"), this);
    btnOK->setAutoDefault(false);
    btnCancel->setAutoDefault(false);

    m_model = new QFileSystemModel(this);
    // Folders and drives only, without "." and "..", so the tree never shows files.
    m_model->setFilter(QDir::AllDirs | QDir::NoDotAndDotDot | QDir::Drives);
    // An empty root path makes the model list from the top, so every drive has an index that
    // showDrive can root the tree at.
    m_model->setRootPath(QString());
    tvFolder->setModel(m_model);
    // Only column 0, the name, stays visible; the size, type and date columns are hidden.
    for (int c = 1; c < m_model->columnCount(); ++c)
        tvFolder->hideColumn(c);
    tvFolder->header()->hide();

    for (const QFileInfo &d : QDir::drives())
        cbbDrive->addItem(QDir::toNativeSeparators(d.absoluteFilePath()));

    auto *lay = new QVBoxLayout(this);
    auto *driveRow = new QHBoxLayout;
    driveRow->addWidget(new QLabel(QStringLiteral("驱动器:"), this));
    driveRow->addWidget(cbbDrive, 1);
    lay->addLayout(driveRow);
    lay->addWidget(tvFolder, 1);
    lay->addWidget(new QLabel(QStringLiteral("路径名："), this));
    lay->addWidget(edtPath);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnOK);
    buttons->addWidget(btnCancel);
    lay->addLayout(buttons);

    // Opens on the drive of the given path and, when that folder exists, on the folder.
    const QString given = path.trimmed();
    QString drive = QDir::rootPath();
    // Keeps the last drive whose text starts the given path, ignoring case and separators:
    // "d:\data" with items "C:\" and "D:\" compares "d:/data" with "D:/" and picks "D:\". With no
    // match, or an empty path, the system root stays.
    for (int i = 0; i < cbbDrive->count(); ++i)
        if (!given.isEmpty() && QDir::fromNativeSeparators(given).startsWith(
                                    QDir::fromNativeSeparators(cbbDrive->itemText(i)), Qt::CaseInsensitive))
            drive = cbbDrive->itemText(i);
    cbbDrive->setCurrentText(QDir::toNativeSeparators(drive));
    // Called here because textActivated only fires on the clerk's own choice, not on
    // setCurrentText.
    showDrive(drive);
    edtPath->setText(given);
    // Only an existing folder is selected and scrolled to; any other path is still left in the
    // edit as typed.
    if (!given.isEmpty() && QFileInfo(given).isDir()) {
        const QModelIndex i = m_model->index(given);
        tvFolder->setCurrentIndex(i);
        tvFolder->scrollTo(i);
    }

    connect(cbbDrive, &QComboBox::textActivated, this, &TDlgSelectPath::showDrive);
    // A click overwrites whatever was typed with the clicked folder's path in native separators.
    connect(tvFolder, &QTreeView::clicked, this,
            [this](const QModelIndex &i) { edtPath->setText(QDir::toNativeSeparators(m_model->filePath(i))); });
    connect(btnOK, &QPushButton::clicked, this, &QDialog::accept);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
}

void TDlgSelectPath::showDrive(const QString &drive)
{
    // The combo holds native separators; the model is asked with "/" ones.
    tvFolder->setRootIndex(m_model->index(QDir::fromNativeSeparators(drive)));
}

QString TDlgSelectPath::chosenPath() const { return edtPath->text().trimmed(); }

QString TDlgSelectPath::Choose(const QString &path, QWidget *parent)
{
    TDlgSelectPath dlg(path, parent);
    // The dialog lives on the stack, so chosenPath is read before it is destroyed.
    return ExecModal(&dlg) == QDialog::Accepted ? dlg.chosenPath() : path;
}
