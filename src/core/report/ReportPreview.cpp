/*
 * Shows a prepared report one page at a time in a dialog and drives printing and export of those
 * same pages. The constructor builds the tool bar, page spin box, zoom combo and a scroll area
 * holding a ReportPageView. Every navigation, zoom or resize change goes through setPage or
 * setZoom into updateView. updateView re-syncs the spin box, page label, enabled actions and the
 * view's page pointer and scale. ReportPageView only paints what it is handed, and printing and
 * export ask the report for its prepared data on each call.
 */
#include "ReportPreview.h"
#include "SupportLib.h"
#include "frxReport.h"
#include "gui/Modal.h"
#include <QComboBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QScrollArea>
#include <QScrollBar>
#include <QSpinBox>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

// Canvas for one prepared page; the page belongs to the report's prepared pages, and the preview
// re-points it on every updateView.
class ReportPageView : public QWidget {
public:
    // Opaque painting lets Qt skip clearing the background, which holds because paintEvent fills
    // the whole rect first.
    explicit ReportPageView(QWidget *parent) : QWidget(parent) { setAttribute(Qt::WA_OpaquePaintEvent); }
    const PreparedPage *page = nullptr;
    double scale = 1;

    QSize sizeHint() const override
    {
        if (!page)
            return QSize(400, 300);
        // The 24 pixels are the 12-pixel margin paintEvent leaves on each side of the paper; an
        // 800x1100 page at scale 0.5 asks for 424x574.
        return QSize(int(page->sizePx.width() * scale) + 24, int(page->sizePx.height() * scale) + 24);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.fillRect(rect(), QColor(128, 128, 128));
        if (!page)
            return;
        const QRectF paper(12, 12, page->sizePx.width() * scale, page->sizePx.height() * scale);
        // The shadow is the paper rectangle moved 3 pixels right and down, drawn first so only its
        // offset edge stays visible.
        p.fillRect(paper.translated(3, 3), QColor(64, 64, 64));
        p.fillRect(paper, Qt::white);
        p.save();
        p.translate(paper.topLeft());
        p.scale(scale, scale);
        // The clip is in page coordinates after scaling, so content past the page edge does not
        // spill onto the grey margin.
        p.setClipRect(QRectF(QPointF(0, 0), page->sizePx));
        ReportPaint::paintPage(p, *page);
        p.restore();
    }
};

ReportPreview::ReportPreview(TfrxReport *report, QWidget *parent) : QDialog(parent), m_report(report)
{
    setObjectName(QStringLiteral("frxPreview"));
    setWindowTitle(QStringLiteral("打印预览"));
    setWindowFlags(windowFlags() | Qt::WindowMaximizeButtonHint | Qt::WindowMinimizeButtonHint);
    resize(900, 700);

    auto *bar = new QToolBar(this);
    bar->setObjectName(QStringLiteral("tbPreview"));
    bar->setToolButtonStyle(Qt::ToolButtonTextOnly);
    // Adds a tool bar action wired to a slot and names it; updateView finds the navigation actions
    // by these names, so renaming them silently stops their enabling.
    auto add = [&](const char *name, const QString &text, auto slot) {
        QAction *a = bar->addAction(text, this, slot);
        a->setObjectName(QLatin1String(name));
        return a;
    };
    add("actPrint", QStringLiteral("打印"), &ReportPreview::print);
    add("actPdf", QStringLiteral("导出PDF"), &ReportPreview::exportPdf);
    auto *exportMenu = new QMenu(this);
    exportMenu->setObjectName(QStringLiteral("mnuExport"));
    exportMenu->addAction(QStringLiteral("CSV 文件"), this, [this] { exportOther(QStringLiteral("csv")); });
    exportMenu->addAction(QStringLiteral("HTML 文件"), this, [this] { exportOther(QStringLiteral("html")); });
    exportMenu->addAction(QStringLiteral("文本文件"), this, [this] { exportOther(QStringLiteral("txt")); });
    exportMenu->addAction(QStringLiteral("图片文件"), this, [this] { exportOther(QStringLiteral("png")); });
    auto *exportButton = new QToolButton(bar);
    exportButton->setObjectName(QStringLiteral("btnExport"));
    exportButton->setText(QStringLiteral("导出"));
    exportButton->setMenu(exportMenu);
    exportButton->setPopupMode(QToolButton::InstantPopup);
    bar->addWidget(exportButton);
    bar->addSeparator();
    add("actFirst", QStringLiteral("首页"), &ReportPreview::firstPage);
    add("actPrior", QStringLiteral("上页"), &ReportPreview::priorPage);
    spPage = new QSpinBox(bar);
    spPage->setObjectName(QStringLiteral("spPage"));
    spPage->setMinimum(1);
    bar->addWidget(spPage);
    lblPages = new QLabel(bar);
    lblPages->setObjectName(QStringLiteral("lblPages"));
    bar->addWidget(lblPages);
    add("actNext", QStringLiteral("下页"), &ReportPreview::nextPage);
    add("actLast", QStringLiteral("末页"), &ReportPreview::lastPage);
    bar->addSeparator();
    cbbZoom = new QComboBox(bar);
    cbbZoom->setObjectName(QStringLiteral("cbbZoom"));
    // Each zoom item keeps its percentage as item data; the 0 and -1 items below are the fit-width
    // and whole-page modes setZoom takes.
    for (int z : {50, 75, 100, 150, 200})
        cbbZoom->addItem(QStringLiteral("%1%").arg(z), z);
    cbbZoom->addItem(QStringLiteral("页宽"), 0);
    cbbZoom->addItem(QStringLiteral("整页"), -1);
    // Index 2 is 100%, matching the default m_zoom; it is set before the signal is connected, so
    // it triggers nothing.
    cbbZoom->setCurrentIndex(2);
    bar->addWidget(cbbZoom);
    bar->addSeparator();
    QAction *close = add("actClose", QStringLiteral("关闭"), &QDialog::reject);
    Q_UNUSED(close);

    m_scroll = new QScrollArea(this);
    m_scroll->setObjectName(QStringLiteral("scrPages"));
    m_scroll->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    m_scroll->setBackgroundRole(QPalette::Dark);
    m_view = new ReportPageView(m_scroll);
    m_scroll->setWidget(m_view);

    auto *lay = new QVBoxLayout(this);
    lay->setContentsMargins(0, 0, 0, 0);
    lay->setSpacing(0);
    lay->addWidget(bar);
    lay->addWidget(m_scroll, 1);

    // The spin box counts from 1 while m_page is 0-based.
    connect(spPage, &QSpinBox::valueChanged, this, [this](int v) { setPage(v - 1); });
    connect(cbbZoom, &QComboBox::currentIndexChanged, this,
            [this](int i) { setZoom(cbbZoom->itemData(i).toInt()); });
    updateView();
}

