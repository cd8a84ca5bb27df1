// The interface resources of the desktop program: the colour table and palette, the grid
// metrics (published in the window-free record of framework/core/interface_metrics.h), the
// cascade of new view frames, the drop-down editors' sizes and the bitmap names of templates;
// the fonts, brushes and pens are made by the widgets (app/qt/interface_qt.cpp).
#pragma once
#include <array>
#include <string>

#include "framework/util/notify.h"

class CAttr;
struct InterfaceMetrics;

/// Where a bitmap name of a template points.
struct BitmapSource {
    enum Kind { NONE, RESOURCE, FILE } kind = NONE;
    std::string name;  ///< the resource's name, or the file's full path
};

class CInterface {
public:
    /// The one interface object of the process.
    static CInterface& Get();

    /// The colour table (0x00BBGGRR): 0 and 7 black, 1 white, 2 dark grey, 3 and 5 grey,
    /// 4 the system's button shadow, 6 red, 8 to 11 the scheme colours; -1 for other indexes.
    int GetColor(int index) const;
    /// The button-shadow colour the widgets read from the system.
    void SetButtonShadow(int colour) { m_buttonShadow = colour; }
    /// The 256 palette entries; 253 and 254 light grey.
    const std::array<int, 256>& Palette() const { return m_palette; }

    /// The offset for the next view frame: 0, 10, ... 60, then 0 again.
    int NextCascadeOffset();
    /// The template's font size, 8 without a template.
    static int TemplateFontSize();
    /// The drop-down editor's width for the attribute's value kind; 0 without a listing.
    int DropCtrlWidth(CAttr* attr) const;
    /// One item's height in the attribute's drop-down editor; 0 without a listing.
    int DropCtrlItemHeight(CAttr* attr) const;
    /// The item heights of the open list and tree editors (0: none open); their widgets set them.
    void SetEditorItemHeights(int list, int tree) {
        m_listItemHeight = list;
        m_treeItemHeight = tree;
    }

    /// The grid metrics from the normal font's average character width, height and leading.
    static void SetFontMetrics(int averageCharWidth, int height, int leading);
    static InterfaceMetrics& Metrics();

    /// Where a bitmap name points: "res://NAME" a compiled resource, any other name a file in
    /// the users folder. Names from templates are outside input: an absolute path or a ".."
    /// component gives NONE, and so does an empty name.
    static BitmapSource FindBitmap(const std::string& name, const std::string& usersFolder);

    /// The normal interface font of the widgets; null before they made it.
    void SetFont(void* font) { m_font = font; }
    /// Answers the interface codes 4371 to 4375; 0 for any other.
    int Answer(int code, NotifyInterface& request);

    /// Back to the values the process started with (a test's fresh start).
    void Reset();

private:
    CInterface();
    int m_buttonShadow = 0x808080;
    int m_cascade = 0;
    int m_listItemHeight = 0;
    int m_treeItemHeight = 0;
    void* m_font = nullptr;
    std::array<int, 256> m_palette{};
};
