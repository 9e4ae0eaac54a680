#pragma once
#include <QDialog>
#include <QPointF>
#include <QRectF>
#include <memory>

class TfrxReport;
class XmlNode;
class ReportDesignCanvas;
class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTabBar;
class QTableWidget;
class QTreeWidget;
class QTreeWidgetItem;

// The modal template designer. It edits a copy of the report's template tree: bands and
// objects are added, selected, moved, resized and deleted, texts, fonts, alignment, frames
// and display formats edited, fields inserted from the bound datasets; every step can be
// undone; saving writes the template file with everything it did not touch unchanged.
class ReportDesigner : public QDialog {
    Q_OBJECT
public:
    explicit ReportDesigner(TfrxReport *report, QWidget *parent = nullptr);
    ~ReportDesigner() override;

    XmlNode *root() const { return m_root.get(); }
    XmlNode *currentPage() const; // the report page on the canvas (null in an empty report)
    XmlNode *selected() const { return m_sel; }
    bool isModified() const { return m_modified; }

    // Selection by Name (bands and objects); an empty name selects nothing.
    bool select(const QString &name);
    void selectNode(XmlNode *n);

    // Editing steps; each is one undo step. Elements are the template's names
    // (TfrxMasterData, TfrxMemoView, TfrxLineView, TfrxShapeView, TfrxPictureView, TfrxBarCodeView).
    XmlNode *addBand(const QString &element);
    // Into the given band, else the selected one, else the first band; at a band position.
    XmlNode *addObject(const QString &element, XmlNode *band = nullptr, QPointF at = QPointF(-1, -1));
    bool deleteSelected();
    void moveSelected(double dx, double dy);
    void resizeSelected(double dw, double dh);
    void setSelectedAttr(const QString &attr, const QString &value);
    void setSelectedText(const QString &text);
    void setSelectedFont(const QFont &font);
    void setSelectedHAlign(int align);
    void setSelectedVAlign(int align);
    void setSelectedFrame(int typ, double width);
    void setSelectedFormat(int kind, const QString &format); // 0 text, 1 number, 2 date, 3 boolean
    // Into the selected text box at the cursor, else as a new text box.
    void insertField(const QString &alias, const QString &field);
    bool undo();
    bool canUndo() const;
    bool save();

    // Canvas geometry, in the canvas widget's coordinates.
    QRectF canvasRect(const XmlNode *n) const;
    QWidget *canvas() const;

    // Closing with unsaved changes asks whether to save them first.
    void reject() override;

protected:
    void keyPressEvent(QKeyEvent *e) override;

private:
    friend class ReportDesignCanvas;
    void pushUndo(const QString &key = QString());
    void changed(bool structure = false);
    void refreshProps();
    void refreshFieldList();
    void restack();
    XmlNode *ensurePage();
    XmlNode *bandOf(const XmlNode *obj) const;
    QVector<XmlNode *> bands() const;
    QString uniqueName(const QString &prefix) const;
    QRectF modelRect(const XmlNode *n) const; // page coordinates (96-dpi pixels)
    XmlNode *hit(const QPointF &canvasPos, bool objectsOnly = false) const;
    void reparent(XmlNode *obj);
    void setAttrNoUndo(XmlNode *n, const QString &attr, const QString &value);
    void chooseFont();
    void choosePicture();
    void fieldActivated(QTreeWidgetItem *item);

    TfrxReport *m_report;
    std::unique_ptr<XmlNode> m_root;
    int m_pageIndex = 0;
    XmlNode *m_sel = nullptr;
    QVector<QPair<QString, QString>> m_undo; // template text, selected name
    QString m_lastUndoKey;
    bool m_modified = false;
    bool m_filling = false;

    ReportDesignCanvas *m_canvas = nullptr;
    QTabBar *tabPages = nullptr;
    QTreeWidget *tvFields = nullptr;
    QLabel *lblSelected = nullptr;
    QPlainTextEdit *edtText = nullptr;
    QPushButton *btnFont = nullptr;
    QPushButton *btnPicture = nullptr;
    QComboBox *cbbHAlign = nullptr;
    QComboBox *cbbVAlign = nullptr;
    QCheckBox *cbFrameLeft = nullptr, *cbFrameRight = nullptr, *cbFrameTop = nullptr, *cbFrameBottom = nullptr;
    QDoubleSpinBox *spFrameWidth = nullptr;
    QComboBox *cbbFormatKind = nullptr;
    QLineEdit *edtFormat = nullptr;
    QCheckBox *cbWordWrap = nullptr, *cbStretch = nullptr;
    QComboBox *cbbDataSet = nullptr;
    QTableWidget *tblProps = nullptr;
};
