/*
 * Edits one washing-price item in one of three modes: 1 new, 2 edit the price list's current row,
 * 3 copy that row under a fresh code; any other mode is run as 1. The boxes are filled by fillFrom
 * from a PriceItem, taken from the list's current row or from a blank with PriceStore's next code,
 * and readItem collects them back. Button1Click sends the item to PriceStore::Save and turns each
 * outcome into a message with a focused box. On success it emits saved, then starts the next entry
 * or accepts. Opened from the price list in edit mode, the navigator moves the list's cursor and
 * refills the boxes; AddForPicker runs a new-item editor for a picker and returns what it saved.
 */
#include "ufrmYiWuJGedit.h"
#include "DataDm.h"
#include "Dataset.h"
#include "FormatFloat.h"
#include "Modal.h"
#include "PriceStore.h"
#include "SupportLib.h"
#include "WidgetSupport.h"
#include "uDLGcodeNewXZ.h"
#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QEvent>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

namespace {
// A number box that shows its value through a display pattern ("￥,0.00##").
class PatternSpinBox : public QDoubleSpinBox {
public:
    PatternSpinBox(const QString &pattern, QWidget *parent) : QDoubleSpinBox(parent), m_pattern(pattern) {}
    // The shown text comes from FormatFloat with the pattern given at construction.
    QString textFromValue(double v) const override { return FormatFloat(m_pattern, v); }
    // The currency sign and commas are stripped before converting: "￥1,234.50" becomes "1234.50",
    // which reads as 1234.5.
    double valueFromText(const QString &text) const override { return plain(text).toDouble(); }
    // With decimals() at 4, "1.23456" is Invalid for its fifth decimal, and so is any value above
    // maximum().
    QValidator::State validate(QString &text, int &) const override
    {
        const QString p = plain(text);
        // A lone "-" or "." stays Intermediate so typing can continue from it.
        if (p.isEmpty() || p == QLatin1String("-") || p == QLatin1String("."))
            return QValidator::Intermediate;
        bool ok = false;
        const double v = p.toDouble(&ok);
        if (!ok)
            return QValidator::Invalid;
        const int dot = p.indexOf(QLatin1Char('.'));
        if (dot >= 0 && p.size() - dot - 1 > decimals())
            return QValidator::Invalid;
        return v > maximum() ? QValidator::Invalid : QValidator::Acceptable;
    }

private:
    // Takes the text by value, so the caller's string is left untouched.
    static QString plain(QString t)
    {
        t.remove(QStringLiteral("￥"));
        t.remove(QLatin1Char(','));
        return t.trimmed();
    }
    QString m_pattern;
};

// The text of the explanation panel that the 详细 button shows and hides.
const QString DetailText =
    QStringLiteral("最低折扣是本项目的价格系数：收取衣物时，衣物行的金额 = 单价 × 数量 × 最低折扣"
                   "（1 为按原价收取，0.8 为八折）。会员卡的折扣不与它叠加；需要时可在衣物行上修改该行的折扣。");
} // namespace

