/*
 * Edits a cloned report template tree in a dialog that has a drawing canvas, a property panel, a
 * data-field list and a snapshot undo stack. The canvas reads geometry through
 * modelRect/canvasRect and writes drags through setAttrNoUndo, while panel widgets route edits
 * through the setSelected* methods; m_filling stops refreshProps from writing its own values back.
 * Each edit pushes a serialized snapshot of the whole tree first and then calls changed, which
 * rebuilds the page tabs on structural edits, resizes and repaints the canvas and refreshes the
 * panel. Saving writes the tree and hands a clone to the report.
 */
#include "ReportDesigner.h"
#include "Barcode.h"
#include "PubUnit.h"
#include "ReportEngine.h"
#include "ReportProps.h"
#include "SupportLib.h"
#include "XmlNode.h"
#include "frxReport.h"
#include "gui/Modal.h"
#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFileDialog>
#include <QFontDialog>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QSplitter>
#include <QTabBar>
#include <QTableWidget>
#include <QToolBar>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

using namespace ReportProps;

namespace {

constexpr double kOffset = 20;   // space around the paper on the canvas
constexpr double kBandGap = 20;  // space between bands, as designers lay them
// Side of the filled resize square drawn at the selection's bottom-right corner; the mouse hit
// zone is twice this size.
constexpr double kHandle = 6;

// Tag names are compared case-insensitively here and in the other kind tests, so files that differ
// in letter case still match.
bool isPageElement(const XmlNode *n)
{
    return n && n->name().compare(QLatin1String("TfrxReportPage"), Qt::CaseInsensitive) == 0;
}
bool isBand(const XmlNode *n) { return n && ReportEngine::isBandElement(n->name()); }
bool isObject(const XmlNode *n) { return n && ReportEngine::isObjectElement(n->name()); }
// Both plain and system memos count as memos, so both get the text box, alignment, format and wrap
// controls.
bool isMemo(const XmlNode *n)
{
    return n && (n->name().compare(QLatin1String("TfrxMemoView"), Qt::CaseInsensitive) == 0 ||
                 n->name().compare(QLatin1String("TfrxSysMemoView"), Qt::CaseInsensitive) == 0);
}

// Gives one band kind as its element tag, its menu caption, and the prefix used to build unique
// names such as MasterData1.
struct BandInfo {
    const char *element;
    const char *caption;
    const char *prefix;
};
// The list order is the order of the add-band menu; it is built once and never changes.
const QList<BandInfo> &bandKinds()
{
    static const QList<BandInfo> l = {
        {"TfrxReportTitle", "报表标题", "ReportTitle"},     {"TfrxPageHeader", "页眉", "PageHeader"},
        {"TfrxColumnHeader", "栏头", "ColumnHeader"},       {"TfrxHeader", "数据头", "Header"},
        {"TfrxGroupHeader", "分组头", "GroupHeader"},       {"TfrxMasterData", "主数据", "MasterData"},
        {"TfrxDetailData", "明细数据", "DetailData"},       {"TfrxSubdetailData", "子明细数据", "SubdetailData"},
        {"TfrxGroupFooter", "分组尾", "GroupFooter"},       {"TfrxFooter", "数据尾", "Footer"},
        {"TfrxChild", "子栏", "Child"},                     {"TfrxReportSummary", "报表合计", "ReportSummary"},
        {"TfrxColumnFooter", "栏尾", "ColumnFooter"},       {"TfrxPageFooter", "页脚", "PageFooter"}};
    return l;
}
// Returns a pointer into the static list that stays valid for the program's life, or nullptr for
// an unknown tag, which addBand then refuses.
const BandInfo *bandInfo(const QString &element)
{
    for (const BandInfo &b : bandKinds())
        if (element.compare(QLatin1String(b.element), Qt::CaseInsensitive) == 0)
            return &b;
    return nullptr;
}

} // namespace

// Draws the current page and turns mouse input into edits; it keeps only drag state, and every
// model read or write goes through m_d.
class ReportDesignCanvas : public QWidget {
public:
    explicit ReportDesignCanvas(ReportDesigner *d) : QWidget(d), m_d(d)
    {
        setObjectName(QStringLiteral("pbDesign"));
        setFocusPolicy(Qt::StrongFocus);
        setMouseTracking(true);
    }

    // Takes the paper size in pixels, by default 210 x 297 mm times PxPerMm; the height grows when
    // a band reaches past the paper, to that band's bottom plus the bottom margin, with kOffset
    // added on every side.
    QSize sizeHint() const override
    {
        const XmlNode *pg = m_d->currentPage();
        double w = 210 * PxPerMm, h = 297 * PxPerMm;
        if (pg) {
            w = num(pg, QStringLiteral("PaperWidth"), 210) * PxPerMm;
            h = num(pg, QStringLiteral("PaperHeight"), 297) * PxPerMm;
            for (const XmlNode *b : m_d->bands())
                h = std::max(h, m_d->modelRect(b).bottom() + num(pg, QStringLiteral("BottomMargin"), 10) * PxPerMm);
        }
        return QSize(int(w + 2 * kOffset), int(h + 2 * kOffset));
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.fillRect(rect(), QColor(160, 160, 160));
        const XmlNode *pg = m_d->currentPage();
        if (!pg) {
            p.setPen(Qt::white);
            p.drawText(rect(), Qt::AlignCenter, QStringLiteral("空报表：请添加栏或对象"));
            return;
        }
        // The paper sits kOffset in from the canvas corner, and the dotted rectangle marks the
        // margins that band coordinates start from.
        const QRectF paper = m_d->canvasRect(pg);
        p.fillRect(paper, Qt::white);
        const QRectF inner = paper.adjusted(num(pg, QStringLiteral("LeftMargin"), 10) * PxPerMm,
                                            num(pg, QStringLiteral("TopMargin"), 10) * PxPerMm,
                                            -num(pg, QStringLiteral("RightMargin"), 10) * PxPerMm,
                                            -num(pg, QStringLiteral("BottomMargin"), 10) * PxPerMm);
        p.setPen(QPen(QColor(200, 200, 200), 1, Qt::DotLine));
        p.drawRect(inner);
        QFont caption = font();
        caption.setPixelSize(10);
        // Bands and their objects are drawn first and page-level objects last; hit() walks the
        // same order backwards so that a click takes what is drawn on top.
        for (const XmlNode *b : m_d->bands()) {
            const QRectF r = m_d->canvasRect(b);
            p.fillRect(r, QColor(245, 248, 255));
            p.setPen(QPen(QColor(170, 180, 210), 1, Qt::DashLine));
            p.drawRect(r);
            const BandInfo *bi = bandInfo(b->name());
            QString text = QStringLiteral("%1: %2").arg(bi ? QString::fromUtf8(bi->caption) : b->name(),
                                                       b->attr(QStringLiteral("Name")));
            if (b->has(QStringLiteral("DataSetName")))
                text += QStringLiteral(" (%1)").arg(b->attr(QStringLiteral("DataSetName")));
            // Captions sit in the gap above their band, clear of its objects.
            p.setFont(caption);
            p.setPen(QColor(120, 130, 170));
            // The caption fits in a 13 px strip just above the band, which stays inside the
            // kBandGap of 20 that restack keeps between bands.
            p.drawText(QRectF(r.left() + 2, r.top() - 13, r.width() - 2, 13), Qt::AlignLeft | Qt::AlignBottom, text);
            for (const XmlNode *o : b->elements())
                if (isObject(o))
                    paintObject(p, o);
        }
        for (const XmlNode *o : pg->elements())
            if (isObject(o))
                paintObject(p, o);
        // The selection gets a dashed outline and a filled kHandle square centred on its
        // bottom-right corner; the page itself is never outlined.
        if (const XmlNode *s = m_d->selected()) {
            const QRectF r = m_d->canvasRect(s);
            if (!r.isNull() && !isPageElement(s)) {
                p.setPen(QPen(QColor(0, 90, 220), 1, Qt::DashLine));
                p.setBrush(Qt::NoBrush);
                p.drawRect(r);
                p.fillRect(QRectF(r.bottomRight() - QPointF(kHandle / 2, kHandle / 2), QSizeF(kHandle, kHandle)),
                           QColor(0, 90, 220));
            }
        }
    }

