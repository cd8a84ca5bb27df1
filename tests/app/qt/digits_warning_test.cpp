// The framework's hidden-digits warning on the edit road, with the desktop's dialog: typing a
// value with more digits than shown opens the show-once dialog with its don't-show-again box;
// once ticked, later typing in any cell stays silent.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QPushButton>
#include <QTimer>

#include "app/desktop_notify.h"
#include "app/qt/desktop.h"
#include "app/qt/show_once_dlg.h"
#include "framework/catalog/float_attr.h"
#include "framework/core/sub_obj.h"
#include "platform/message_box/message_box.h"
#include "tests/support/catalog_core.h"

TEST(DigitsWarning, TypedDigitsWarnOnceTickedThenStaySilent) {
    testenv::CatalogCore catalog(R"(<Obj Name="SLOPE"><Flt Name="A" Unit="U_METER" d0="3"/></Obj>)");
    ASSERT_TRUE(catalog.Started());
    ASSERT_NE(catalog.core.CurrentTemplate(), nullptr);
    DesktopInstall();
    catalog.core.SetNotifyCallback(DesktopNotify);
    CFloat::ResetRemembered();
    auto* attr = dynamic_cast<CFloat*>(catalog.Obj("SLOPE", "profiles\\a")->GetAttr("A", GA_CREATE));
    ASSERT_NE(attr, nullptr);

    // Any show-once dialog that opens is answered with its box ticked; the timer ends with the test.
    int dialogs = 0;
    bool hadBox = false;
    QTimer answer;
    answer.setInterval(20);
    QObject::connect(&answer, &QTimer::timeout, [&] {
        auto* dialog = dynamic_cast<CShowOnceDlg*>(QApplication::activeModalWidget());
        if (!dialog) return;
        ++dialogs;
        auto* box = qobject_cast<QCheckBox*>(dialog->Control(CShowOnceDlg::kDontShow));
        hadBox = box && box->isVisible();
        if (box) box->setChecked(true);
        static_cast<QPushButton*>(dialog->Control(IDOK))->click();
    });
    answer.start();
    EXPECT_TRUE(attr->IsValidValue("1.2345", 0, 2));  // typed: more digits than the two shown
    EXPECT_EQ(dialogs, 1);
    EXPECT_TRUE(hadBox);

    EXPECT_TRUE(attr->IsValidValue("1.2345", 1, 2));
    EXPECT_TRUE(attr->IsValidValue("9.8765", 2, 2));
    QApplication::processEvents();
    EXPECT_EQ(dialogs, 1) << "ticked: not shown again";
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    CFloat::ResetRemembered();
}