TfrmYiWuJGedit::TfrmYiWuJGedit(int mode, Dataset *list, Caller caller, QWidget *parent)
    : TCounterDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint),
      m_mode(mode), m_list(list), m_caller(caller)
{
    setObjectName(QStringLiteral("frmYiWuJGedit"));
    NAMED(cbbtype, this);
    // Typed text is shown but never added to the combo's items.
    cbbtype->setEditable(true);
    cbbtype->setInsertPolicy(QComboBox::NoInsert);
    NAMED(sbType, this);
    sbType->setText(QStringLiteral("…"));
    sbType->setToolTip(QStringLiteral("增加类型资料"));
    NAMED(edtcode, this);
    edtcode->setReadOnly(true);
    NAMED(edtname, this);
    NAMED(cbbunit, this);
    cbbunit->setEditable(true);
    cbbunit->setInsertPolicy(QComboBox::NoInsert);
    NAMED(sbUnit, this);
    sbUnit->setText(QStringLiteral("…"));
    sbUnit->setToolTip(QStringLiteral("增加单位资料"));
    // The price allows 4 decimals within ±99999999 and has no step arrows.
    ceprice = new PatternSpinBox(QStringLiteral("￥,0.00##;-￥,0.00##"), this);
    ceprice->setObjectName(QStringLiteral("ceprice"));
    ceprice->setDecimals(4);
    ceprice->setRange(-99999999.0, 99999999.0);
    ceprice->setButtonSymbols(QAbstractSpinBox::NoButtons);
    ceprice->setAlignment(Qt::AlignRight);
    rceRate = new PatternSpinBox(QStringLiteral("0.####"), this);
    rceRate->setObjectName(QStringLiteral("rceRate"));
    rceRate->setDecimals(4);
    // The rate is kept between 0 and 1 and steps by 0.05.
    rceRate->setRange(0.0, 1.0);
    rceRate->setSingleStep(0.05);
    rceRate->setAlignment(Qt::AlignRight);
    NAMED(lblRateNote, QStringLiteral("注：0.8为八折"), this);
    lblRateNote->setStyleSheet(QStringLiteral("color: red;"));
    NAMED(Memo1, this);
    // Tab leaves the memo instead of inserting a tab character.
    Memo1->setTabChangesFocus(true);
    Memo1->setFixedHeight(64);
    NAMED(cbFlag, QStringLiteral("停止服务"), this);
    NAMED(CheckBox1, QStringLiteral("连续新增"), this);
    NAMED(Button1, QStringLiteral("确定"), this);
    NAMED(Button2, QStringLiteral("取消"), this);
    Button1->setAutoDefault(false);
    Button2->setAutoDefault(false);
    NAMED(SpeedButton1, this);
    SpeedButton1->setText(QStringLiteral("详细"));
    SpeedButton1->setCheckable(true);

    NAMED(DBNavigator1, this);
    auto *nav = new QHBoxLayout(DBNavigator1);
    nav->setContentsMargins(0, 0, 0, 0);
    nav->setSpacing(2);
    // Each entry binds a member reference, so the loop assigns nbFirst through nbLast.
    const struct {
        QToolButton *&b;
        const char *name;
        QStyle::StandardPixmap icon;
        const char *tip;
    } navButtons[] = {{nbFirst, "nbFirst", QStyle::SP_MediaSkipBackward, "首项"},
                      {nbPrior, "nbPrior", QStyle::SP_MediaSeekBackward, "前项"},
                      {nbNext, "nbNext", QStyle::SP_MediaSeekForward, "后项"},
                      {nbLast, "nbLast", QStyle::SP_MediaSkipForward, "末项"}};
    int how = 0;
    for (const auto &n : navButtons) {
        n.b = MakeNamed<QToolButton>(n.name, DBNavigator1);
        n.b->setIcon(style()->standardIcon(n.icon));
        n.b->setToolTip(QString::fromUtf8(n.tip));
        n.b->setFocusPolicy(Qt::NoFocus);
        nav->addWidget(n.b);
        // h is captured by value: 0 first, 1 prior, 2 next, 3 last, matching the cases in
        // navigate.
        const int h = how++;
        ConnectGuarded(n.b, &QToolButton::clicked, this, [this, h] { navigate(h); });
    }

    NAMED(pDetail, this);
    pDetail->setFrameShape(QFrame::StyledPanel);
    NAMED(lblDetail, DetailText, pDetail);
    lblDetail->setWordWrap(true);
    // Both the panel and its label are watched, so a double-click anywhere on the explanation
    // reaches eventFilter.
    lblDetail->installEventFilter(this);
    pDetail->installEventFilter(this);
    auto *dl = new QVBoxLayout(pDetail);
    dl->addWidget(lblDetail);
    pDetail->setVisible(false);

    auto *g = new QGridLayout;
    int row = 0;
    auto label = [this](const QString &t) { return new QLabel(t, this); };
    auto withButton = [](QWidget *box, QToolButton *b) {
        auto *h = new QHBoxLayout;
        h->setSpacing(2);
        h->addWidget(box, 1);
        h->addWidget(b);
        return h;
    };
    g->addWidget(label(QStringLiteral("类    型")), row, 0);
    g->addLayout(withButton(cbbtype, sbType), row++, 1);
    g->addWidget(label(QStringLiteral("编    号")), row, 0);
    g->addWidget(edtcode, row++, 1);
    g->addWidget(label(QStringLiteral("名    称")), row, 0);
    g->addWidget(edtname, row++, 1);
    g->addWidget(label(QStringLiteral("单    位")), row, 0);
    g->addLayout(withButton(cbbunit, sbUnit), row++, 1);
    g->addWidget(label(QStringLiteral("单    价")), row, 0);
    g->addWidget(ceprice, row++, 1);
    g->addWidget(label(QStringLiteral("最低折扣")), row, 0);
    auto *rateRow = new QHBoxLayout;
    rateRow->addWidget(rceRate, 1);
    rateRow->addWidget(lblRateNote);
    rateRow->addWidget(SpeedButton1);
    g->addLayout(rateRow, row++, 1);
    g->addWidget(label(QStringLiteral("备注信息")), row, 0, Qt::AlignTop);
    g->addWidget(Memo1, row++, 1);
    g->addWidget(cbFlag, row++, 1);
    g->setColumnStretch(1, 1);

    auto *buttons = new QHBoxLayout;
    buttons->addWidget(CheckBox1);
    buttons->addWidget(DBNavigator1);
    buttons->addStretch();
    buttons->addWidget(Button1);
    buttons->addWidget(Button2);
    auto *lay = new QVBoxLayout(this);
    lay->addWidget(pDetail);
    lay->addLayout(g);
    lay->addLayout(buttons);
    setMinimumWidth(400);

    // The type and unit drop-downs are refilled from their queries when the boxes take focus.
    RefillOnFocus(cbbtype, *dmData, PriceStore::TypeOptionsSql());
    RefillOnFocus(cbbunit, *dmData, PriceStore::UnitOptionsSql());
    OnClick(sbType,
            [this] { TDLGcodeNewXZ::Choose(QStringLiteral("fwtype"), cbbtype, QStringLiteral("服务类型资料")); });
    OnClick(sbUnit, [this] { TDLGcodeNewXZ::Choose(QStringLiteral("unit"), cbbunit, QStringLiteral("单位资料")); });
    connect(SpeedButton1, &QToolButton::toggled, this, [this](bool on) {
        pDetail->setVisible(on);
        adjustSize(); // the fields keep their room under the explanation
    });
    OnClick(Button1, &TfrmYiWuJGedit::Button1Click);
    connect(Button2, &QPushButton::clicked, this, &QDialog::reject);

    // Only a price-list caller that passed a list counts as coming from the list; a picker never
    // does.
    const bool fromList = m_caller == Caller::PriceList && m_list;
    switch (m_mode) {
    case 2:
        setWindowTitle(QStringLiteral("衣物洗涤价格 - 修改"));
        CheckBox1->setVisible(false);
        DBNavigator1->setVisible(fromList);
        fillFromList();
        break;
    case 3:
        setWindowTitle(QStringLiteral("衣物洗涤价格 - 复制新增"));
        CheckBox1->setVisible(false);
        DBNavigator1->setVisible(false);
        fillFromList();
        // The copy keeps every filled value but takes a new code.
        edtcode->setText(PriceStore(*dmData).NextCode());
        break;
    default:
        // Any unknown mode is stored as 1, so later checks for mode 1 hold for it too.
        m_mode = 1;
        setWindowTitle(QStringLiteral("衣物洗涤价格 - 新增"));
        // Opened from the picker the editor closes after its save: nothing to continue.
        CheckBox1->setVisible(fromList);
        DBNavigator1->setVisible(false);
        PriceItem blank;
        blank.code = PriceStore(*dmData).NextCode();
        fillFrom(blank);
        break;
    }
    setFocusProxy(edtname);
}