    void paintObject(QPainter &p, const XmlNode *o)
    {
        // designItem places the item in report coordinates; the item is moved to its canvas
        // rectangle and its line is shifted by the same delta, so line ends stay with their box.
        PreparedItem it = ReportEngine::designItem(o);
        const QRectF r = m_d->canvasRect(o);
        const QPointF delta = r.topLeft() - it.rect.topLeft();
        it.rect = r;
        it.line.translate(delta);
        // A picture with no image loaded is drawn as a labelled dotted placeholder instead of an
        // empty area.
        if (it.kind == PreparedItem::Picture && it.image.isNull()) {
            p.setPen(QPen(Qt::gray, 1, Qt::DotLine));
            p.drawRect(r);
            p.drawText(r, Qt::AlignCenter, QStringLiteral("图片"));
            return;
        }
        ReportPaint::paintItem(p, it);
        // Text items without a frame get a light dotted outline, so that empty memos can still be
        // seen and grabbed.
        if (it.kind == PreparedItem::Text && !it.frame.typ) {
            p.setPen(QPen(QColor(210, 210, 210), 1, Qt::DotLine));
            p.setBrush(Qt::NoBrush);
            p.drawRect(r);
        }
    }

    // The handle is tested before hit(), so the selected item can be resized even where another
    // object covers its corner; the zone is 12 x 12 px centred on the corner.
    void mousePressEvent(QMouseEvent *e) override
    {
        setFocus();
        if (e->button() != Qt::LeftButton)
            return;
        const QPointF pos = e->position();
        m_press = pos;
        m_last = pos;
        m_mode = None;
        // No undo step is taken at press time; mouseMoveEvent takes one only when something
        // actually moves, so a plain click records nothing.
        m_undoTaken = false;
        XmlNode *sel = m_d->selected();
        if (sel && (isObject(sel) || isBand(sel))) {
            const QRectF r = m_d->canvasRect(sel);
            if (QRectF(r.bottomRight() - QPointF(kHandle, kHandle), QSizeF(2 * kHandle, 2 * kHandle)).contains(pos)) {
                m_mode = isBand(sel) ? BandResize : Resize;
                return;
            }
        }
        XmlNode *h = m_d->hit(pos);
        m_d->selectNode(h);
        // A click on an object starts a move, and a click within 4 px of a band's bottom edge
        // starts a band resize; other clicks only select.
        if (isObject(h))
            m_mode = Move;
        else if (isBand(h) && std::abs(pos.y() - m_d->canvasRect(h).bottom()) <= 4)
            m_mode = BandResize;
    }

    void mouseMoveEvent(QMouseEvent *e) override
    {
        const QPointF pos = e->position();
        // Without a drag in progress, moving the mouse only switches the cursor over the resize
        // handle.
        if (!(e->buttons() & Qt::LeftButton) || m_mode == None) {
            XmlNode *sel = m_d->selected();
            bool onHandle = false;
            if (sel && !isPageElement(sel)) {
                const QRectF r = m_d->canvasRect(sel);
                onHandle = QRectF(r.bottomRight() - QPointF(kHandle, kHandle), QSizeF(2 * kHandle, 2 * kHandle))
                               .contains(pos);
            }
            setCursor(onHandle ? Qt::SizeFDiagCursor : Qt::ArrowCursor);
            return;
        }
        // d is the change since the previous event, and each event adds it to the stored
        // attributes; model and canvas share the pixel scale, so no conversion is needed.
        const QPointF d = pos - m_last;
        if (d.isNull())
            return;
        // One snapshot covers the whole drag, taken before the first change is written.
        if (!m_undoTaken) {
            m_d->pushUndo();
            m_undoTaken = true;
        }
        m_last = pos;
        XmlNode *sel = m_d->selected();
        if (!sel)
            return;
        if (m_mode == Move) {
            m_d->setAttrNoUndo(sel, QStringLiteral("Left"), numText(num(sel, QStringLiteral("Left")) + d.x()));
            m_d->setAttrNoUndo(sel, QStringLiteral("Top"), numText(num(sel, QStringLiteral("Top")) + d.y()));
        } else if (m_mode == Resize) {
            m_d->setAttrNoUndo(sel, QStringLiteral("Width"),
                               numText(std::max(0.0, num(sel, QStringLiteral("Width")) + d.x())));
            m_d->setAttrNoUndo(sel, QStringLiteral("Height"),
                               numText(std::max(0.0, num(sel, QStringLiteral("Height")) + d.y())));
        } else if (m_mode == BandResize) {
            m_d->setAttrNoUndo(sel, QStringLiteral("Height"),
                               numText(std::max(1.0, num(sel, QStringLiteral("Height")) + d.y())));
        }
        // During a drag the update is non-structural, so the page tabs are not rebuilt on every
        // move.
        m_d->changed();
    }

    void mouseReleaseEvent(QMouseEvent *) override
    {
        // Only a drag that changed something finishes: moved objects may change band, resized
        // bands are spaced again, and the structural refresh runs once.
        if (m_undoTaken) {
            if (m_mode == Move)
                m_d->reparent(m_d->selected());
            if (m_mode == BandResize)
                m_d->restack();
            m_d->changed(true);
        }
        m_mode = None;
        m_undoTaken = false;
    }

    void mouseDoubleClickEvent(QMouseEvent *) override
    {
        // A double-click on a memo sends focus to the text box in the panel.
        if (isMemo(m_d->selected()) && m_d->edtText)
            m_d->edtText->setFocus();
    }

private:
    enum Mode { None, Move, Resize, BandResize };
    ReportDesigner *m_d;
    Mode m_mode = None;
    QPointF m_press, m_last;
    bool m_undoTaken = false;
};

