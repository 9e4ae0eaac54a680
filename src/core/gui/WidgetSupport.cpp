#include "WidgetSupport.h"
#include "DataDm.h"
#include "EventGuard.h"
#include <QApplication>
#include <QComboBox>
#include <QEvent>
#include <QLineEdit>
#include <QPointer>
#include <QProxyStyle>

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
        if (watched == m_combo && event->type() == QEvent::FocusIn) {
            Guarded([this] {
                const QString typed = m_combo->currentText();
                const QStringList items = m_items();
                m_combo->clear();
                m_combo->addItems(items);
                if (m_combo->isEditable())
                    m_combo->setEditText(typed);
            });
        }
        return false;
    }

private:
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
