/*
 * Shows a borderless start-up window held in the global frmSplash. ShowSplash creates it on first
 * use and shows it, SplashStatus writes to its status line and does nothing while no splash
 * exists, and DestroySplash deletes it and clears the pointer so that the next ShowSplash builds a
 * fresh one.
 */
#include "ufrmSplash.h"
#include <QGuiApplication>
#include <QLinearGradient>
#include <QPainter>
#include <QScreen>

TfrmSplash *frmSplash = nullptr;

namespace {
// Drawn rather than loaded: the splash needs no file beside the executable.
class SplashPicture : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        QLinearGradient g(0, 0, 0, height());
        g.setColorAt(0, QColor(32, 96, 160));
        g.setColorAt(1, QColor(200, 226, 245));
        // Fills the whole picture with a vertical gradient, darker at the top, before the two
        // centred lines of text are drawn over it.
        p.fillRect(rect(), g);
        p.setPen(Qt::white);
        QFont f = font();
        f.setPointSize(20);
        f.setBold(true);
        p.setFont(f);
        p.drawText(QRect(0, 60, width(), 50), Qt::AlignCenter, QStringLiteral("Corvane洗衣店管理软件"));
        f.setPointSize(11);
        f.setBold(false);
        p.setFont(f);
        p.drawText(QRect(0, 110, width(), 30), Qt::AlignCenter, QStringLiteral("v1.80(企业版)"));
    }
};
} // namespace

TfrmSplash::TfrmSplash(QWidget *parent) : QWidget(parent, Qt::SplashScreen | Qt::FramelessWindowHint)
{
    setObjectName(QStringLiteral("frmSplash"));
    setWindowTitle(QStringLiteral("系统登录 splash 界面"));
    setFixedSize(470, 294);
    auto *pic = new SplashPicture(this);
    pic->setObjectName(QStringLiteral("Image1"));
    // The picture covers the whole fixed-size window; the label is created after it and so is
    // drawn on top of it.
    pic->setGeometry(rect());
    Label1 = new QLabel(QStringLiteral("系统正在启动，请稍候 ....."), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setGeometry(16, 262, 440, 20);
    Label1->setStyleSheet(QStringLiteral("color: #103050;"));
    // Centres the window on the primary screen's usable area; with no primary screen it stays
    // where it was placed.
    if (QScreen *s = QGuiApplication::primaryScreen()) {
        QRect g = frameGeometry();
        g.moveCenter(s->availableGeometry().center());
        move(g.topLeft());
    }
}

void TfrmSplash::SetStatus(const QString &text)
{
    Label1->setText(text);
    Label1->repaint();
    repaint();
}

void ShowSplash()
{
    if (!frmSplash)
        frmSplash = new TfrmSplash;
    frmSplash->show();
    frmSplash->repaint();
}

void DestroySplash()
{
    delete frmSplash;
    frmSplash = nullptr;
}

void SplashStatus(const QString &text)
{
    if (frmSplash)
        frmSplash->SetStatus(text);
}