int ReportPreview::pageCount() const { return m_report->PageCount(); }

// Clamps to the existing pages, so priorPage on the first page or nextPage on the last leaves the
// page unchanged; with no pages the index stays 0.
void ReportPreview::setPage(int page)
{
    if (pageCount() == 0) {
        m_page = 0;
    } else {
        m_page = std::clamp(page, 0, pageCount() - 1);
    }
    updateView();
}

void ReportPreview::setZoom(int percent)
{
    m_zoom = percent;
    updateView();
}

double ReportPreview::zoomFactor() const
{
    // Percent zooms are multiplied by the logical DPI over 96, so 100% draws the page at its own
    // pixel size on a 96-DPI screen and larger on denser ones.
    const double screen = logicalDpiX() / 96.0;
    if (m_zoom > 0 || pageCount() == 0)
        return std::max(10, m_zoom > 0 ? m_zoom : 100) / 100.0 * screen;
    const PreparedPage &pg = m_report->Prepared().pages[m_page];
    // Taking 30 pixels off leaves slack beyond the 24-pixel margin around the paper. For example,
    // a 770-pixel-wide viewport and an 800-pixel page give 740 / 800 = 0.925.
    const QSize area = m_scroll->viewport()->size() - QSize(30, 30);
    const double w = area.width() / pg.sizePx.width();
    if (m_zoom == 0)
        return std::max(0.1, w);
    // Whole page takes the smaller of the width and height ratios so both fit; neither fit mode
    // goes below 0.1, and neither applies the DPI factor.
    return std::max(0.1, std::min(w, area.height() / pg.sizePx.height()));
}

void ReportPreview::updateView()
{
    const int n = pageCount();
    {
        // Blocking the signal keeps the value written back here from re-entering setPage.
        QSignalBlocker b(spPage);
        // The maximum stays at least 1, so a report without pages still shows page 1 of 0.
        spPage->setMaximum(std::max(1, n));
        spPage->setValue(m_page + 1);
        spPage->setEnabled(n > 1);
    }
    lblPages->setText(QStringLiteral(" / %1 ").arg(n));
    m_view->page = n ? &m_report->Prepared().pages[m_page] : nullptr;
    m_view->scale = zoomFactor();
    // Resizing the view to its size hint is what lets the scroll area scroll a zoomed page.
    m_view->resize(m_view->sizeHint());
    m_view->update();
    for (const char *name : {"actFirst", "actPrior"})
        if (QAction *a = findChild<QAction *>(QLatin1String(name)))
            a->setEnabled(m_page > 0);
    for (const char *name : {"actNext", "actLast"})
        if (QAction *a = findChild<QAction *>(QLatin1String(name)))
            a->setEnabled(m_page + 1 < n);
}

// Only the fit modes (0 and -1) depend on the viewport size, so only they recompute on resize.
void ReportPreview::resizeEvent(QResizeEvent *e)
{
    QDialog::resizeEvent(e);
    if (m_zoom <= 0)
        updateView();
}