// The designer edits a clone of the report's tree, or an empty template when there is none, so the
// report is untouched until save or preview.
ReportDesigner::ReportDesigner(TfrxReport *report, QWidget *parent)
    : QDialog(parent), m_report(report), m_root(report->Root() ? report->Root()->clone() : TfrxReport::EmptyTemplate())
{
    setObjectName(QStringLiteral("frxDesigner"));
    setWindowTitle(QStringLiteral("报表设计 - %1").arg(report->FileName()));
    setWindowFlags(windowFlags() | Qt::WindowMaximizeButtonHint | Qt::WindowMinimizeButtonHint);
    resize(1100, 760);

    auto *bar = new QToolBar(this);
    bar->setObjectName(QStringLiteral("tbDesign"));
    bar->setToolButtonStyle(Qt::ToolButtonTextOnly);
    // Adds a toolbar action with an object name, so each action can be looked up by that name.
    auto add = [&](const char *name, const QString &text, auto fn) {
        QAction *a = bar->addAction(text, this, fn);
        a->setObjectName(QLatin1String(name));
        return a;
    };
    add("actSave", QStringLiteral("保存"), [this] { save(); })->setShortcut(QKeySequence::Save);
    add("actUndo", QStringLiteral("撤销"), [this] { undo(); })->setShortcut(QKeySequence::Undo);
    bar->addSeparator();
    auto *bandMenu = new QMenu(this);
    bandMenu->setObjectName(QStringLiteral("mnuBands"));
    for (const BandInfo &b : bandKinds()) {
        const QString el = QString::fromLatin1(b.element);
        bandMenu->addAction(QString::fromUtf8(b.caption), this, [this, el] { addBand(el); });
    }
    auto *bandButton = new QToolButton(bar);
    bandButton->setObjectName(QStringLiteral("btnAddBand"));
    bandButton->setText(QStringLiteral("添加栏"));
    bandButton->setMenu(bandMenu);
    bandButton->setPopupMode(QToolButton::InstantPopup);
    bar->addWidget(bandButton);
    add("actAddMemo", QStringLiteral("文本"), [this] { addObject(QStringLiteral("TfrxMemoView")); });
    add("actAddLine", QStringLiteral("线条"), [this] { addObject(QStringLiteral("TfrxLineView")); });
    add("actAddShape", QStringLiteral("矩形"), [this] { addObject(QStringLiteral("TfrxShapeView")); });
    add("actAddPicture", QStringLiteral("图片"), [this] { addObject(QStringLiteral("TfrxPictureView")); });
    add("actAddBarcode", QStringLiteral("条码"), [this] { addObject(QStringLiteral("TfrxBarCodeView")); });
    bar->addSeparator();
    add("actDelete", QStringLiteral("删除"), [this] { deleteSelected(); });
    bar->addSeparator();
    add("actPreview", QStringLiteral("预览"), [this] {
        // The preview shows the template as it stands in the designer, with the bound data.
        std::unique_ptr<XmlNode> saved = m_report->Root() ? m_report->Root()->clone() : nullptr;
        // The report's own tree is saved beforehand and put back after the preview, so previewing
        // unsaved edits leaves the report as it was.
        m_report->SetRoot(m_root->clone());
        m_report->ShowReport(this);
        m_report->SetRoot(std::move(saved));
    });
    add("actClose", QStringLiteral("关闭"), [this] { reject(); });

    tabPages = new QTabBar(this);
    tabPages->setObjectName(QStringLiteral("tabPages"));
    // Tab changes made while changed() rebuilds the tabs are ignored; a user switch changes the
    // page and clears the selection, since the old node belongs to another page.
    connect(tabPages, &QTabBar::currentChanged, this, [this](int i) {
        if (m_filling)
            return;
        m_pageIndex = std::max(0, i);
        selectNode(nullptr);
        changed(true);
    });

    m_canvas = new ReportDesignCanvas(this);
    auto *scroll = new QScrollArea(this);
    scroll->setObjectName(QStringLiteral("scrDesign"));
    scroll->setWidget(m_canvas);
    scroll->setBackgroundRole(QPalette::Dark);

    auto *left = new QWidget(this);
    auto *leftLay = new QVBoxLayout(left);
    leftLay->setContentsMargins(0, 0, 0, 0);
    leftLay->setSpacing(0);
    leftLay->addWidget(tabPages);
    leftLay->addWidget(scroll, 1);

    tvFields = new QTreeWidget(this);
    tvFields->setObjectName(QStringLiteral("tvFields"));
    tvFields->setHeaderLabel(QStringLiteral("数据字段（双击插入）"));
    connect(tvFields, &QTreeWidget::itemDoubleClicked, this, [this](QTreeWidgetItem *it, int) { fieldActivated(it); });

    auto *props = new QWidget(this);
    props->setObjectName(QStringLiteral("pnlProps"));
    auto *form = new QFormLayout(props);
    lblSelected = new QLabel(props);
    lblSelected->setObjectName(QStringLiteral("lblSelected"));
    form->addRow(lblSelected);
    edtText = new QPlainTextEdit(props);
    edtText->setObjectName(QStringLiteral("edtText"));
    edtText->setMaximumHeight(90);
    form->addRow(QStringLiteral("文本"), edtText);
    btnFont = new QPushButton(QStringLiteral("字体..."), props);
    btnFont->setObjectName(QStringLiteral("btnFont"));
    form->addRow(QStringLiteral("字体"), btnFont);
    btnPicture = new QPushButton(QStringLiteral("图片文件..."), props);
    btnPicture->setObjectName(QStringLiteral("btnPicture"));
    form->addRow(QStringLiteral("图片"), btnPicture);
    cbbHAlign = new QComboBox(props);
    cbbHAlign->setObjectName(QStringLiteral("cbbHAlign"));
    cbbHAlign->addItems({QStringLiteral("左对齐"), QStringLiteral("右对齐"), QStringLiteral("居中"),
                         QStringLiteral("两端对齐")});
    form->addRow(QStringLiteral("水平对齐"), cbbHAlign);
    cbbVAlign = new QComboBox(props);
    cbbVAlign->setObjectName(QStringLiteral("cbbVAlign"));
    cbbVAlign->addItems({QStringLiteral("顶端"), QStringLiteral("底端"), QStringLiteral("居中")});
    form->addRow(QStringLiteral("垂直对齐"), cbbVAlign);
    auto *frameRow = new QWidget(props);
    auto *frameLay = new QHBoxLayout(frameRow);
    frameLay->setContentsMargins(0, 0, 0, 0);
    cbFrameLeft = new QCheckBox(QStringLiteral("左"), frameRow);
    cbFrameLeft->setObjectName(QStringLiteral("cbFrameLeft"));
    cbFrameRight = new QCheckBox(QStringLiteral("右"), frameRow);
    cbFrameRight->setObjectName(QStringLiteral("cbFrameRight"));
    cbFrameTop = new QCheckBox(QStringLiteral("上"), frameRow);
    cbFrameTop->setObjectName(QStringLiteral("cbFrameTop"));
    cbFrameBottom = new QCheckBox(QStringLiteral("下"), frameRow);
    cbFrameBottom->setObjectName(QStringLiteral("cbFrameBottom"));
    spFrameWidth = new QDoubleSpinBox(frameRow);
    spFrameWidth->setObjectName(QStringLiteral("spFrameWidth"));
    spFrameWidth->setRange(0.1, 10);
    spFrameWidth->setSingleStep(0.5);
    for (QWidget *w : {static_cast<QWidget *>(cbFrameLeft), static_cast<QWidget *>(cbFrameRight),
                       static_cast<QWidget *>(cbFrameTop), static_cast<QWidget *>(cbFrameBottom),
                       static_cast<QWidget *>(spFrameWidth)})
        frameLay->addWidget(w);
    form->addRow(QStringLiteral("边框"), frameRow);
    cbbFormatKind = new QComboBox(props);
    cbbFormatKind->setObjectName(QStringLiteral("cbbFormatKind"));
    cbbFormatKind->addItems({QStringLiteral("文本"), QStringLiteral("数字"), QStringLiteral("日期时间"),
                             QStringLiteral("逻辑")});
    edtFormat = new QLineEdit(props);
    edtFormat->setObjectName(QStringLiteral("edtFormat"));
    edtFormat->setPlaceholderText(QStringLiteral("如 ,0.00 或 %2.2f 或 yyyy-mm-dd"));
    form->addRow(QStringLiteral("显示格式"), cbbFormatKind);
    form->addRow(QString(), edtFormat);
    cbWordWrap = new QCheckBox(QStringLiteral("自动换行"), props);
    cbWordWrap->setObjectName(QStringLiteral("cbWordWrap"));
    cbStretch = new QCheckBox(QStringLiteral("随内容伸展"), props);
    cbStretch->setObjectName(QStringLiteral("cbStretch"));
    auto *flags = new QWidget(props);
    auto *flagsLay = new QHBoxLayout(flags);
    flagsLay->setContentsMargins(0, 0, 0, 0);
    flagsLay->addWidget(cbWordWrap);
    flagsLay->addWidget(cbStretch);
    form->addRow(flags);
    cbbDataSet = new QComboBox(props);
    cbbDataSet->setObjectName(QStringLiteral("cbbDataSet"));
    cbbDataSet->setEditable(true);
    cbbDataSet->addItems({QString(), QStringLiteral("frxDM"), QStringLiteral("frxDD")});
    form->addRow(QStringLiteral("数据集"), cbbDataSet);
    tblProps = new QTableWidget(0, 2, props);
    tblProps->setObjectName(QStringLiteral("tblProps"));
    tblProps->setHorizontalHeaderLabels({QStringLiteral("属性"), QStringLiteral("值")});
    tblProps->horizontalHeader()->setStretchLastSection(true);
    tblProps->verticalHeader()->hide();
    form->addRow(tblProps);

    auto *right = new QSplitter(Qt::Vertical, this);
    right->addWidget(tvFields);
    right->addWidget(props);
    right->setStretchFactor(1, 2);
    auto *split = new QSplitter(Qt::Horizontal, this);
    split->addWidget(left);
    split->addWidget(right);
    split->setStretchFactor(0, 3);
    split->setStretchFactor(1, 1);

    auto *lay = new QVBoxLayout(this);
    lay->setContentsMargins(0, 0, 0, 0);
    lay->setSpacing(0);
    lay->addWidget(bar);
    lay->addWidget(split, 1);

    // Each typed change becomes a text edit; pushUndo merges them into one step per memo until the
    // selection or key changes.
    connect(edtText, &QPlainTextEdit::textChanged, this, [this] {
        if (!m_filling && m_sel)
            setSelectedText(edtText->toPlainText());
    });
    connect(btnFont, &QPushButton::clicked, this, [this] { chooseFont(); });
    connect(btnPicture, &QPushButton::clicked, this, [this] { choosePicture(); });
    connect(cbbHAlign, &QComboBox::currentIndexChanged, this, [this](int i) {
        if (!m_filling)
            setSelectedHAlign(i);
    });
    connect(cbbVAlign, &QComboBox::currentIndexChanged, this, [this](int i) {
        if (!m_filling)
            setSelectedVAlign(i);
    });
    auto frameChanged = [this] {
        if (m_filling)
            return;
        // The frame mask uses left 1, right 2, top 4 and bottom 8, so left plus bottom gives 9;
        // refreshProps reads the same bits back.
        int typ = (cbFrameLeft->isChecked() ? 1 : 0) | (cbFrameRight->isChecked() ? 2 : 0) |
                  (cbFrameTop->isChecked() ? 4 : 0) | (cbFrameBottom->isChecked() ? 8 : 0);
        setSelectedFrame(typ, spFrameWidth->value());
    };
    for (QCheckBox *c : {cbFrameLeft, cbFrameRight, cbFrameTop, cbFrameBottom})
        connect(c, &QCheckBox::toggled, this, frameChanged);
    connect(spFrameWidth, &QDoubleSpinBox::valueChanged, this, frameChanged);
    auto formatChanged = [this] {
        if (!m_filling)
            setSelectedFormat(cbbFormatKind->currentIndex(), edtFormat->text());
    };
    connect(cbbFormatKind, &QComboBox::currentIndexChanged, this, formatChanged);
    // textEdited fires only on user input, so filling the box from refreshProps writes nothing
    // back.
    connect(edtFormat, &QLineEdit::textEdited, this, formatChanged);
    connect(cbWordWrap, &QCheckBox::toggled, this, [this](bool on) {
        if (!m_filling && m_sel)
            setSelectedAttr(QStringLiteral("WordWrap"), on ? QString() : QStringLiteral("False"));
    });
    connect(cbStretch, &QCheckBox::toggled, this, [this](bool on) {
        if (!m_filling && m_sel)
            setSelectedAttr(QStringLiteral("StretchMode"), on ? QStringLiteral("smActualHeight") : QString());
    });
    connect(cbbDataSet, &QComboBox::currentTextChanged, this, [this](const QString &t) {
        if (!m_filling && m_sel)
            setSelectedAttr(QStringLiteral("DataSetName"), t.trimmed());
    });
    // Only the value column is editable; a write happens only when the text differs, so
    // re-entering the same value adds no undo step.
    connect(tblProps, &QTableWidget::itemChanged, this, [this](QTableWidgetItem *it) {
        if (m_filling || !m_sel || it->column() != 1)
            return;
        const QString attr = tblProps->item(it->row(), 0)->text();
        if (m_sel->attr(attr) != it->text())
            setSelectedAttr(attr, it->text());
    });

    // changed(true) marks the designer modified, so the flag is cleared afterwards to start clean.
    refreshFieldList();
    changed(true);
    m_modified = false;
}

