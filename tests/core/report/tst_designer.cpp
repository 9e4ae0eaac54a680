// The template designer: editing steps, undo, mouse moves, saving, and that a saved template is
// the same report when loaded again, with what the designer does not understand kept.
#include "Clock.h"
#include "ReportDesigner.h"
#include "ReportTestUtil.h"
#include "TestSupport.h"
#include "XmlNode.h"
#include "frxReport.h"
#include <QApplication>
#include <QMouseEvent>
#include <QTemporaryDir>
#include <QTreeWidget>
#include <QtTest>

using namespace ReportTest;

namespace {

// The template keeps parts the designer does not edit: an escaped script text, a RichView and a
// Duplex attribute, which the save test looks for afterwards. The mouse test compares the undone
// tree with this text character for character, so its layout must be what TemplateFile::serialize
// writes.
const char *kTemplate =
    "<?xml version=\"1.0\" encoding=\"utf-8\" standalone=\"no\"?>\n"
    "<TfrxReport Version=\"6.9\" ScriptText.Text=\"procedure Memo1OnBeforePrint(Sender: TfrxComponent);&#13;&#10;"
    "begin&#13;&#10;end;\">\n"
    "  <TfrxDataPage Name=\"Data\" Height=\"1000\" Left=\"0\" Top=\"0\" Width=\"1000\"/>\n"
    "  <TfrxReportPage Name=\"Page1\" PaperWidth=\"210\" PaperHeight=\"297\" LeftMargin=\"10\" RightMargin=\"10\" "
    "TopMargin=\"10\" BottomMargin=\"10\" Duplex=\"dmVertical\">\n"
    "    <TfrxMasterData Name=\"MasterData1\" Left=\"0\" Top=\"40\" Width=\"718.1\" Height=\"22\" DataSetName=\"frxDM\">\n"
    "      <TfrxMemoView Name=\"Memo1\" Left=\"0\" Top=\"0\" Width=\"150\" Height=\"20\" OnBeforePrint=\"Memo1OnBeforePrint\" "
    "Text=\"[frxDM.&#34;F_name&#34;]\"/>\n"
    "      <TfrxRichView Name=\"Rich1\" Left=\"400\" Top=\"0\" Width=\"100\" Height=\"20\" RichEdit=\"7B5C727466317D\"/>\n"
    "    </TfrxMasterData>\n"
    "    <TfrxMasterData Name=\"MasterData2\" Left=\"0\" Top=\"120\" Width=\"718.1\" Height=\"30\" RowCount=\"1\"/>\n"
    "  </TfrxReportPage>\n"
    "</TfrxReport>\n";

// Two rows with prices 30 and 12.5, whose sum 42.5 the footer is expected to print; the last list
// gives each column's field type.
TableSource customers()
{
    return TableSource({QStringLiteral("F_name"), QStringLiteral("F_price")},
                       {{QStringLiteral("王小明"), 30.0}, {QStringLiteral("李四"), 12.5}},
                       {int(FieldType::String), int(FieldType::Float)});
}

// A null node gives an empty string, so a comparison fails instead of dereferencing null.
QString serialized(const XmlNode *n) { return n ? TemplateFile::serialize(*n) : QString(); }

void sendMouse(QWidget *w, QEvent::Type type, QPointF pos, Qt::MouseButton button, Qt::MouseButtons buttons)
{
    // Sent synchronously with both local and global positions, so the designer handles the event
    // before this returns.
    QMouseEvent e(type, pos, w->mapToGlobal(pos), button, buttons, Qt::NoModifier);
    QApplication::sendEvent(w, &e);
}

// A press, two moves through the midpoint with the left button held, and a release, so the
// designer sees a drag rather than a jump.
void drag(QWidget *w, QPointF from, QPointF to)
{
    sendMouse(w, QEvent::MouseButtonPress, from, Qt::LeftButton, Qt::LeftButton);
    sendMouse(w, QEvent::MouseMove, (from + to) / 2, Qt::NoButton, Qt::LeftButton);
    sendMouse(w, QEvent::MouseMove, to, Qt::NoButton, Qt::LeftButton);
    sendMouse(w, QEvent::MouseButtonRelease, to, Qt::LeftButton, Qt::NoButton);
}

} // namespace