// PageDown and PageUp always turn pages; Home and End do so only with Ctrl, and otherwise go to
// the dialog's default handling.
void ReportPreview::keyPressEvent(QKeyEvent *e)
{
    switch (e->key()) {
    case Qt::Key_PageDown:
        nextPage();
        return;
    case Qt::Key_PageUp:
        priorPage();
        return;
    case Qt::Key_Home:
        if (e->modifiers() & Qt::ControlModifier) {
            firstPage();
            return;
        }
        break;
    case Qt::Key_End:
        if (e->modifiers() & Qt::ControlModifier) {
            lastPage();
            return;
        }
        break;
    default:
        break;
    }
    QDialog::keyPressEvent(e);
}

// Sends the whole prepared report to the given printer without asking anything.
bool ReportPreview::printTo(QPrinter *printer) { return m_report->Prepared().print(printer); }

void ReportPreview::print()
{
    // With no pages there is nothing to print, and setMinMax below needs at least one page.
    if (pageCount() == 0)
        return;
    QPrinter printer(QPrinter::HighResolution);
    printer.setDocName(QFileInfo(m_report->FileName()).completeBaseName());
    QPrintDialog dlg(&printer, this);
    dlg.setObjectName(QStringLiteral("dlgPrint"));
    dlg.setMinMax(1, pageCount());
    if (ExecModal(&dlg) != QDialog::Accepted)
        return;
    // 0 to 0 stands for all pages; a page range or the current page gives 1-based numbers, the
    // current one converted from 0-based m_page.
    int from = 0, to = 0;
    if (printer.printRange() == QPrinter::PageRange) {
        from = printer.fromPage();
        to = printer.toPage();
    } else if (printer.printRange() == QPrinter::CurrentPage) {
        from = to = m_page + 1;
    }
    if (!m_report->Prepared().print(&printer, from, to))
        ShowMess(QStringLiteral("打印失败，请检查打印机设置！"), MessError);
}

bool ReportPreview::exportTo(const QString &path, const QString &kind)
{
    const PreparedReport &r = m_report->Prepared();
    if (kind == QLatin1String("pdf"))
        return r.exportPdf(path);
    if (kind == QLatin1String("csv"))
        return r.exportCsv(path, QLatin1Char(';'));
    if (kind == QLatin1String("html"))
        return r.exportHtml(path);
    if (kind == QLatin1String("txt"))
        return r.exportText(path);
    // The three picture kinds share one image export; only the path is passed on, not the kind.
    if (kind == QLatin1String("png") || kind == QLatin1String("jpg") || kind == QLatin1String("bmp"))
        return r.exportImages(path);
    return false;
}

static QString askSavePath(QWidget *parent, const QString &title, const QString &suggested, const QString &filter)
{
    QFileDialog dlg(parent, title, suggested, filter);
    dlg.setObjectName(QStringLiteral("dlgExport"));
    dlg.setAcceptMode(QFileDialog::AcceptSave);
    dlg.setFileMode(QFileDialog::AnyFile);
    // An empty result means cancelled or nothing chosen, and callers then stop.
    if (ExecModal(&dlg) != QDialog::Accepted || dlg.selectedFiles().isEmpty())
        return QString();
    return dlg.selectedFiles().first();
}

void ReportPreview::exportPdf() { exportOther(QStringLiteral("pdf")); }

void ReportPreview::exportOther(const QString &kind)
{
    // Title and file filter of each export kind; a kind missing from this table gets an empty
    // title and filter.
    static const QHash<QString, QPair<QString, QString>> filters = {
        {QStringLiteral("pdf"), {QStringLiteral("导出PDF"), QStringLiteral("PDF 文件 (*.pdf)")}},
        {QStringLiteral("csv"), {QStringLiteral("导出CSV"), QStringLiteral("CSV 文件 (*.csv)")}},
        {QStringLiteral("html"), {QStringLiteral("导出HTML"), QStringLiteral("HTML 文件 (*.html *.htm)")}},
        {QStringLiteral("txt"), {QStringLiteral("导出文本"), QStringLiteral("文本文件 (*.txt)")}},
        {QStringLiteral("png"), {QStringLiteral("导出图片"), QStringLiteral("图片 (*.png *.jpg *.bmp)")}}};
    const auto f = filters.value(kind);
    const QString base = QFileInfo(m_report->FileName()).completeBaseName();
    const QString path =
        askSavePath(this, f.first, (base.isEmpty() ? QStringLiteral("report") : base) + QLatin1Char('.') + kind, f.second);
    if (path.isEmpty())
        return;
    // A picture takes its format from the name the user gave.
    QString as = kind;
    // Only the picture kind is offered under several extensions, so the chosen suffix decides:
    // jpeg is spelled jpg, and any other suffix keeps png.
    if (kind == QLatin1String("png")) {
        const QString ext = QFileInfo(path).suffix().toLower();
        if (ext == QLatin1String("jpg") || ext == QLatin1String("jpeg") || ext == QLatin1String("bmp"))
            as = ext == QLatin1String("jpeg") ? QStringLiteral("jpg") : ext;
    }
    if (!exportTo(path, as))
        ShowMess(QStringLiteral("导出失败：") + path, MessError);
}
