/*
 * A dialog for entering or changing one garment line of an order. Execute takes a mode, a source
 * dataset to read from and a target dataset to write to. In NewChosen mode fill reads a catalogue
 * row and a confirm appends a line; otherwise fill reads a line's own fields and a confirm edits
 * the target's current row. Changing the price, rate or quantity recomputes the amount through
 * OrderStore::LineAmount, except while fill is setting the fields. Button1Click checks the figures
 * in a fixed order and only then writes, posts and accepts.
 */
#include "uDLGaddYWinfo.h"
#include "DataDm.h"
#include "Dataset.h"
#include "EnterMovesFocus.h"
#include "Modal.h"
#include "Money.h"
#include "OrderBoxes.h"
#include "OrderStore.h"
#include "SupportLib.h"
#include "WidgetSupport.h"
#include "uDLGcodeNewXZ.h"
#include "uDLGselectCheckStr.h"
#include <QApplication>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

TDLGaddYWinfo::TDLGaddYWinfo(QWidget *parent) : TCounterDialog(parent)
{
    setObjectName(QStringLiteral("DLGaddYWinfo"));

    auto *heading = new QLabel(QStringLiteral("洗涤服务信息"), this);
    QFont hf = font();
    hf.setBold(true);
    hf.setPointSizeF(hf.pointSizeF() * 1.3);
    heading->setFont(hf);
    // Shows the item code; Button1Click stores this label's text as the line's F_YWcode.
    NAMED(lblYWcode, this);
    lblYWcode->setFont(hf);
    lblYWcode->setStyleSheet(QStringLiteral("color: #c00000"));
    auto *head = new QHBoxLayout;
    head->addWidget(heading);
    head->addStretch(1);
    head->addWidget(new QLabel(QStringLiteral("NO."), this));
    head->addWidget(lblYWcode);

    auto *item = new QGroupBox(QStringLiteral("衣物信息"), this);
    NAMED(edtFWtype, item);
    NAMED(edtYWname, item);
    // Type and name only show what the source row holds and are written back unchanged; without
    // focus, Enter and Tab pass over them.
    for (QLineEdit *e : {edtFWtype, edtYWname}) {
        e->setReadOnly(true);
        e->setFocusPolicy(Qt::NoFocus);
        QPalette p = e->palette();
        p.setColor(QPalette::Base, QColor(0, 255, 255));
        e->setPalette(p);
    }
    auto *gi = new QGridLayout(item);
    gi->addWidget(new QLabel(QStringLiteral("类    型："), item), 0, 0);
    gi->addWidget(edtFWtype, 0, 1);
    gi->addWidget(new QLabel(QStringLiteral("名    称："), item), 0, 2);
    gi->addWidget(edtYWname, 0, 3);

    auto *extra = new QGroupBox(QStringLiteral("附件属性"), this);
    NAMED(cbbYanse, extra);
    NAMED(edtFujian, extra);
    NAMED(sbFujian, extra);
    NAMED(cbbPinPai, extra);
    NAMED(edtXiaCi, extra);
    NAMED(sbXiaCi, extra);
    NAMED(cbbYWguahao, extra);
    NAMED(sbGuaHao, extra);
    NAMED(Memo1, extra);
    // Editable, so the clerk may type a value missing from the pick list; the current text is
    // trimmed and stored.
    for (QComboBox *c : {cbbYanse, cbbPinPai, cbbYWguahao})
        c->setEditable(true);
    // Tab reaches each pick button after its box (Enter goes from box to box); the mouse does
    // not take the focus from the box.
    for (QToolButton *b : {sbFujian, sbXiaCi, sbGuaHao}) {
        b->setText(QStringLiteral("..."));
        b->setFocusPolicy(Qt::TabFocus);
    }
    sbGuaHao->setToolTip(QStringLiteral("增加挂号"));
    Memo1->setFixedHeight(48);
    // Puts a box and its pick button on one row, with the box taking the spare width.
    auto withButton = [extra](QWidget *w, QToolButton *b) {
        auto *h = new QHBoxLayout;
        h->setSpacing(2);
        h->addWidget(w, 1);
        h->addWidget(b);
        Q_UNUSED(extra);
        return h;
    };
    auto *ge = new QGridLayout(extra);
    ge->addWidget(new QLabel(QStringLiteral("颜    色："), extra), 0, 0);
    ge->addWidget(cbbYanse, 0, 1);
    ge->addWidget(new QLabel(QStringLiteral("附    件："), extra), 0, 2);
    ge->addLayout(withButton(edtFujian, sbFujian), 0, 3);
    ge->addWidget(new QLabel(QStringLiteral("品    牌："), extra), 1, 0);
    ge->addWidget(cbbPinPai, 1, 1);
    ge->addWidget(new QLabel(QStringLiteral("瑕    疵："), extra), 1, 2);
    ge->addLayout(withButton(edtXiaCi, sbXiaCi), 1, 3);
    ge->addWidget(new QLabel(QStringLiteral("挂衣编号："), extra), 2, 0);
    ge->addLayout(withButton(cbbYWguahao, sbGuaHao), 2, 1);
    ge->addWidget(new QLabel(QStringLiteral("备注信息："), extra), 3, 0, Qt::AlignTop);
    ge->addWidget(Memo1, 3, 1, 1, 3);
    ge->setColumnStretch(1, 1);
    ge->setColumnStretch(3, 1);

    auto *price = new QGroupBox(QStringLiteral("服务价格"), this);
    NAMED(cePrice, price, 4);
    NAMED(rceRate, price);
    MakeNumberBox(rceRate, 2, 0, 1);
    NAMED(rceAmount, price);
    // The box lets a negative quantity be typed; Button1Click refuses any quantity that is not
    // above zero.
    MakeNumberBox(rceAmount, 2, -1e6, 1e6);
    NAMED(ceTotalPrice, price, 4);
    auto *gp = new QGridLayout(price);
    gp->addWidget(new QLabel(QStringLiteral("原    价："), price), 0, 0);
    gp->addWidget(cePrice, 0, 1);
    gp->addWidget(new QLabel(QStringLiteral("折    扣："), price), 0, 2);
    gp->addWidget(rceRate, 0, 3);
    gp->addWidget(new QLabel(QStringLiteral("数    量："), price), 1, 0);
    gp->addWidget(rceAmount, 1, 1);
    gp->addWidget(new QLabel(QStringLiteral("金    额："), price), 1, 2);
    gp->addWidget(ceTotalPrice, 1, 3);
    gp->setColumnStretch(1, 1);
    gp->setColumnStretch(3, 1);

    NAMED(DBNavigator1, this);
    auto *nav = new QHBoxLayout(DBNavigator1);
    nav->setContentsMargins(0, 0, 0, 0);
    nav->setSpacing(1);
    NAMED(nbFirst, DBNavigator1);
    NAMED(nbPrior, DBNavigator1);
    NAMED(nbNext, DBNavigator1);
    NAMED(nbLast, DBNavigator1);
    // Each button passes a step to navigate: -2 first, -1 prior, 1 next, 2 last.
    const QList<QPair<QToolButton *, QString>> navButtons{{nbFirst, QStringLiteral("|◀")},
                                                          {nbPrior, QStringLiteral("◀")},
                                                          {nbNext, QStringLiteral("▶")},
                                                          {nbLast, QStringLiteral("▶|")}};
    for (const auto &b : navButtons) {
        b.first->setText(b.second);
        b.first->setFocusPolicy(Qt::NoFocus);
        nav->addWidget(b.first);
    }
    NAMED(Button1, QStringLiteral("确定"), this);
    NAMED(Button2, QStringLiteral("取消"), this);
    // Without auto-default, Enter pressed in a box moves the focus instead of pressing a button.
    Button1->setAutoDefault(false);
    Button2->setAutoDefault(false);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(DBNavigator1);
    buttons->addStretch(1);
    buttons->addWidget(Button1);
    buttons->addWidget(Button2);

    auto *lay = new QVBoxLayout(this);
    lay->addLayout(head);
    lay->addWidget(item);
    lay->addWidget(extra);
    lay->addWidget(price);
    lay->addLayout(buttons);

    // One chain from colour to the OK button, each pick button coming right after its box.
    setTabOrder(cbbYanse, edtFujian);
    setTabOrder(edtFujian, sbFujian);
    setTabOrder(sbFujian, cbbPinPai);
    setTabOrder(cbbPinPai, edtXiaCi);
    setTabOrder(edtXiaCi, sbXiaCi);
    setTabOrder(sbXiaCi, cbbYWguahao);
    setTabOrder(cbbYWguahao, sbGuaHao);
    setTabOrder(sbGuaHao, Memo1);
    setTabOrder(Memo1, cePrice);
    setTabOrder(cePrice, rceRate);
    setTabOrder(rceRate, rceAmount);
    setTabOrder(rceAmount, ceTotalPrice);
    setTabOrder(ceTotalPrice, Button1);

    // The pick lists come from the colour, brand and hanger queries in OrderStore.
    RefillOnFocus(cbbYanse, *dmData, OrderStore::ColoursSql());
    RefillOnFocus(cbbPinPai, *dmData, OrderStore::BrandsSql());
    RefillOnFocus(cbbYWguahao, *dmData, OrderStore::HangersSql());
    // Any change to price, rate or quantity recomputes the amount, so an amount typed by hand is
    // replaced at the next such change.
    for (QDoubleSpinBox *b : {static_cast<QDoubleSpinBox *>(cePrice), rceRate, rceAmount})
        connect(b, &QDoubleSpinBox::valueChanged, this, [this] { recompute(); });
    // The chooser gets the current text and its result replaces the box's text.
    OnClick(sbFujian, [this] {
        edtFujian->setText(TDLGselectCheckStr::Choose(edtFujian->text(), 1, QStringLiteral("附件项目列表"), this));
    });
    OnClick(sbXiaCi, [this] {
        edtXiaCi->setText(TDLGselectCheckStr::Choose(edtXiaCi->text(), 3, QStringLiteral("瑕疵项目列表"), this));
    });
    // An empty result leaves the hanger box as it was.
    OnClick(sbGuaHao, [this] {
        const QString chosen =
            TDLGcodeNewXZ::Choose(QStringLiteral("YWguahao"), cbbYWguahao, QStringLiteral("挂号资料"));
        if (!chosen.isEmpty())
            cbbYWguahao->setCurrentText(chosen);
    });
    OnClick(nbFirst, [this] { navigate(-2); });
    OnClick(nbPrior, [this] { navigate(-1); });
    OnClick(nbNext, [this] { navigate(1); });
    OnClick(nbLast, [this] { navigate(2); });
    OnClick(Button1, &TDLGaddYWinfo::Button1Click);
    connect(Button2, &QPushButton::clicked, this, &QDialog::reject);
    // Enter in the remarks moves on too: a line's remark is one line.
    Memo1->installEventFilter(this);
    resize(560, sizeHint().height());
}

