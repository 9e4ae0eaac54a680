#pragma once
#include <QDialog>

class TfrxReport;
class QComboBox;
class QLabel;
class QScrollArea;
class QSpinBox;
class QToolButton;
class ReportPageView;

// Print preview of a prepared report: page navigation, zoom, printing through the platform's
// print dialog, export to PDF, CSV, HTML and plain text.
class ReportPreview : public QDialog {
    Q_OBJECT
public:
    explicit ReportPreview(TfrxReport *report, QWidget *parent = nullptr);

    int currentPage() const { return m_page; } // 0-based
    int pageCount() const;
    void setPage(int page);
    // Zoom in percent; 0 fits the page width, -1 the whole page.
    void setZoom(int percent);
    double zoomFactor() const;

    // Actions of the tool bar, callable from tests without the file and print dialogs.
    bool printTo(class QPrinter *printer);
    bool exportTo(const QString &path, const QString &kind); // "pdf", "csv", "html", "txt"

public Q_SLOTS:
    void firstPage() { setPage(0); }
    void priorPage() { setPage(m_page - 1); }
    void nextPage() { setPage(m_page + 1); }
    void lastPage() { setPage(pageCount() - 1); }
    void print();
    void exportPdf();
    void exportOther(const QString &kind);

protected:
    void keyPressEvent(QKeyEvent *e) override;
    void resizeEvent(QResizeEvent *e) override;

private:
    void updateView();

    TfrxReport *m_report;
    int m_page = 0;
    int m_zoom = 100;
    QSpinBox *spPage = nullptr;
    QLabel *lblPages = nullptr;
    QComboBox *cbbZoom = nullptr;
    QScrollArea *m_scroll = nullptr;
    ReportPageView *m_view = nullptr;
};
