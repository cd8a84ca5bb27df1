// The widget half of the interface resources.
#include "app/qt/interface_qt.h"

#include <QFontDatabase>
#include <QFontMetrics>
#include <QPalette>
#include <QWidget>

#include <array>

#include "app/interface_res.h"
#include "framework/api/orvix.h"
#include "framework/core/engine.h"
#include "framework/core/orvix_core.h"
#include "framework/util/resources.h"

namespace {

/// The interface face: the same on every Linux desktop (the scripts install it).
constexpr const char kFace[] = "DejaVu Sans";

struct Resources {
    QWidget* window = nullptr;
    QFont normal;
    QFont bold;
    std::array<QBrush, 5> brushes;
    std::array<QPen, 2> pens;
};

// Built on the first call rather than at program load. The object keeps its address for the whole
// run, which lets CInterface hold a pointer to the normal font.
Resources& Res() {
    static Resources resources;
    return resources;
}

// Red is in the low byte: 0x030201 gives red 1, green 2, blue 3, and ToColorRef turns that back
// into 1 | 512 | 196608 = 0x030201.
QColor FromColorRef(int colour) { return QColor(colour & 0xFF, (colour >> 8) & 0xFF, (colour >> 16) & 0xFF); }
int ToColorRef(const QColor& colour) { return colour.red() | colour.green() << 8 | colour.blue() << 16; }

}  // namespace

bool InterfaceInit(QWidget& mainWindow) {
    Resources& res = Res();
    // Must come before InterfaceUpdateFonts, which does nothing and returns 0 while no window is
    // set.
    res.window = &mainWindow;
    CInterface& interface = CInterface::Get();
    interface.SetButtonShadow(ToColorRef(mainWindow.palette().color(QPalette::Dark)));
    InterfaceUpdateFonts();
    // The colours are copied here once; a later change in CInterface does not reach these brushes
    // until InterfaceInit runs again.
    for (int i = 0; i < 3; ++i) res.brushes[i] = QBrush(FromColorRef(interface.GetColor(8 + i)));
    res.brushes[3] = QBrush(Qt::black);
    res.brushes[4] = QBrush(Qt::white);
    res.pens[0] = QPen(Qt::NoPen);
    res.pens[1] = QPen(Qt::white);
    if (COrvixCore* core = OrvixCore()) core->Engine().SetAutocalc(AUTOCALC_ON);
    return true;
}

int InterfaceUpdateFonts() {
    Resources& res = Res();
    if (!res.window) return 0;
    QFont font(kFace);
    font.setPointSize(CInterface::TemplateFontSize());
    font.setWeight(QFont::Normal);
    res.normal = font;
    res.bold = font;
    res.bold.setWeight(QFont::Bold);
    // Measured for the main window's screen, since the same point size gives different pixel sizes
    // on different displays.
    const QFontMetrics metrics(res.normal, res.window);
    CInterface::SetFontMetrics(metrics.averageCharWidth(), metrics.height(), metrics.leading());
    CInterface::Get().SetFont(&res.normal);
    return 1;
}

void InterfaceDestroy() {
    // CInterface lets go of its font pointer before the fonts are reset. Afterwards the window is
    // null, so InterfaceUpdateFonts returns 0 until the next InterfaceInit.
    CInterface::Get().SetFont(nullptr);
    Res() = Resources();
}

const QFont& InterfaceNormalFont() { return Res().normal; }
const QFont& InterfaceBoldFont() { return Res().bold; }
// The index is checked by at(): 5 or more throws std::out_of_range, and so does a negative one,
// which becomes a huge size_t.
const QBrush& InterfaceBrush(int index) { return Res().brushes.at(static_cast<size_t>(index)); }
const QPen& InterfacePen(int index) { return Res().pens.at(static_cast<size_t>(index)); }

QPixmap LoadBitmapRes(const std::string& name) {
    COrvixCore* core = OrvixCore();
    // Without a core the "Users" folder is passed as empty text.
    const char* users = core ? OrvixGetDirectory(core, "Users") : nullptr;
    const BitmapSource source = CInterface::FindBitmap(name, users ? users : "");
    QPixmap bitmap;
    if (source.kind == BitmapSource::RESOURCE) {
        const ResourceBytes bytes = ResourceFind("Bitmap", source.name.c_str());
        // When the resource is not found nothing is loaded and the pixmap stays null, which
        // callers test with isNull().
        if (bytes.data) bitmap.loadFromData(bytes.data, static_cast<uint>(bytes.size));
    } else if (source.kind == BitmapSource::FILE) {
        bitmap.load(QString::fromStdString(source.name));
    }
    return bitmap;
}