class TestDesigner : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void editsSavedAndLoadedAgainAreTheSameReport()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("frList.fr3"));
        writeFile(path, kTemplate);
        TableSource src = customers();
        TfrxReport r;
        QVERIFY(r.LoadFromFile(path));
        // The source is bound before designing, so the field list has a dataset to show.
        r.SetSource(QStringLiteral("frxDM"), &src);

        MessageRecorder messages;
        ModalScript script;
        QString designed;
        // Each failed step returns its own negative code. Since QVERIFY cannot return an int, the
        // code surfaces as a mismatch with Accepted after the designer closes.
        script.then([&](QDialog *dlg) {
            auto *d = qobject_cast<ReportDesigner *>(dlg);
            if (!d)
                return -1;
            // The field list shows the bound dataset's fields.
            auto *fields = d->findChild<QTreeWidget *>(QStringLiteral("tvFields"));
            // Two children, one per field of the bound source.
            if (!fields || fields->topLevelItem(0)->text(0) != QLatin1String("frxDM") ||
                fields->topLevelItem(0)->childCount() != 2)
                return -2;

            d->addBand(QStringLiteral("TfrxReportTitle"));
            // Each added object becomes the selection, so the setSelected calls below act on the
            // new title memo; their values are checked on the printed title at the end.
            d->addObject(QStringLiteral("TfrxMemoView"));
            d->setSelectedText(QStringLiteral("客户清单"));
            QFont f(QStringLiteral("WenQuanYi Zen Hei"));
            f.setPixelSize(20);
            f.setBold(true);
            d->setSelectedFont(f);
            d->setSelectedHAlign(2);
            d->setSelectedFrame(15, 2);
            d->resizeSelected(300, 0);

            d->select(QStringLiteral("MasterData1"));
            d->insertField(QStringLiteral("frxDM"), QStringLiteral("F_price"));
            // The format makes 30 print as 30.00 and 12.5 as 12.50.
            d->setSelectedFormat(1, QStringLiteral("%2.2f"));
            // A new box goes right of the band's last one (Memo1 ends at 150); then 100 further.
            d->moveSelected(100, 0);

            d->addBand(QStringLiteral("TfrxFooter"));
            d->addObject(QStringLiteral("TfrxMemoView"));
            // The sum runs over MasterData1's rows: 30 + 12.5 prints as 42.5.
            d->setSelectedText(QStringLiteral("合计：[SUM(<frxDM.\"F_price\">,MasterData1)]"));
            d->resizeSelected(100, 0);

            d->select(QStringLiteral("MasterData2"));
            // Only the last added object, the barcode, stays selected for the Expression below;
            // the quoted literal makes it print that text.
            for (const char *kind : {"TfrxLineView", "TfrxShapeView", "TfrxBarCodeView"})
                d->addObject(QLatin1String(kind));
            d->setSelectedAttr(QStringLiteral("Expression"), QStringLiteral("'XY20240105001'"));

            // Deleting and undoing gives back exactly what was there.
            const QString before = serialized(d->root());
            if (!d->select(QStringLiteral("Memo1")) || !d->deleteSelected())
                return -3;
            if (d->root()->findByName(QStringLiteral("Memo1")) || !d->undo())
                return -4;
            if (serialized(d->root()) != before || !d->selected() ||
                d->selected()->attr(QStringLiteral("Name")) != QLatin1String("Memo1"))
                return -5;
            // Saving writes to the file the report was loaded from and clears the modified flag.
            if (!d->save() || d->isModified())
                return -6;
            designed = serialized(d->root());
            return int(QDialog::Accepted);
        });
        QCOMPARE(r.DesignReport(), int(QDialog::Accepted));
        // No message box came up while designing.
        QCOMPARE(messages.count(), 0);
        QVERIFY(!designed.isEmpty());

        // Loaded again: the same template, and the report the designer was opened for holds it too.
        TfrxReport again;
        QVERIFY(again.LoadFromFile(path));
        QCOMPARE(serialized(again.Root()), designed);
        // The report passed to the designer holds the saved tree too, not only the file.
        QCOMPARE(serialized(r.Root()), designed);
        // What the designer does not understand is still there.
        QVERIFY(designed.contains(QStringLiteral("procedure Memo1OnBeforePrint(Sender: TfrxComponent);&#13;&#10;")));
        QVERIFY(designed.contains(QStringLiteral("<TfrxRichView Name=\"Rich1\" Left=\"400\" Top=\"0\" Width=\"100\" "
                                                 "Height=\"20\" RichEdit=\"7B5C727466317D\"/>")));
        QVERIFY(designed.contains(QStringLiteral("OnBeforePrint=\"Memo1OnBeforePrint\"")));
        QVERIFY(designed.contains(QStringLiteral("Duplex=\"dmVertical\"")));

        // And it prints what was designed.
        again.SetSource(QStringLiteral("frxDM"), &src);
        again.PrepareReport();
        QCOMPARE(again.PageCount(), 1);
        const PreparedItem *title = nullptr, *price = nullptr, *name = nullptr, *sum = nullptr, *bar = nullptr;
        // The pointers point into again's prepared pages, which stay alive and unchanged until the
        // checks end.
        for (const PreparedItem &it : again.Prepared().pages[0].items) {
            if (it.text == QStringLiteral("客户清单"))
                title = &it;
            if (it.text == QStringLiteral("30.00"))
                price = &it;
            if (it.text == QStringLiteral("王小明"))
                name = &it;
            if (it.text == QStringLiteral("合计：42.5"))
                sum = &it;
            if (it.kind == PreparedItem::Barcode)
                bar = &it;
        }
        QVERIFY(title);
        QVERIFY(price);
        QVERIFY(name);
        QVERIFY(sum);
        QVERIFY(bar);
        // Bold, pixel size, alignment and frame come back exactly as set in the designer.
        QVERIFY(title->font.bold());
        QCOMPARE(title->font.pixelSize(), 20);
        QCOMPARE(title->hAlign, 2);
        QCOMPARE(title->frame.typ, 15);
        QCOMPARE(title->frame.width, 2.0);
        // Memo1 sits at left 0 and the price box at 250, so the gap is 250.
        QCOMPARE(price->rect.left() - name->rect.left(), 250.0);
        // The title band prints above the data rows and the footer after them.
        QVERIFY(title->rect.bottom() <= name->rect.top());
        QVERIFY(sum->rect.top() > price->rect.top());
        // The barcode prints the literal's text without its quotes.
        QCOMPARE(bar->text, QStringLiteral("XY20240105001"));
        QVERIFY(again.Prepared().texts().contains(QStringLiteral("12.50")));
    }

    void mouseSelectsMovesResizesAndCarriesToAnotherBand()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("frMouse.fr3"));
        writeFile(path, kTemplate);
        TfrxReport r;
        r.LoadFromFile(path);
        ModalScript script;
        QString failure;
        script.then([&](QDialog *dlg) {
            auto *d = qobject_cast<ReportDesigner *>(dlg);
            QWidget *canvas = d->canvas();
            XmlNode *memo = d->root()->findByName(QStringLiteral("Memo1"));
            const QRectF start = d->canvasRect(memo);
            // Moving the centre by 30,10 on the canvas must give Left 30 and Top 10, one canvas
            // pixel per template unit.
            drag(canvas, start.center(), start.center() + QPointF(30, 10));
            memo = d->selected();
            if (!memo || memo->attr(QStringLiteral("Name")) != QLatin1String("Memo1"))
                failure = QStringLiteral("not selected");
            else if (memo->attr(QStringLiteral("Left")) != QLatin1String("30") ||
                     memo->attr(QStringLiteral("Top")) != QLatin1String("10"))
                failure = QStringLiteral("moved to %1,%2").arg(memo->attr(QStringLiteral("Left")), memo->attr(QStringLiteral("Top")));
            // The handle at the bottom right corner resizes.
            const QRectF moved = d->canvasRect(memo);
            // Dragging the corner handle by 20,4 turns 150 by 20 into 170 by 24.
            drag(canvas, moved.bottomRight(), moved.bottomRight() + QPointF(20, 4));
            if (failure.isEmpty() && (memo->attr(QStringLiteral("Width")) != QLatin1String("170") ||
                                      memo->attr(QStringLiteral("Height")) != QLatin1String("24")))
                failure = QStringLiteral("resized to %1x%2").arg(memo->attr(QStringLiteral("Width")), memo->attr(QStringLiteral("Height")));
            // Dropped on the second band it belongs to that band, at the same place on the page.
            const QRectF band2 = d->canvasRect(d->root()->findByName(QStringLiteral("MasterData2")));
            const QRectF now = d->canvasRect(memo);
            // The centre is dropped 5 below the second band's top, which must change the parent
            // and keep the centre at that height.
            drag(canvas, now.center(), QPointF(now.center().x(), band2.top() + 5));
            memo = d->root()->findByName(QStringLiteral("Memo1"));
            if (failure.isEmpty() && memo->parent()->attr(QStringLiteral("Name")) != QLatin1String("MasterData2"))
                failure = QStringLiteral("not carried over");
            else if (failure.isEmpty() && std::abs(d->canvasRect(memo).center().y() - (band2.top() + 5)) > 0.01)
                failure = QStringLiteral("carried to the wrong place");
            // Three mouse steps, three undo steps, back to the file's template.
            for (int i = 0; i < 3; ++i)
                d->undo();
            // kTemplate's text is compared directly, so a single attribute left changed by the
            // undo shows here.
            if (failure.isEmpty() && serialized(d->root()) != QString::fromUtf8(kTemplate))
                failure = QStringLiteral("undo did not restore the template");
            // Always returns Accepted; failures go out through the string, checked once the
            // designer has closed.
            return int(QDialog::Accepted);
        });
        r.DesignReport();
        QVERIFY2(failure.isEmpty(), qPrintable(failure));
    }

    void closingWithChangesAsksBeforeSaving()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("frAsk.fr3"));
        writeFile(path, kTemplate);
        // Answer 2 runs first and leaves the file as it was, so the second round starts from the
        // original template; answer 1 then saves the change, as the final check expects.
        for (int answer : {2, 1}) {
            TfrxReport r;
            r.LoadFromFile(path);
            MessageRecorder messages;
            messages.answer(answer);
            ModalScript script;
            script.then([](QDialog *dlg) {
                auto *d = qobject_cast<ReportDesigner *>(dlg);
                d->select(QStringLiteral("Memo1"));
                d->setSelectedText(QStringLiteral("改过"));
                // Rejecting with unsaved changes asks exactly one question before the designer
                // closes.
                d->reject();
                return d->result();
            });
            r.DesignReport();
            QCOMPARE(messages.messages.size(), 1);
            QCOMPARE(messages.messages[0].second, int(MessQuestion));
            TfrxReport reread;
            reread.LoadFromFile(path);
            QCOMPARE(reread.Text(QStringLiteral("Memo1")), answer == 1 ? QStringLiteral("改过") : QStringLiteral("[frxDM.\"F_name\"]"));
        }
    }

    void missingTemplateIsDesignedFromNothing()
    {
        TempDb db;
        MessageRecorder messages;
        ModalScript script;
        script.then([](QDialog *dlg) {
            auto *d = qobject_cast<ReportDesigner *>(dlg);
            // With no template file there is no page yet; addObject still gives a printable
            // design, as the prepared text at the end shows.
            if (d->currentPage())
                return -1;
            d->addObject(QStringLiteral("TfrxMemoView"));
            d->setSelectedText(QStringLiteral("新报表 [Date]"));
            return d->save() ? 1 : -2;
        });
        // The clock is fixed so [Date] prints a known day, the one the last check expects.
        Clock::setFixed(QDateTime(QDate(2024, 5, 6), QTime(9, 0)));
        DesignReportFile(QStringLiteral("frBrandNew.fr3"), nullptr);
        QCOMPARE(messages.count(), 0);
        TfrxReport r;
        // The save wrote under the name given, found again through ReportFilePath.
        QVERIFY(r.LoadFromFile(ReportFilePath(QStringLiteral("frBrandNew.fr3"))));
        r.PrepareReport();
        QCOMPARE(r.Prepared().texts(), QStringList{QStringLiteral("新报表 2024-05-06")});
    }
};

QTEST_MAIN(TestDesigner)
#include "tst_designer.moc"
