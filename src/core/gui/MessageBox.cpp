/*
 * Installs, through SetMessageSink, a callback that shows each message in a QMessageBox over the
 * active window, with a title and icon chosen by kind. The two question kinds return 1 when the
 * affirmative button is pressed and 2 otherwise. Every other kind shows a single confirm button
 * and returns 0.
 */
#include "MessageBox.h"
#include "SupportLib.h"
#include <QApplication>
#include <QMessageBox>
#include <QPushButton>

void InstallMessageBoxSink()
{
    SetMessageSink([](const QString &text, int kind) -> int {
        QMessageBox box(QApplication::activeWindow());
        box.setText(text);
        switch (kind) {
        case MessQuestion: {
            box.setWindowTitle(QStringLiteral("询问"));
            box.setIcon(QMessageBox::Question);
            QPushButton *yes = box.addButton(QStringLiteral("是(&Y)"), QMessageBox::YesRole);
            QPushButton *no = box.addButton(QStringLiteral("否(&N)"), QMessageBox::NoRole);
            box.setDefaultButton(yes);
            box.setEscapeButton(no);
            box.exec();
            // Closing the box or pressing Escape counts as the escape button, so it also gives 2.
            return box.clickedButton() == yes ? 1 : 2;
        }
        case MessSystemQuestion: {
            box.setWindowTitle(QStringLiteral("系统提示"));
            box.setIcon(QMessageBox::Question);
            QPushButton *ok = box.addButton(QStringLiteral("确定"), QMessageBox::AcceptRole);
            QPushButton *cancel = box.addButton(QStringLiteral("取消"), QMessageBox::RejectRole);
            box.setDefaultButton(ok);
            box.setEscapeButton(cancel);
            box.exec();
            return box.clickedButton() == ok ? 1 : 2;
        }
        case MessWarning:
            box.setWindowTitle(QStringLiteral("警告"));
            box.setIcon(QMessageBox::Warning);
            break;
        case MessError:
            box.setWindowTitle(QStringLiteral("错误"));
            box.setIcon(QMessageBox::Critical);
            break;
        // Any kind not matched here, including unknown values, is shown as information.
        default: box.setWindowTitle(QStringLiteral("提示")); box.setIcon(QMessageBox::Information);
        }
        box.addButton(QStringLiteral("确定"), QMessageBox::AcceptRole);
        box.exec();
        return 0;
    });
}