TDLGaddYWinfo::~TDLGaddYWinfo() = default;

bool TDLGaddYWinfo::Execute(int mode, Dataset *source, Dataset *target)
{
    m_mode = mode;
    m_source = source;
    m_target = target;
    // The navigator is hidden for a new line, since the source then is the catalogue row it was
    // chosen from.
    setWindowTitle(mode == NewChosen ? QStringLiteral("衣物服务信息 - 新增") : QStringLiteral("衣物服务信息 - 修改"));
    DBNavigator1->setVisible(mode != NewChosen);
    fill();
    cbbYanse->setFocus();
    // True only when OK was accepted, which happens after the target row was posted.
    return ExecModal(this) == QDialog::Accepted;
}

void TDLGaddYWinfo::fill()
{
    // Keeps the valueChanged handlers from recomputing while the fields are set one at a time;
    // otherwise the amount would be computed from a new price with the previous row's rate.
    m_filling = true;
    const Dataset &s = *m_source;
    // An empty source gives empty texts and zero figures.
    auto text = [&s](const char *f) { return s.isEmpty() ? QString() : s.asString(QLatin1String(f)); };
    auto number = [&s](const char *f) { return s.isEmpty() ? 0.0 : s.asFloat(QLatin1String(f)); };
    // A new line takes the catalogue's price and rate with a quantity of 1; for example price 20
    // and rate 0.8 give an amount of 20 × 1 × 0.8 = 16 once recompute runs.
    if (m_mode == NewChosen) {
        lblYWcode->setText(text("F_code"));
        edtFWtype->setText(text("F_type"));
        edtYWname->setText(text("F_name"));
        for (QComboBox *c : {cbbYanse, cbbPinPai, cbbYWguahao})
            c->setCurrentText(QString());
        edtFujian->clear();
        edtXiaCi->clear();
        Memo1->clear();
        cePrice->setValue(number("F_price"));
        rceRate->setValue(number("F_rate"));
        rceAmount->setValue(1);
        m_filling = false;
        // Runs after the flag is cleared, because recompute does nothing while it is set.
        recompute();
        return;
    }
    lblYWcode->setText(text("F_YWcode"));
    edtFWtype->setText(text("F_FWtype"));
    edtYWname->setText(text("F_YWname"));
    cbbYanse->setCurrentText(text("F_yanse"));
    edtFujian->setText(text("F_fujian"));
    cbbPinPai->setCurrentText(text("F_pinPai"));
    edtXiaCi->setText(text("F_xiaci"));
    cbbYWguahao->setCurrentText(text("F_YWguahao"));
    Memo1->setPlainText(text("F_memo1"));
    cePrice->setValue(number("F_price"));
    rceRate->setValue(number("F_rate"));
    rceAmount->setValue(number("F_amount"));
    // The stored amount may have been set by hand.
    ceTotalPrice->setValue(number("F_totalprice"));
    m_filling = false;
}