ReportDesigner::~ReportDesigner() = default;

QWidget *ReportDesigner::canvas() const { return m_canvas; }

// m_pageIndex is clamped to the existing pages, so a stale index after an undo or delete still
// yields a page; a tree with no pages gives null.
XmlNode *ReportDesigner::currentPage() const
{
    QVector<XmlNode *> pages;
    for (XmlNode *c : m_root->elements())
        if (isPageElement(c))
            pages.append(c);
    if (pages.isEmpty())
        return nullptr;
    return pages[std::clamp(m_pageIndex, 0, int(pages.size()) - 1)];
}

// Bands are returned in Top order, with the stable sort keeping file order on ties; addBand,
// restack and hit all rely on this order.
QVector<XmlNode *> ReportDesigner::bands() const
{
    QVector<XmlNode *> out;
    if (XmlNode *pg = currentPage())
        for (XmlNode *c : pg->elements())
            if (isBand(c))
                out.append(c);
    std::stable_sort(out.begin(), out.end(),
                     [](XmlNode *a, XmlNode *b) { return num(a, QStringLiteral("Top")) < num(b, QStringLiteral("Top")); });
    return out;
}

// Returns a band itself, or the band that holds an object; objects placed directly on the page
// have no band.
XmlNode *ReportDesigner::bandOf(const XmlNode *obj) const
{
    if (!obj)
        return nullptr;
    if (isBand(obj))
        return const_cast<XmlNode *>(obj);
    XmlNode *p = obj->parent();
    return isBand(p) ? p : nullptr;
}

// Returns a paper-relative pixel rectangle: attributes are in pixels and margins in mm times
// PxPerMm, and an object is also offset by its band's Left/Top. With a 10 mm margin, band Top 40
// and object Top 5, y = 10*PxPerMm + 45. Negative sizes are flipped and sizes are raised to 1, so
// zero-height lines can still be hit.
QRectF ReportDesigner::modelRect(const XmlNode *n) const
{
    const XmlNode *pg = currentPage();
    if (!n || !pg)
        return QRectF();
    if (isPageElement(n))
        return QRectF(0, 0, num(n, QStringLiteral("PaperWidth"), 210) * PxPerMm,
                      num(n, QStringLiteral("PaperHeight"), 297) * PxPerMm);
    const QPointF origin(num(pg, QStringLiteral("LeftMargin"), 10) * PxPerMm,
                         num(pg, QStringLiteral("TopMargin"), 10) * PxPerMm);
    QRectF r(num(n, QStringLiteral("Left")), num(n, QStringLiteral("Top")), num(n, QStringLiteral("Width")),
             num(n, QStringLiteral("Height")));
    r = r.normalized();
    if (r.width() < 1)
        r.setWidth(1);
    if (r.height() < 1)
        r.setHeight(1);
    const XmlNode *band = isObject(n) ? bandOf(n) : nullptr;
    QPointF base = origin;
    if (band)
        base += QPointF(num(band, QStringLiteral("Left")), num(band, QStringLiteral("Top")));
    return r.translated(base);
}

QRectF ReportDesigner::canvasRect(const XmlNode *n) const { return modelRect(n).translated(kOffset, kOffset); }

// Objects are tested with 2 px of slack, topmost first; bands get 3 px extra below them so their
// bottom edge can be grabbed; after that the paper is tested.
XmlNode *ReportDesigner::hit(const QPointF &pos, bool objectsOnly) const
{
    XmlNode *pg = currentPage();
    if (!pg)
        return nullptr;
    // Objects over bands, the last drawn first.
    QVector<XmlNode *> objs;
    for (XmlNode *b : bands())
        for (XmlNode *o : b->elements())
            if (isObject(o))
                objs.append(o);
    for (XmlNode *o : pg->elements())
        if (isObject(o))
            objs.append(o);
    for (int i = int(objs.size()) - 1; i >= 0; --i)
        if (canvasRect(objs[i]).adjusted(-2, -2, 2, 2).contains(pos))
            return objs[i];
    if (objectsOnly)
        return nullptr;
    for (XmlNode *b : bands())
        if (canvasRect(b).adjusted(0, 0, 0, 3).contains(pos))
            return b;
    return canvasRect(pg).contains(pos) ? pg : nullptr;
}

