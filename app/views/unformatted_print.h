// The unformatted print of an object's values: the view title and page number at the top of
// every page, then each shown attribute (sorted by title) as a title line and rows of its
// values, as many to a row as the printable width holds, pages down to y 6000. Drawn on a
// surface the printer (or a test) supplies.
#pragma once
#include <string>
#include <vector>

class CAttr;
class CSubObj;

/// Where a page is drawn: device units, y growing downwards.
class CPrintSurface {
public:
    virtual ~CPrintSurface() = default;
    /// The printable width of the device (HORZRES).
    virtual int HorzRes() const = 0;
    /// The font's height plus its external leading.
    virtual int LineHeight() const = 0;
    virtual int TextWidth(const std::string& text) const = 0;
    /// The text with its top-left corner at the point, clipped to clipWidth when that is above 0.
    virtual void DrawText(int x, int y, const std::string& text, int clipWidth) = 0;
    virtual void DrawRule(int x1, int x2, int y) = 0;
};

/// The lowest y a page's rows start a line at.
inline constexpr int kPrintPageEnd = 6000;
inline constexpr int kPrintMargin = 200;

class CUnformattedPrint {
public:
    /// The print list becomes the object's attributes sorted by their titles; the index -1.
    void Begin(CSubObj* object);
    /// Draws one page (numbered from 1); true while attributes are left for another page.
    bool PrintPage(CPrintSurface& surface, int page, const std::string& viewTitle);
    bool HasMore() const { return !m_list.empty(); }

    /// The text printed for a value: "-" for an empty one.
    static std::string ValueText(CAttr* attr, int index);
    /// The title line of an attribute: its title, and ", " with its unit's title unless U_NONE.
    static std::string TitleLine(CAttr* attr);

private:
    std::vector<CAttr*> m_list;
    int m_index = -1;
};
