#include "DateTimePicker.h"
#include "DateText.h"
#include <QEvent>
#include <QHBoxLayout>

namespace {
// The mouse wheel changes a date only in the box the clerk is in, never while scrolling past.
class WheelOnlyWithFocus : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Wheel && !static_cast<QWidget *>(watched)->hasFocus()) {
            event->ignore();
            return true;
        }
        return false;
    }
};
} // namespace

TDateTimePicker::TDateTimePicker(QWidget *parent, bool withTickBox) : QWidget(parent)
{
    auto *lay = new QHBoxLayout(this);
    lay->setContentsMargins(0, 0, 0, 0);
    lay->setSpacing(2);
    if (withTickBox) {
        m_box = new QCheckBox(this);
        m_box->setObjectName(QStringLiteral("tick"));
        lay->addWidget(m_box);
        connect(m_box, &QCheckBox::toggled, this, [this](bool on) {
            m_edit->setEnabled(on);
            Q_EMIT changed();
        });
    }
    m_edit = new QDateTimeEdit(this);
    m_edit->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    m_edit->setCalendarPopup(true);
    m_edit->setFocusPolicy(Qt::StrongFocus);
    m_edit->installEventFilter(new WheelOnlyWithFocus(m_edit));
    lay->addWidget(m_edit, 1);
    connect(m_edit, &QDateTimeEdit::dateTimeChanged, this, &TDateTimePicker::changed);
    if (m_box)
        m_edit->setEnabled(false);
    // Tab and Enter come to the tick first (else it could not be reached from the keyboard),
    // then to the date while it is ticked.
    setFocusProxy(m_box ? static_cast<QWidget *>(m_box) : m_edit);
}

void TDateTimePicker::setChecked(bool on)
{
    if (m_box)
        m_box->setChecked(on);
}

QString TDateTimePicker::bound(const QString &openBound) const { return checked() ? DateText(date()) : openBound; }