// Only pages, bands and objects can be selected by name; the tab switches to the page that
// contains the node before it is selected.
bool ReportDesigner::select(const QString &name)
{
    if (name.isEmpty()) {
        selectNode(nullptr);
        return true;
    }
    XmlNode *n = m_root->findByName(name);
    if (!n || (!isBand(n) && !isObject(n) && !isPageElement(n)))
        return false;
    // Show the page that holds it.
    int pi = 0;
    for (XmlNode *c : m_root->elements())
        if (isPageElement(c)) {
            // Walks up the node's parents to find which page element holds it.
            for (XmlNode *p = n; p; p = p->parent())
                if (p == c) {
                    if (m_pageIndex != pi) {
                        m_pageIndex = pi;
                        changed(true);
                    }
                }
            ++pi;
        }
    selectNode(n);
    return true;
}

// A new selection clears the merge key, so the next typed edit starts its own undo step.
void ReportDesigner::selectNode(XmlNode *n)
{
    m_sel = n;
    m_lastUndoKey.clear();
    refreshProps();
    m_canvas->update();
}

// Snapshots the whole tree as text together with the selected name. A non-empty key equal to the
// last one is skipped, so typing "abc" into Memo1's text pushes one step under "Memo1|Text"; an
// empty key always pushes. At most 100 steps are kept, and the oldest is dropped first.
void ReportDesigner::pushUndo(const QString &key)
{
    // Typing in one box is one step, not one per key.
    if (!key.isEmpty() && key == m_lastUndoKey)
        return;
    m_lastUndoKey = key;
    m_undo.append({TemplateFile::serialize(*m_root), m_sel ? m_sel->attr(QStringLiteral("Name")) : QString()});
    if (m_undo.size() > 100)
        m_undo.removeFirst();
}

bool ReportDesigner::canUndo() const { return !m_undo.isEmpty(); }

// Replaces the whole tree, so any earlier node pointers are invalid afterwards; the selection is
// found again by name. A snapshot that fails to parse is still removed from the stack.
bool ReportDesigner::undo()
{
    if (m_undo.isEmpty())
        return false;
    const auto step = m_undo.takeLast();
    std::unique_ptr<XmlNode> root = TemplateFile::parse(step.first);
    if (!root)
        return false;
    m_root = std::move(root);
    m_sel = step.second.isEmpty() ? nullptr : m_root->findByName(step.second);
    m_lastUndoKey.clear();
    changed(true);
    refreshProps();
    return true;
}

// A structural change rebuilds the tabs while m_filling is set, so the tab signal does not clear
// the selection; tabs show only when there is more than one page, and unnamed pages are labelled
// Page1, Page2 and so on.
void ReportDesigner::changed(bool structure)
{
    m_modified = true;
    if (structure) {
        m_filling = true;
        while (tabPages->count())
            tabPages->removeTab(0);
        int i = 0;
        for (XmlNode *c : m_root->elements())
            if (isPageElement(c))
                tabPages->addTab(c->attr(QStringLiteral("Name"), QStringLiteral("Page%1").arg(++i)));
        tabPages->setCurrentIndex(m_pageIndex);
        tabPages->setVisible(tabPages->count() > 1);
        m_filling = false;
    }
    m_canvas->resize(m_canvas->sizeHint());
    m_canvas->update();
    refreshProps();
}

// An empty value removes the attribute, so the default applies again instead of an empty string
// being stored.
void ReportDesigner::setAttrNoUndo(XmlNode *n, const QString &attr, const QString &value)
{
    if (value.isEmpty())
        n->removeAttr(attr);
    else
        n->setAttr(attr, value);
}

// Returns the first prefix+number from 1 upwards that no node in the whole tree uses.
QString ReportDesigner::uniqueName(const QString &prefix) const
{
    for (int i = 1;; ++i) {
        const QString n = prefix + QString::number(i);
        if (!m_root->findByName(n))
            return n;
    }
}

// When no page exists, a default page with fixed paper size and margins is appended and made
// current.
XmlNode *ReportDesigner::ensurePage()
{
    if (XmlNode *pg = currentPage())
        return pg;
    auto pg = std::make_unique<XmlNode>(QStringLiteral("TfrxReportPage"));
    pg->setAttr(QStringLiteral("Name"), uniqueName(QStringLiteral("Page")));
    pg->setAttr(QStringLiteral("PaperWidth"), QStringLiteral("210"));
    pg->setAttr(QStringLiteral("PaperHeight"), QStringLiteral("297"));
    pg->setAttr(QStringLiteral("PaperSize"), QStringLiteral("9"));
    for (const char *m : {"LeftMargin", "RightMargin", "TopMargin", "BottomMargin"})
        pg->setAttr(QLatin1String(m), QStringLiteral("10"));
    m_pageIndex = 0;
    return m_root->appendChild(std::move(pg));
}

// Walks the bands in Top order and pushes each down to at least kBandGap below the bottom of the
// band before it; bands are never moved up. With band A at Top 0 and Height 30 and band B at Top
// 35, B moves to 50. The 0.01 tolerance avoids rewriting Top after rounding.
void ReportDesigner::restack()
{
    const QVector<XmlNode *> bs = bands();
    double bottom = -1e9;
    for (XmlNode *b : bs) {
        double top = num(b, QStringLiteral("Top"));
        if (top < bottom + kBandGap - 0.01) {
            top = bottom + kBandGap;
            b->setAttr(QStringLiteral("Top"), numText(top));
        }
        bottom = top + num(b, QStringLiteral("Height"));
    }
}

XmlNode *ReportDesigner::addBand(const QString &element)
{
    const BandInfo *info = bandInfo(element);
    if (!info)
        return nullptr;
    pushUndo();
    XmlNode *pg = ensurePage();
    // The band spans the printable width, e.g. (210 - 10 - 10) mm times PxPerMm for default
    // margins.
    const double width = (num(pg, QStringLiteral("PaperWidth"), 210) - num(pg, QStringLiteral("LeftMargin"), 10) -
                          num(pg, QStringLiteral("RightMargin"), 10)) *
                         PxPerMm;
    auto b = std::make_unique<XmlNode>(QString::fromLatin1(info->element));
    b->setAttr(QStringLiteral("Name"), uniqueName(QString::fromLatin1(info->prefix)));
    b->setAttr(QStringLiteral("Left"), QStringLiteral("0"));
    b->setAttr(QStringLiteral("Top"), QStringLiteral("0"));
    b->setAttr(QStringLiteral("Width"), numText(width));
    b->setAttr(QStringLiteral("Height"), QStringLiteral("22.67718"));
    const QString el = QString::fromLatin1(info->element);
    // New data bands are bound to frxDM or frxDD, the names RunReportCommand binds its master and
    // detail under.
    if (el == QLatin1String("TfrxMasterData"))
        b->setAttr(QStringLiteral("DataSetName"), QStringLiteral("frxDM"));
    else if (el == QLatin1String("TfrxDetailData") || el == QLatin1String("TfrxSubdetailData"))
        b->setAttr(QStringLiteral("DataSetName"), QStringLiteral("frxDD"));
    else if (el == QLatin1String("TfrxGroupHeader"))
        b->setAttr(QStringLiteral("Condition"), QString());

    // Where it goes: page-top kinds first, page-bottom kinds last, others after the selection.
    QVector<XmlNode *> bs = bands();
    const bool top = el == QLatin1String("TfrxReportTitle") || el == QLatin1String("TfrxPageHeader") ||
                     el == QLatin1String("TfrxColumnHeader");
    const bool bottom = el == QLatin1String("TfrxPageFooter") || el == QLatin1String("TfrxReportSummary") ||
                        el == QLatin1String("TfrxColumnFooter");
    // Page-top kinds go after the existing top kinds that come no later in the title, header,
    // column-header order; adding a PageHeader before ReportTitle, PageHeader, MasterData gives
    // index 2. Other kinds go after the selected band, or else before the trailing footers; bottom
    // kinds go at the end.
    int index = int(bs.size());
    if (top) {
        index = 0;
        static const QStringList order = {"TfrxReportTitle", "TfrxPageHeader", "TfrxColumnHeader"};
        while (index < bs.size() && order.indexOf(bs[index]->name()) >= 0 &&
               order.indexOf(bs[index]->name()) <= order.indexOf(el))
            ++index;
    } else if (!bottom) {
        if (XmlNode *selBand = bandOf(m_sel))
            index = int(bs.indexOf(selBand)) + 1;
        else
            while (index > 0 && (bs[index - 1]->name() == QLatin1String("TfrxPageFooter") ||
                                 bs[index - 1]->name() == QLatin1String("TfrxReportSummary") ||
                                 bs[index - 1]->name() == QLatin1String("TfrxColumnFooter")))
                --index;
    }
    // The new band goes kBandGap below the band in front of it; at index 0 it goes above the first
    // band, clamped at 0.
    double y = 0;
    if (index > 0)
        y = num(bs[index - 1], QStringLiteral("Top")) + num(bs[index - 1], QStringLiteral("Height")) + kBandGap;
    else if (!bs.isEmpty())
        y = std::max(0.0, num(bs[0], QStringLiteral("Top")) - kBandGap - 22.67718);
    b->setAttr(QStringLiteral("Top"), numText(y));
    // Bands that must stay below it move down.
    for (int i = index; i < bs.size(); ++i)
        bs[i]->setAttr(QStringLiteral("Top"), numText(num(bs[i], QStringLiteral("Top")) + 22.67718 + kBandGap));
    XmlNode *added = pg->appendChild(std::move(b));
    // Restacking after the append settles any overlap left by the moves above.
    restack();
    m_sel = added;
    changed(true);
    return added;
}

