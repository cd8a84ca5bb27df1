// The window helpers on real widgets: path ellipsis and border sizes in an MDI sub-window,
// sizing, hit tests, tree paths, tab texts, masks, rendering with its frame and the clipboard.
#include "app/qt/window_helpers.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QBitmap>
#include <QClipboard>
#include <QLabel>
#include <QListWidget>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPainter>
#include <QScrollArea>
#include <QTabWidget>
#include <QTreeWidget>

namespace {

/// The text drawn into an image of the rectangle's size by draw.
template <class Draw>
QImage Drawn(const QFont& font, const RRect& rect, Draw draw) {
    QImage image(rect.right, rect.bottom, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setFont(font);
    painter.setPen(Qt::black);
    draw(painter);
    return image;
}

}  // namespace

TEST(WindowHelpers, EllipsisAndBordersInARealMdiSubWindow) {
    QMdiArea area;
    area.resize(600, 400);
    auto* view = new QLabel;
    QMdiSubWindow* sub = area.addSubWindow(view);
    sub->resize(300, 200);
    area.show();
    sub->show();
    QApplication::processEvents();

    const QSize border = BorderCalcSize(RBorderStyle::kMdiSubWindow);
    EXPECT_EQ(border, sub->size() - view->size()) << "frame minus widget";
    const RRect rect = BorderCalcRect(RBorderStyle::kMdiSubWindow);
    EXPECT_EQ(QPoint(-rect.left, -rect.top), view->pos());
    EXPECT_EQ(BorderCalcBottomRight(RBorderStyle::kMdiSubWindow), QPoint(rect.right, rect.bottom));

    QScrollArea scroll;
    scroll.resize(200, 100);
    scroll.show();
    QApplication::processEvents();
    EXPECT_EQ(BorderCalcSize(RBorderStyle::kScrollArea), scroll.size() - scroll.viewport()->size());

    const std::string path = "/home/someone/projects/erosion/profiles/north-slope-final.xml";
    const QFont font = view->font();
    const QFontMetrics metrics(font);
    const RRect narrow{0, 0, metrics.horizontalAdvance("...north-slope-final.xml") + 4, 30};
    const QImage ellipsis = Drawn(font, narrow, [&](QPainter& p) { DrawEllipsisText(&p, path, narrow, kDtPathEllipsis); });
    // What the shortened text must look like: dots and the end of the path, centred.
    const EllipsisLayout expected = EllipsisTextLayout(path, narrow.Width(), kDtPathEllipsis, [&](std::string_view s) {
        return metrics.horizontalAdvance(QString::fromUtf8(s.data(), static_cast<int>(s.size())));
    });
    ASSERT_EQ(expected.text.substr(0, 3), "...");
    EXPECT_EQ(path.substr(path.size() - (expected.text.size() - 3)), expected.text.substr(3));
    EXPECT_GE(expected.text.size(), 10u) << expected.text;
    const QImage reference = Drawn(font, narrow, [&](QPainter& p) {
        p.drawText(QRect(0, 0, narrow.Width(), narrow.Height()), Qt::AlignCenter | Qt::TextSingleLine,
                   QString::fromStdString(expected.text));
    });
    EXPECT_EQ(ellipsis, reference);
    const QImage plain = Drawn(font, narrow, [&](QPainter& p) { DrawEllipsisText(&p, path, narrow, 0); });
    EXPECT_NE(plain, ellipsis) << "without the flag the text is drawn as it is";
    EXPECT_EQ(DrawEllipsisText(nullptr, path, narrow, kDtPathEllipsis), 0);
}

TEST(WindowHelpers, SizingMovingAndDialogItems) {
    QWidget parent;
    auto* child = new QLabel("x", &parent);
    child->setObjectName("1001");
    child->setGeometry(10, 20, 100, 40);
    WndSize(child, -1, 50, true);
    EXPECT_EQ(child->geometry(), QRect(10, 20, 100, 50));
    WndMove(child, 5, -5, false);
    EXPECT_EQ(child->geometry(), QRect(15, 15, 100, 50));
    DlgItemResize(&parent, 1001, 10, -10, false);
    EXPECT_EQ(child->geometry(), QRect(15, 15, 110, 40));
    DlgItemMove(&parent, 1001, -15, -15, false);
    EXPECT_EQ(child->pos(), QPoint(0, 0));
    EXPECT_FALSE(DlgItemEnable(&parent, 1001, false));
    EXPECT_FALSE(child->isEnabled());
    EXPECT_TRUE(DlgItemEnable(&parent, 1001, true)) << "it was disabled";
    EXPECT_FALSE(DlgItemEnable(&parent, 9999, true));
    WndSize(nullptr, 1, 1, true);  // nothing for a missing window
}

TEST(WindowHelpers, ListTreeAndTabControls) {
    QListWidget list;
    list.addItems({"one", "two", "three"});
    list.resize(200, 300);
    list.show();
    QApplication::processEvents();
    const QRect second = list.visualItemRect(list.item(1));
    EXPECT_EQ(ListCtrlHitTest(list.viewport()->mapToGlobal(second.center()), &list), 1);
    const QRect last = list.visualItemRect(list.item(2));
    EXPECT_EQ(ListCtrlHitTest(list.viewport()->mapToGlobal(QPoint(5, last.bottom() + 20)), &list), -1);
    EXPECT_EQ(ListCtrlHitTest(QPoint(), nullptr), -1);

    QTreeWidget tree;
    auto* a = new QTreeWidgetItem(&tree, QStringList{"a"});
    auto* b = new QTreeWidgetItem(a, QStringList{"b"});
    auto* c = new QTreeWidgetItem(b, QStringList{"c"});
    new QTreeWidgetItem(b, QStringList{"d"});
    EXPECT_STREQ(TreeCtrlGetPath(&tree, c), "a\\b\\c");
    EXPECT_EQ(TreeCtrlGetPath(&tree, nullptr), nullptr);
    EXPECT_EQ(TreeCtrlDeleteChildren(&tree, b), 1);
    EXPECT_EQ(b->childCount(), 0);
    EXPECT_EQ(TreeCtrlDeleteChildren(nullptr, b), 0);

    QTabWidget tabs;
    tabs.addTab(new QWidget, "General");
    tabs.addTab(new QWidget, QString(300, 'x'));
    EXPECT_STREQ(TabCtrlGetItemText(&tabs, 0), "General");
    EXPECT_EQ(std::string(TabCtrlGetItemText(&tabs, 1)).size(), 256u);
    EXPECT_EQ(TabCtrlGetItemText(&tabs, 2), nullptr);
}

TEST(WindowHelpers, MaskRenderingAndClipboard) {
    QImage image(4, 2, QImage::Format_RGB32);
    image.fill(Qt::red);
    image.setPixel(3, 1, qRgb(0, 0, 255));
    QBitmap mask;
    ASSERT_TRUE(BitmapMaskCopy(image, &mask));
    const QImage bits = mask.toImage().convertToFormat(QImage::Format_Mono);
    EXPECT_NE(bits.pixelIndex(0, 0), bits.pixelIndex(3, 1)) << "the top-left colour is masked, others not";
    EXPECT_EQ(bits.pixelIndex(0, 0), bits.pixelIndex(2, 1));
    EXPECT_FALSE(BitmapMaskCopy(QImage(), &mask));

    QLabel window("picture");
    window.setStyleSheet("background: white");
    window.resize(120, 60);
    window.show();
    QApplication::processEvents();
    QImage rendered;
    ASSERT_TRUE(WndRenderBitmap(&rendered, &window));
    EXPECT_EQ(rendered.size(), QSize(120, 60));
    for (QPoint edge : {QPoint(0, 0), QPoint(119, 59), QPoint(60, 0), QPoint(0, 30)})
        EXPECT_EQ(rendered.pixel(edge), qRgb(0, 0, 0)) << edge.x() << "," << edge.y();
    EXPECT_EQ(rendered.pixel(60, 2), qRgb(255, 255, 255));
    const RRect part{10, 10, 40, 30};
    ASSERT_TRUE(WndRenderBitmap(&rendered, &window, &part));
    EXPECT_EQ(rendered.size(), QSize(30, 20));
    EXPECT_FALSE(WndRenderBitmap(&rendered, nullptr));

    ASSERT_TRUE(WndCopyToClipboard(&window));
    EXPECT_EQ(QApplication::clipboard()->image().size(), QSize(120, 60));
}