void TDLGaddYWinfo::recompute()
{
    if (m_filling)
        return;
    ceTotalPrice->setValue(OrderStore::LineAmount(cePrice->value(), rceRate->value(), rceAmount->value()));
}

void TDLGaddYWinfo::navigate(int step)
{
    // Without a source or with an empty one the buttons do nothing; otherwise fill overwrites
    // every field from the new current row, and edits not yet confirmed are lost.
    if (!m_source || m_source->isEmpty())
        return;
    switch (step) {
    case -2: m_source->first(); break;
    case -1: m_source->prior(); break;
    case 1: m_source->next(); break;
    default: m_source->last(); break;
    }
    fill();
}

void TDLGaddYWinfo::Button1Click()
{
    // The checks run rate, quantity, price, amount; the first one failing shows its message, takes
    // the focus to that box and writes nothing.
    if (!(rceRate->value() > 0)) {
        ShowMess(QStringLiteral("折扣必须大于0！"), MessInfo);
        rceRate->setFocus();
        return;
    }
    if (!(rceAmount->value() > 0)) {
        ShowMess(QStringLiteral("衣物数量必须大于0！"), MessInfo);
        rceAmount->setFocus();
        return;
    }
    // A negative price or amount would pay money out at the counter.
    if (cePrice->value() < 0) {
        ShowMess(QStringLiteral("单价不能为负数！"), MessInfo);
        cePrice->setFocus();
        return;
    }
    if (ceTotalPrice->value() < 0) {
        ShowMess(QStringLiteral("金额不能为负数！"), MessInfo);
        ceTotalPrice->setFocus();
        return;
    }
    // In edit mode the row changed is whatever row the target is on at this moment.
    Dataset &t = *m_target;
    if (m_mode == NewChosen)
        t.append();
    else
        t.edit();
    // Code, name and type are stored as shown; the typed and picked texts and the remark are
    // trimmed first.
    t.setValue(QStringLiteral("F_YWcode"), lblYWcode->text());
    t.setValue(QStringLiteral("F_YWname"), edtYWname->text());
    t.setValue(QStringLiteral("F_FWtype"), edtFWtype->text());
    t.setValue(QStringLiteral("F_YWguahao"), cbbYWguahao->currentText().trimmed());
    t.setValue(QStringLiteral("F_pinPai"), cbbPinPai->currentText().trimmed());
    t.setValue(QStringLiteral("F_yanse"), cbbYanse->currentText().trimmed());
    t.setValue(QStringLiteral("F_memo1"), Memo1->toPlainText().trimmed());
    t.setValue(QStringLiteral("F_fujian"), edtFujian->text().trimmed());
    t.setValue(QStringLiteral("F_xiaci"), edtXiaCi->text().trimmed());
    // Price and amount are rounded by RoundMoney, while rate and quantity are stored as entered.
    t.setValue(QStringLiteral("F_price"), RoundMoney(cePrice->value()));
    t.setValue(QStringLiteral("F_rate"), rceRate->value());
    t.setValue(QStringLiteral("F_amount"), rceAmount->value());
    t.setValue(QStringLiteral("F_totalprice"), RoundMoney(ceTotalPrice->value()));
    t.post();
    accept();
}

void TDLGaddYWinfo::EscapePressed()
{
    // Only the answer 1 closes the dialog, and nothing is written to the target.
    if (ShowMess(QStringLiteral("真的要退 \"") + windowTitle() + QStringLiteral("\" 操作界面吗？"), MessQuestion) == 1)
        reject();
}

bool TDLGaddYWinfo::eventFilter(QObject *watched, QEvent *event)
{
    // Enter and Return in the remarks move to the next control instead of starting a new line;
    // every other key and watched object goes on to the base filter.
    if (watched == Memo1 && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            EnterMovesFocus::MoveToNextControl(this);
            return true;
        }
    }
    return TCounterDialog::eventFilter(watched, event);
}