// The band is taken from the given node, else from the selection, else it is the first band. When
// there is no band at all, the snapshot just pushed is removed because addBand pushes an identical
// one, so one undo removes both the new band and the object.
XmlNode *ReportDesigner::addObject(const QString &element, XmlNode *band, QPointF at)
{
    if (!ReportEngine::isObjectElement(element))
        return nullptr;
    band = band ? bandOf(band) : bandOf(m_sel);
    if (!band) {
        const QVector<XmlNode *> bs = bands();
        if (!bs.isEmpty())
            band = bs.first();
    }
    pushUndo();
    if (!band) {
        // An empty report gets a band to hold the first object.
        m_undo.removeLast();
        band = addBand(QStringLiteral("TfrxReportTitle"));
        if (!band)
            return nullptr;
    }
    auto o = std::make_unique<XmlNode>(element);
    QString prefix = QStringLiteral("Memo");
    double w = 94.48825, h = 18.89765;
    if (element == QLatin1String("TfrxLineView")) {
        prefix = QStringLiteral("Line");
        h = 0;
    } else if (element == QLatin1String("TfrxShapeView")) {
        prefix = QStringLiteral("Shape");
        h = 37.7953;
    } else if (element == QLatin1String("TfrxPictureView")) {
        prefix = QStringLiteral("Picture");
        w = h = 75.5906;
    } else if (element == QLatin1String("TfrxBarCodeView")) {
        prefix = QStringLiteral("BarCode");
        w = 151.1812;
        h = 37.7953;
    }
    o->setAttr(QStringLiteral("Name"), uniqueName(prefix));
    // A free spot: to the right of the band's last object.
    double x = 0;
    // Without a given x, the object goes right of the band's rightmost object and wraps to 0 if it
    // would pass the band's width: in a 718 px band with objects ending at 650, a memo of width
    // 94.48825 ends at 744.5, so x becomes 0.
    if (at.x() >= 0) {
        x = at.x();
    } else {
        for (XmlNode *c : band->elements())
            if (isObject(c))
                x = std::max(x, num(c, QStringLiteral("Left")) + num(c, QStringLiteral("Width")));
        if (x + w > num(band, QStringLiteral("Width")))
            x = 0;
    }
    o->setAttr(QStringLiteral("Left"), numText(x));
    o->setAttr(QStringLiteral("Top"), numText(at.y() >= 0 ? at.y() : 0));
    o->setAttr(QStringLiteral("Width"), numText(w));
    o->setAttr(QStringLiteral("Height"), numText(h));
    if (element == QLatin1String("TfrxMemoView") || element == QLatin1String("TfrxBarCodeView")) {
        o->setAttr(QStringLiteral("Font.Charset"), QStringLiteral("134"));
        o->setAttr(QStringLiteral("Font.Height"), QStringLiteral("-13"));
        o->setAttr(QStringLiteral("Font.Name"), QStringLiteral("宋体"));
    }
    if (element == QLatin1String("TfrxMemoView"))
        o->setAttr(QStringLiteral("Text"), QString());
    if (element == QLatin1String("TfrxShapeView"))
        o->setAttr(QStringLiteral("Shape"), QStringLiteral("skRectangle"));
    if (element == QLatin1String("TfrxBarCodeView"))
        o->setAttr(QStringLiteral("BarType"), QStringLiteral("bcCode128"));
    // A line uses the top bit (4) of the frame mask.
    if (element == QLatin1String("TfrxLineView"))
        o->setAttr(QStringLiteral("Frame.Typ"), QStringLiteral("4"));
    XmlNode *added = band->appendChild(std::move(o));
    m_sel = added;
    // Clearing the key makes the first text typed into the new object a separate undo step.
    m_lastUndoKey.clear();
    changed(true);
    return added;
}

bool ReportDesigner::deleteSelected()
{
    // Pages cannot be deleted from here, and a node without a parent is left alone.
    if (!m_sel || isPageElement(m_sel))
        return false;
    XmlNode *p = m_sel->parent();
    if (!p)
        return false;
    pushUndo();
    p->takeChild(p->indexOfChild(m_sel));
    m_sel = nullptr;
    changed(true);
    return true;
}

void ReportDesigner::moveSelected(double dx, double dy)
{
    if (!m_sel || !(isObject(m_sel) || isBand(m_sel)))
        return;
    pushUndo();
    // Objects move on both axes and may change band; bands move only vertically and are then
    // spaced again.
    if (isObject(m_sel)) {
        m_sel->setAttr(QStringLiteral("Left"), numText(num(m_sel, QStringLiteral("Left")) + dx));
        m_sel->setAttr(QStringLiteral("Top"), numText(num(m_sel, QStringLiteral("Top")) + dy));
        reparent(m_sel);
    } else {
        m_sel->setAttr(QStringLiteral("Top"), numText(num(m_sel, QStringLiteral("Top")) + dy));
        restack();
    }
    changed(true);
}

void ReportDesigner::resizeSelected(double dw, double dh)
{
    if (!m_sel || !(isObject(m_sel) || isBand(m_sel)))
        return;
    pushUndo();
    // Bands take only a height change; their width stays as set.
    if (isObject(m_sel))
        m_sel->setAttr(QStringLiteral("Width"), numText(std::max(0.0, num(m_sel, QStringLiteral("Width")) + dw)));
    m_sel->setAttr(QStringLiteral("Height"), numText(std::max(0.0, num(m_sel, QStringLiteral("Height")) + dh)));
    if (isBand(m_sel))
        restack();
    changed(true);
}

void ReportDesigner::reparent(XmlNode *obj)
{
    // An object dropped on another band moves into it, keeping its place on the page.
    if (!isObject(obj))
        return;
    // The target is the last band, in Top order, that holds the object's centre. Left/Top are
    // rewritten relative to it, so the place on the page stays the same: an object at page y 120
    // moved into a band whose top is at 100 gets Top 20.
    const QRectF r = modelRect(obj);
    XmlNode *target = nullptr;
    for (XmlNode *b : bands())
        if (modelRect(b).contains(r.center()))
            target = b;
    XmlNode *from = obj->parent();
    if (!target || target == from)
        return;
    const QRectF tr = modelRect(target);
    auto owned = from->takeChild(from->indexOfChild(obj));
    owned->setAttr(QStringLiteral("Left"), numText(r.left() - tr.left()));
    owned->setAttr(QStringLiteral("Top"), numText(r.top() - tr.top()));
    // m_sel is updated because the moved node now lives under the target band.
    m_sel = target->appendChild(std::move(owned));
}

