// The message boxes are wide enough for their title: a short text must not cut the program's name short.
#include "ModalUi.h"

#include <QMessageBox>

#include <gtest/gtest.h>

namespace {

TEST(ModalUiBox, AShortTextStillShowsTheWholeTitle)
{
    const QString title = QString::fromUtf8("KAVO K720-LX&LY云网关&LUM RA&RB&RC系列云PLC 配置");
    QMessageBox box(QMessageBox::NoIcon, title, QString::fromUtf8("下载成功！"), QMessageBox::Ok);
    const int titleWidth = box.fontMetrics().horizontalAdvance(title);
    ASSERT_LT(box.sizeHint().width(), titleWidth) << "the case this guards against: a box narrower than its title";
    ModalUi::fitTitle(box);
    EXPECT_GE(box.sizeHint().width(), titleWidth);

    // A very long title is not followed beyond a small screen's width.
    QMessageBox wide(QMessageBox::NoIcon, title.repeated(8), QStringLiteral("x"), QMessageBox::Ok);
    ModalUi::fitTitle(wide);
    EXPECT_LE(wide.sizeHint().width(), 800);
}

} // namespace
