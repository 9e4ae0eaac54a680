#include "WidgetSupport.h"
#include "DataDm.h"
#include "EventGuard.h"
#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QFocusEvent>
#include <QLineEdit>
#include <QPointer>
#include <QProxyStyle>
#include <QSignalBlocker>

namespace {
class FocusRefill : public QObject {
public:
    FocusRefill(QComboBox *combo, std::function<QStringList()> items)
        : QObject(combo), m_combo(combo), m_items(std::move(items))
    {
        combo->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // The focus comes back when the drop-down closes, before the box takes the item
        // clicked or chosen by Enter: refilling then would throw that choice away.
        if (watched == m_combo && event->type() == QEvent::FocusIn &&
            static_cast<QFocusEvent *>(event)->reason() != Qt::PopupFocusReason && !m_combo->view()->isVisible())
            Guarded([this] { refill(); });
        return false;
    }

private:
    void refill()
    {
        const QStringList items = m_items();
        QStringList shown;
        for (int i = 0; i < m_combo->count(); ++i)
            shown << m_combo->itemText(i);
        if (shown == items)
            return;
        // The box keeps its value (typed, chosen or stored) whether the new list holds it or not.
        const QString value = m_combo->currentText();
        const int valueIndex = m_combo->currentIndex();
        {
            const QSignalBlocker quiet(m_combo);
            m_combo->clear();
            m_combo->addItems(items);
            if (m_combo->isEditable()) {
                m_combo->setCurrentIndex(value.isEmpty() ? -1 : int(items.indexOf(value)));
                m_combo->setEditText(value);
            } else if (valueIndex < 0) {
                m_combo->setCurrentIndex(-1);
            } else {
                int i = int(items.indexOf(value));
                if (i < 0) {
                    m_combo->addItem(value);
                    i = m_combo->count() - 1;
                }
                m_combo->setCurrentIndex(i);
            }
        }
    }

    QComboBox *m_combo;
    std::function<QStringList()> m_items;
};
} // namespace

void RefillOnFocus(QComboBox *combo, std::function<QStringList()> items)
{
    if (combo)
        new FocusRefill(combo, std::move(items));
}

void RefillOnFocus(QComboBox *combo, TdmData &dm, const QString &sql)
{
    TdmData *d = &dm;
    RefillOnFocus(combo, [d, sql] { return d->ComboItems(sql); });
}

int CodeTextWidth(const QWidget *w)
{
    // Digits are the widest characters of a number; the two letters in front are capitals.
    return w->fontMetrics().horizontalAdvance(QStringLiteral("HY20269999999")) + 14;
}

namespace {
// The desktop style with "*" as its password character (the usual one is a dot).
class StarPasswordStyle : public QProxyStyle {
public:
    int styleHint(StyleHint hint, const QStyleOption *option, const QWidget *widget,
                  QStyleHintReturn *returnData) const override
    {
        if (hint == SH_LineEdit_PasswordCharacter)
            return '*';
        return QProxyStyle::styleHint(hint, option, widget, returnData);
    }
};
} // namespace

void SetPasswordEcho(QLineEdit *edit)
{
    static QPointer<StarPasswordStyle> style;
    if (!style) {
        style = new StarPasswordStyle;
        style->setParent(qApp);
    }
    edit->setStyle(style);
    edit->setEchoMode(QLineEdit::Password);
}