void ReportDesigner::setSelectedAttr(const QString &attr, const QString &value)
{
    if (!m_sel)
        return;
    // Edits to the same attribute of the same node merge into one undo step; after a rename the
    // key is cleared so the next edit starts fresh.
    pushUndo(QStringLiteral("%1|%2").arg(m_sel->attr(QStringLiteral("Name")), attr));
    const bool renamed = attr.compare(QLatin1String("Name"), Qt::CaseInsensitive) == 0;
    setAttrNoUndo(m_sel, attr, value);
    if (renamed)
        m_lastUndoKey.clear();
    // A band's Top or Height can break the spacing, so the bands are restacked.
    if (isBand(m_sel) && (attr.compare(QLatin1String("Height"), Qt::CaseInsensitive) == 0 ||
                          attr.compare(QLatin1String("Top"), Qt::CaseInsensitive) == 0))
        restack();
    changed();
}

void ReportDesigner::setSelectedText(const QString &text)
{
    if (!m_sel)
        return;
    // Other memo text attributes are removed so Text alone holds the content; a barcode's text
    // goes to Expression instead.
    if (isMemo(m_sel)) {
        pushUndo(QStringLiteral("%1|Text").arg(m_sel->attr(QStringLiteral("Name"))));
        for (const char *old : {"Memo.Text", "Memo.UTF8W", "Memo.UTF8"})
            m_sel->removeAttr(QLatin1String(old));
        m_sel->setAttr(QStringLiteral("Text"), text);
        changed();
    } else if (m_sel->name().compare(QLatin1String("TfrxBarCodeView"), Qt::CaseInsensitive) == 0) {
        setSelectedAttr(QStringLiteral("Expression"), text);
    }
}

void ReportDesigner::setSelectedFont(const QFont &f)
{
    if (!m_sel || !isObject(m_sel))
        return;
    pushUndo();
    // A family drawn with a substitute (Arial with Liberation Sans) keeps the name the shop chose.
    if (f.family().compare(ReportProps::resolveFamily(m_sel->attr(QStringLiteral("Font.Name"))), Qt::CaseInsensitive) != 0)
        m_sel->setAttr(QStringLiteral("Font.Name"), f.family());
    // A point size is turned into pixels at 96/72: 9 pt gives round(12.0) = 12, stored as
    // Font.Height -12.
    int px = f.pixelSize() > 0 ? f.pixelSize() : qRound(f.pointSizeF() * 96.0 / 72.0);
    m_sel->setAttr(QStringLiteral("Font.Height"), QString::number(-std::max(1, px)));
    // The style mask is bold 1, italic 2, underline 4 and strike-out 8, and 0 removes the
    // attribute. The key is cleared, so a font change never merges with typing.
    const int style = (f.bold() ? 1 : 0) | (f.italic() ? 2 : 0) | (f.underline() ? 4 : 0) | (f.strikeOut() ? 8 : 0);
    setAttrNoUndo(m_sel, QStringLiteral("Font.Style"), style ? QString::number(style) : QString());
    m_lastUndoKey.clear();
    changed();
}

void ReportDesigner::chooseFont()
{
    if (!m_sel || !isObject(m_sel))
        return;
    QFontDialog dlg(ReportProps::font(m_sel), this);
    dlg.setObjectName(QStringLiteral("dlgFont"));
    if (ExecModal(&dlg) == QDialog::Accepted)
        setSelectedFont(dlg.selectedFont());
}

void ReportDesigner::choosePicture()
{
    if (!m_sel || m_sel->name().compare(QLatin1String("TfrxPictureView"), Qt::CaseInsensitive) != 0)
        return;
    QFileDialog dlg(this, QStringLiteral("选择图片"), AppDir(), QStringLiteral("图片 (*.png *.jpg *.jpeg *.bmp *.gif)"));
    dlg.setObjectName(QStringLiteral("dlgPicture"));
    dlg.setFileMode(QFileDialog::ExistingFile);
    if (ExecModal(&dlg) != QDialog::Accepted || dlg.selectedFiles().isEmpty())
        return;
    // A picture beside the program is linked relative to it, so the folder can move.
    QString path = dlg.selectedFiles().first();
    if (path.startsWith(AppDir()))
        path = path.mid(AppDir().size());
    setSelectedAttr(QStringLiteral("FileLink"), path);
    // A picture change is its own step, kept apart from later edits of the same attribute.
    m_lastUndoKey.clear();
}

void ReportDesigner::setSelectedHAlign(int a)
{
    // Index 0 removes the attribute so the default alignment applies; other indexes are written by
    // name.
    if (m_sel)
        setSelectedAttr(QStringLiteral("HAlign"), a == 0 ? QString() : hAlignName(a));
}

void ReportDesigner::setSelectedVAlign(int a)
{
    if (m_sel)
        setSelectedAttr(QStringLiteral("VAlign"), a == 0 ? QString() : vAlignName(a));
}

void ReportDesigner::setSelectedFrame(int typ, double width)
{
    if (!m_sel)
        return;
    pushUndo(QStringLiteral("%1|Frame").arg(m_sel->attr(QStringLiteral("Name"))));
    setAttrNoUndo(m_sel, QStringLiteral("Frame.Typ"), typ ? QString::number(typ) : QString());
    // A width of 1 and a mask of 0 remove their attributes, leaving the template's defaults.
    setAttrNoUndo(m_sel, QStringLiteral("Frame.Width"), std::abs(width - 1) < 1e-6 ? QString() : numText(width));
    changed();
}

void ReportDesigner::setSelectedFormat(int kind, const QString &format)
{
    if (!m_sel)
        return;
    static const QStringList kinds = {"fkText", "fkNumeric", "fkDateTime", "fkBoolean"};
    pushUndo(QStringLiteral("%1|DisplayFormat").arg(m_sel->attr(QStringLiteral("Name"))));
    // Kind 0, text, removes both the kind and the format string; other kinds store the string as
    // typed.
    setAttrNoUndo(m_sel, QStringLiteral("DisplayFormat.Kind"), kind > 0 ? kinds.value(kind) : QString());
    setAttrNoUndo(m_sel, QStringLiteral("DisplayFormat.FormatStr"), kind > 0 ? format : QString());
    changed();
}

void ReportDesigner::insertField(const QString &alias, const QString &field)
{
    // A field becomes [alias."field"], and a system value with an empty field becomes [Date].
    const QString text = field.isEmpty() ? QStringLiteral("[%1]").arg(alias)
                                         : QStringLiteral("[%1.\"%2\"]").arg(alias, field);
    if (isMemo(m_sel)) {
        m_lastUndoKey.clear();
        QTextCursor c = edtText->textCursor();
        // Text goes in at the caret when the box has focus, and otherwise at the end of the text.
        if (!edtText->hasFocus())
            c.movePosition(QTextCursor::End);
        c.insertText(text); // the edit box writes the memo's text
        edtText->setTextCursor(c);
        // The edit box's own signal usually stores the text already; the check avoids a second
        // write.
        if (m_sel->attr(QStringLiteral("Text")) != edtText->toPlainText())
            setSelectedText(edtText->toPlainText());
        return;
    }
    // A new text box, in the selected band or the band that runs over that dataset.
    XmlNode *band = bandOf(m_sel);
    // Without a selected band, the last band bound to that alias is used; if none matches,
    // addObject falls back to its own choice.
    if (!band)
        for (XmlNode *b : bands())
            if (b->attr(QStringLiteral("DataSetName")).compare(alias, Qt::CaseInsensitive) == 0)
                band = b;
    XmlNode *memo = addObject(QStringLiteral("TfrxMemoView"), band);
    if (memo) {
        memo->setAttr(QStringLiteral("Text"), text);
        changed();
    }
}