TfrmYiWuJGedit::NewItem TfrmYiWuJGedit::AddForPicker(QWidget *parent)
{
    // No list and Caller::Picker: fromList is false, so neither the continue box nor the navigator
    // shows.
    TfrmYiWuJGedit editor(1, nullptr, Caller::Picker, parent);
    ExecModal(&editor);
    // Returns m_last as the modal run left it; m_last is set only by a successful save.
    return editor.LastSaved();
}

void TfrmYiWuJGedit::fillFrom(const PriceItem &it)
{
    cbbtype->setEditText(it.type);
    edtcode->setText(it.code);
    edtname->setText(it.name);
    cbbunit->setEditText(it.unit);
    ceprice->setValue(it.price);
    rceRate->setValue(it.rate);
    Memo1->setPlainText(it.memo);
    cbFlag->setChecked(it.withdrawn);
}

void TfrmYiWuJGedit::fillFromList()
{
    // Without a list the boxes keep whatever they already show.
    if (!m_list)
        return;
    // m_shown keeps the row as read; a mode-2 save takes its id and asRead from it.
    m_shown = PriceStore::FromRow(*m_list);
    fillFrom(m_shown);
}

PriceItem TfrmYiWuJGedit::readItem() const
{
    PriceItem it;
    it.type = cbbtype->currentText();
    it.code = edtcode->text();
    it.name = edtname->text();
    it.unit = cbbunit->currentText();
    // The boxes' own limits would hide a typed value out of range: read what they show.
    it.price = ceprice->value();
    it.rate = rceRate->value();
    it.memo = Memo1->toPlainText();
    it.withdrawn = cbFlag->isChecked();
    return it;
}

