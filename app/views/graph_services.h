// What a parameter's graph shows, read from the attribute without a window (its title, unit,
// variant, the values of every series, the index labels and dimension names), and the graph's
// place among the program's services: the window operations the desktop installs, the graph
// command of a visual, and the answers to codes 4097 (retitle) and 4098 (close).
#pragma once
#include <string>
#include <vector>

class CAttr;
class CNum;
class CVisualPref;

/// The values of a graph, one series per index of the second dimension.
struct GraphData {
    std::string unit;     ///< the unit values are read in (template unit, else catalog unit)
    int variant = 70;     ///< the variant values are read in
    int indexCount = 0;   ///< size of the first dimension
    int seriesCount = 1;  ///< size of the second dimension (at least 1)
    /// values[r][j]: second-dimension index r, first-dimension index j; the no value kept.
    std::vector<std::vector<double>> values;
    double vmin = 0.0, vmax = 0.0;  ///< the smallest and largest present values, 0 for none
    bool anyValue = false;
    std::vector<std::string> indexLabels;  ///< displayed value of the first-dimension parameter
    std::string firstDimName;   ///< translated name of the first dimension
    std::string secondDimName;  ///< translated name of the second dimension
    std::string unitText;       ///< translated unit
};

/// The attribute as a graph's number attribute: a float or date parameter, else null.
CNum* GraphableAttr(CAttr* attr);
/// Reads what the graph of the attribute shows.
GraphData ReadGraphData(CAttr* attr);
/// The window title: the attribute's title, " - ", and when it lies in a file the file's name
/// after its first backslash, a blank and the file's type name; empty without an attribute.
std::string GraphTitle(CAttr* attr);
/// The legend under the axis: "name (first - last)".
std::string GraphLegend(const GraphData& data);

/// The window operations of graphs, installed by the desktop.
struct GraphWindowHooks {
    /// Opens the graph window of the attribute with the visual's preference.
    void (*open)(CAttr* attr, CVisualPref* pref) = nullptr;
    /// Restores and activates an open graph's frame.
    void (*activate)(CNum* attr) = nullptr;
    /// Sets the frame's title again and repaints the view.
    void (*retitle)(CNum* attr) = nullptr;
    /// Destroys the frame's window, then view and frame; clears both links.
    void (*close)(CNum* attr) = nullptr;
};
void SetGraphWindowHooks(const GraphWindowHooks& hooks);
/// Whether graph windows can open (the desktop installed them).
bool GraphWindowsAvailable();

/// The graph command of a visual: an open graph is brought back and retitled through the
/// core (code 4097), true; false when none is open (the caller then prepares a new one).
bool ShowOpenGraph(CAttr* attr);
/// Opens a new graph window of the attribute with the preference; nothing without windows.
void OpenGraph(CAttr* attr, CVisualPref* pref);

/// Codes 4097 and 4098: handled says whether the code is one of them; 1 for an attribute, 0
/// for null data.
int AnswerGraphNotice(int code, void* data, bool& handled);