void ReportDesigner::fieldActivated(QTreeWidgetItem *item)
{
    // Only child rows insert anything. Alias rows carry their alias in UserRole, and the
    // system-values row carries none, so its children insert bare names.
    if (!item || !item->parent())
        return;
    const QString alias = item->parent()->data(0, Qt::UserRole).toString();
    if (alias.isEmpty()) // system values
        insertField(item->text(0), QString());
    else
        insertField(alias, item->text(0));
}

void ReportDesigner::refreshFieldList()
{
    tvFields->clear();
    for (const QString &alias : m_report->BoundAliases()) {
        auto *top = new QTreeWidgetItem(tvFields, {alias});
        top->setData(0, Qt::UserRole, alias);
        for (const QString &f : m_report->FieldNames(alias))
            new QTreeWidgetItem(top, {f});
        top->setExpanded(true);
    }
    auto *sys = new QTreeWidgetItem(tvFields, {QStringLiteral("系统变量")});
    for (const char *v : {"Date", "Time", "Page#", "TotalPages#", "Line#"})
        new QTreeWidgetItem(sys, {QLatin1String(v)});
}

void ReportDesigner::refreshProps()
{
    // m_filling stays set for the whole fill, so each widget signal fired by setting values is
    // ignored.
    m_filling = true;
    XmlNode *s = m_sel;
    const bool memo = isMemo(s);
    const bool obj = isObject(s);
    const bool barcode = s && s->name().compare(QLatin1String("TfrxBarCodeView"), Qt::CaseInsensitive) == 0;
    QString note;
    if (barcode && !Barcode::isSupported(s->attr(QStringLiteral("BarType"), QStringLiteral("bcCode128"))))
        note = QStringLiteral("  （不支持的条码类型，打印时只印出文字）");
    lblSelected->setText(s ? QStringLiteral("%1  %2%3").arg(s->name(), s->attr(QStringLiteral("Name")), note) : QString());
    const QString text = memo ? ReportEngine::memoText(s) : barcode ? s->attr(QStringLiteral("Expression")) : QString();
    if (edtText->toPlainText() != text)
        edtText->setPlainText(text);
    edtText->setEnabled(memo || barcode);
    btnFont->setEnabled(obj);
    btnPicture->setEnabled(s && s->name().compare(QLatin1String("TfrxPictureView"), Qt::CaseInsensitive) == 0);
    cbbHAlign->setEnabled(memo);
    cbbVAlign->setEnabled(memo);
    cbbHAlign->setCurrentIndex(memo ? hAlign(s) : 0);
    cbbVAlign->setCurrentIndex(memo ? vAlign(s) : 0);
    const Frame fr = obj ? frame(s) : Frame();
    for (QWidget *w : {static_cast<QWidget *>(cbFrameLeft), static_cast<QWidget *>(cbFrameRight),
                       static_cast<QWidget *>(cbFrameTop), static_cast<QWidget *>(cbFrameBottom),
                       static_cast<QWidget *>(spFrameWidth)})
        w->setEnabled(obj);
    cbFrameLeft->setChecked(fr.typ & 1);
    cbFrameRight->setChecked(fr.typ & 2);
    cbFrameTop->setChecked(fr.typ & 4);
    cbFrameBottom->setChecked(fr.typ & 8);
    spFrameWidth->setValue(fr.width);
    cbbFormatKind->setEnabled(memo);
    edtFormat->setEnabled(memo);
    static const QStringList kinds = {"fktext", "fknumeric", "fkdatetime", "fkboolean"};
    cbbFormatKind->setCurrentIndex(
        memo ? std::max(0, int(kinds.indexOf(s->attr(QStringLiteral("DisplayFormat.Kind")).toLower()))) : 0);
    edtFormat->setText(memo ? s->attr(QStringLiteral("DisplayFormat.FormatStr")) : QString());
    cbWordWrap->setEnabled(memo);
    // A missing WordWrap counts as on, which matches the checkbox handler that removes it when
    // checked.
    cbWordWrap->setChecked(memo && flag(s, QStringLiteral("WordWrap"), true));
    cbStretch->setEnabled(memo);
    cbStretch->setChecked(memo && !s->attr(QStringLiteral("StretchMode")).isEmpty() &&
                          s->attr(QStringLiteral("StretchMode")) != QLatin1String("smDontStretch"));
    // Memos and bands whose tag contains "Data" (master, detail and subdetail) take a dataset
    // name.
    const bool hasData = memo || (isBand(s) && s->name().contains(QLatin1String("Data"), Qt::CaseInsensitive));
    cbbDataSet->setEnabled(hasData);
    cbbDataSet->setCurrentText(hasData ? s->attr(QStringLiteral("DataSetName")) : QString());

    // The table lists every attribute of the selection; names are read-only and values are
    // editable.
    tblProps->setRowCount(0);
    if (s) {
        tblProps->setRowCount(int(s->attrs().size()));
        for (int i = 0; i < s->attrs().size(); ++i) {
            auto *k = new QTableWidgetItem(s->attrs()[i].first);
            k->setFlags(k->flags() & ~Qt::ItemIsEditable);
            tblProps->setItem(i, 0, k);
            tblProps->setItem(i, 1, new QTableWidgetItem(s->attrs()[i].second));
        }
    }
    m_filling = false;
}

bool ReportDesigner::save()
{
    QString path = m_report->FileName();
    // A report with no file name asks for a path; cancelling returns false, which keeps reject
    // from closing the dialog.
    if (path.isEmpty()) {
        QFileDialog dlg(this, QStringLiteral("保存报表"), QString(), QStringLiteral("报表文件 (*.fr3)"));
        dlg.setObjectName(QStringLiteral("dlgSave"));
        dlg.setAcceptMode(QFileDialog::AcceptSave);
        if (ExecModal(&dlg) != QDialog::Accepted || dlg.selectedFiles().isEmpty())
            return false;
        path = dlg.selectedFiles().first();
    }
    QString error;
    if (!TemplateFile::save(*m_root, path, &error)) {
        ShowMess(QStringLiteral("报表保存失败：") + error, MessError);
        return false;
    }
    // On success the report gets a clone, so later edits in the designer do not reach it until the
    // next save.
    m_report->SetRoot(m_root->clone());
    m_report->SetFileName(path);
    m_modified = false;
    return true;
}

void ReportDesigner::reject()
{
    // When the template is modified and ShowMess returns 1, the template is saved first, and a
    // failed save keeps the dialog open.
    if (m_modified && ShowMess(QStringLiteral("报表已修改，是否保存？"), MessQuestion) == 1 && !save())
        return;
    QDialog::reject();
}

void ReportDesigner::keyPressEvent(QKeyEvent *e)
{
    // Keys for the canvas only; text boxes keep their own.
    if (!m_canvas->hasFocus()) {
        QDialog::keyPressEvent(e);
        return;
    }
    // Alt gives a 0.1 step and Shift resizes instead of moving, so Alt+Shift+Right widens the
    // selection by 0.1.
    const double step = (e->modifiers() & Qt::AltModifier) ? 0.1 : 1;
    const bool resize = e->modifiers() & Qt::ShiftModifier;
    switch (e->key()) {
    case Qt::Key_Delete:
        deleteSelected();
        return;
    case Qt::Key_Left:
        resize ? resizeSelected(-step, 0) : moveSelected(-step, 0);
        return;
    case Qt::Key_Right:
        resize ? resizeSelected(step, 0) : moveSelected(step, 0);
        return;
    case Qt::Key_Up:
        resize ? resizeSelected(0, -step) : moveSelected(0, -step);
        return;
    case Qt::Key_Down:
        resize ? resizeSelected(0, step) : moveSelected(0, step);
        return;
    default:
        QDialog::keyPressEvent(e);
    }
}
