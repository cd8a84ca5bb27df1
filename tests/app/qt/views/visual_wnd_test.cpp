// The context menu of a layout element tracked offscreen: an item that starts a new column lays
// the menu out in columns whose buttons choose their command, and a plain menu chooses through
// its actions.
#include "app/qt/views/visual_wnd.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QHBoxLayout>
#include <QMenu>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QWidgetAction>
#include <string>

#include "app/views/table_base.h"
#include "framework/catalog/menu.h"

namespace {

TEST(TrackMenu, ItemsThatStartAColumnLayTheMenuInColumns) {
    CMenu menu;
    for (int j = 1; j <= 85; ++j)
        menu.AppendItem(3500 + j, "Item " + std::to_string(j), j == 41 || j == 81 ? MF_MENUBREAK : 0);
    QWidget owner;
    owner.show();
    std::vector<int> perColumn;
    QTimer::singleShot(0, [&] {
        auto* popup = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        ASSERT_NE(popup, nullptr);
        auto* action = qobject_cast<QWidgetAction*>(popup->actions().value(0));
        ASSERT_NE(action, nullptr);
        auto* columns = qobject_cast<QHBoxLayout*>(action->defaultWidget()->layout());
        ASSERT_NE(columns, nullptr);
        for (int c = 0; c < columns->count(); ++c) {
            QLayout* column = columns->itemAt(c)->layout();
            int buttons = 0;
            for (int i = 0; i < column->count(); ++i)
                if (qobject_cast<QToolButton*>(column->itemAt(i)->widget())) ++buttons;
            perColumn.push_back(buttons);
        }
        auto* item = action->defaultWidget()->findChild<QToolButton*>("3545");
        if (item) item->click();
        else popup->close();
    });
    EXPECT_EQ(TrackMenu(menu, QPoint(10, 10), &owner), 3545u);
    EXPECT_EQ(perColumn, (std::vector<int>{40, 40, 5}));
}

TEST(TrackMenu, APlainMenuChoosesThroughItsActions) {
    CMenu menu;
    menu.AppendItem(1761, "one", 0);
    menu.AppendItem(1762, "two", MF_CHECKED);
    QWidget owner;
    owner.show();
    QTimer::singleShot(0, [] {
        auto* popup = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        ASSERT_NE(popup, nullptr);
        ASSERT_EQ(popup->actions().size(), 2);
        EXPECT_TRUE(popup->actions()[1]->isChecked());
        popup->setActiveAction(popup->actions()[1]);
        QTest::keyClick(popup, Qt::Key_Return);
    });
    EXPECT_EQ(TrackMenu(menu, QPoint(10, 10), &owner), 1762u);
    QTimer::singleShot(0, [] {
        if (QWidget* popup = QApplication::activePopupWidget()) popup->close();
    });
    EXPECT_EQ(TrackMenu(menu, QPoint(10, 10), &owner), 0u) << "closed without a choice";
}

}  // namespace
