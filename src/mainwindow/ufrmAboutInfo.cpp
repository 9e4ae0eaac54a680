/*
 * Builds the "关于我们" dialog. It shows a centred title, which is the product title and version drawn
 * larger and bold, and one OK button that accepts the dialog.
 */
#include "ufrmAboutInfo.h"
#include "PubUnit.h"
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

TfrmAboutInfo::TfrmAboutInfo(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmAboutInfo"));
    setWindowTitle(QStringLiteral("关于我们"));
    lblTitle = new QLabel(ProductTitle + VersionText, this);
    lblTitle->setObjectName(QStringLiteral("lblTitle"));
    QFont f = lblTitle->font();
    // The size is scaled from the inherited font by 1.4, so 9 pt becomes 12.6 pt.
    f.setPointSizeF(f.pointSizeF() * 1.4);
    f.setBold(true);
    lblTitle->setFont(f);
    lblTitle->setAlignment(Qt::AlignCenter);
    btnOK = new QPushButton(QStringLiteral("确定"), this);
    btnOK->setObjectName(QStringLiteral("btnOK"));
    connect(btnOK, &QPushButton::clicked, this, &QDialog::accept);
    auto *lay = new QVBoxLayout(this);
    lay->addSpacing(16);
    lay->addWidget(lblTitle);
    lay->addSpacing(16);
    auto *row = new QHBoxLayout;
    // The stretches on both sides keep the OK button centred in its row.
    row->addStretch();
    row->addWidget(btnOK);
    row->addStretch();
    lay->addLayout(row);
    setMinimumWidth(360);
}