void TfrmYiWuJGedit::navigate(int how)
{
    // Moving refills every box from the new row, so anything typed and not saved is overwritten.
    if (!m_list || !m_list->active())
        return;
    switch (how) {
    case 0: m_list->first(); break;
    case 1: m_list->prior(); break;
    case 2: m_list->next(); break;
    default: m_list->last(); break;
    }
    fillFromList();
}

void TfrmYiWuJGedit::Button1Click()
{
    // For the picker the editor adds one item: a press queued behind the closing save
    // stores nothing more.
    if (m_caller == Caller::Picker && m_last.saved)
        return;
    PriceItem it = readItem();
    if (m_mode == 2) {
        // The item the boxes show, checked against the row as it was read for them.
        it.id = m_shown.id;
        it.asRead = m_shown.asRead;
        // An id of 0 or below, as a shown row without an id gives, is reported as changed by
        // another counter, without saving.
        if (it.id <= 0) {
            ShowMess(ChangedByOtherText, MessWarning);
            return;
        }
    }
    const PriceStore::SaveResult r = PriceStore(*dmData).Save(it);
    switch (r.outcome) {
    case PriceStore::Outcome::Invalid: {
        QString text;
        // The code box takes focus unless a case below picks the box that failed.
        QWidget *box = edtcode;
        switch (r.check) {
        case PriceStore::Check::EmptyCode: text = QStringLiteral("编号不能为空！"); break;
        case PriceStore::Check::EmptyName: text = QStringLiteral("名称不能为空！"), box = edtname; break;
        case PriceStore::Check::PriceNotPositive: text = QStringLiteral("预售单价必须大于0！"), box = ceprice; break;
        case PriceStore::Check::RateNotPositive: text = QStringLiteral("最低折扣必须大于0！"), box = rceRate; break;
        case PriceStore::Check::RateAboveOne: text = QStringLiteral("最低折扣不能大于1！"), box = rceRate; break;
        case PriceStore::Check::Ok: break;
        }
        ShowMess(text, MessInfo);
        box->setFocus();
        return;
    }
    case PriceStore::Outcome::Changed:
        // The boxes keep what was typed; the clerk reopens the item and enters it again.
        m_conflict = true;
        ShowMess(ChangedByOtherText, MessWarning);
        return;
    case PriceStore::Outcome::Failed: ShowMess(SaveFailureText(), MessError); return;
    case PriceStore::Outcome::Saved: break;
    }
    edtcode->setText(r.code);
    // m_last records the save; the picker guard at the top and LastSaved both read it.
    m_last = {true, r.id, r.code};
    // saved is emitted for every successful save, including each one in continuous adding.
    Q_EMIT saved(r.code);
    // Continuous adding needs a price-list caller, mode 1 and the ticked 连续新增 box.
    if (m_caller == Caller::PriceList && m_mode == 1 && CheckBox1->isChecked()) {
        // The next entry starts from the saved item and gets a fresh code at its save.
        fillFrom(PriceStore(*dmData).Load(r.id));
        edtcode->setFocus();
        return;
    }
    accept();
}

bool TfrmYiWuJGedit::eventFilter(QObject *watched, QEvent *event)
{
    // A double-click toggles SpeedButton1, whose toggled handler hides the panel and resizes the
    // dialog.
    if ((watched == lblDetail || watched == pDetail) && event->type() == QEvent::MouseButtonDblClick) {
        SpeedButton1->toggle();
        return true;
    }
    return TCounterDialog::eventFilter(watched, event);
}

void TfrmYiWuJGedit::EscapePressed()
{
    // Only an answer of 1 closes, through Button2's reject; any other answer keeps the editor
    // open.
    if (ShowMess(QStringLiteral("真的要退 \"") + windowTitle() + QStringLiteral("\" 操作界面吗？"), MessQuestion) == 1)
        Button2->click();
}
