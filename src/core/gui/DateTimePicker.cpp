#include "DateTimePicker.h"
#include "DateText.h"
#include <QHBoxLayout>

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
    lay->addWidget(m_edit, 1);
    connect(m_edit, &QDateTimeEdit::dateTimeChanged, this, &TDateTimePicker::changed);
    if (m_box)
        m_edit->setEnabled(false);
    setFocusProxy(m_edit);
}

void TDateTimePicker::setChecked(bool on)
{
    if (m_box)
        m_box->setChecked(on);
}

QString TDateTimePicker::bound(const QString &openBound) const { return checked() ? DateText(date()) : openBound; }
