// The insert-control chooser (dialog 117) without its window: an object type's parameters,
// the walk down and up through pointer parameters, the control types a parameter can be shown
// with, and the remote-name chain of the choice.
#pragma once
#include <string>
#include <vector>

#include "app/dialogs/param_list.h"

class CListing;

/// One control type offered: its bit and its label.
struct OfferedControl {
    int bit = 0;
    std::string label;
    bool operator==(const OfferedControl&) const = default;
};

/// The control types for a listing, in order, with D the parameter's dimension check.
std::vector<OfferedControl> OfferedControls(const CListing& listing, int dimensionCheck);
/// The attribute class name of a value kind; empty outside 1 to 13.
const char* KindClassName(int kind);

class CInsertControlDlg {
public:
    /// The chooser over the layout of the object type.
    explicit CInsertControlDlg(const std::string& objectType);

    /// Fills the parameter list for the type on top of the stack and runs the selection step.
    void Open();
    /// The selection of a parameter line (-1: none), then the selection step.
    void SelectParam(int line);
    /// The selection of an offered type (-1: none).
    void SelectControl(int index);
    /// Into the selected pointer parameter's object type; nothing for another kind.
    void Down();
    /// Back to the object type above; nothing at the top.
    void Up();

    const CParamList& Params() const { return m_params; }
    const std::vector<OfferedControl>& Offered() const { return m_offered; }
    const std::string& SelectedName() const { return m_selected; }
    /// The class label, the path label ("A->B->") and what Up and Down allow.
    const std::string& ClassLabel() const { return m_classLabel; }
    std::string PathLabel() const;
    bool UpEnabled() const { return m_types.size() > 1; }
    bool DownEnabled() const { return m_downKind; }
    int SelectedLine() const { return m_line; }
    const std::string& CurrentType() const { return m_types.back(); }

    /// The remote-name chain of the choice: "#RD:" + name + ":" for each path name, then the
    /// selected name; empty when nothing is selected.
    std::string GetParamList() const;
    /// The chosen control-type bit; 0 for none.
    int ControlBit() const { return m_bit; }

    /// The parameter-search flags of the list.
    static constexpr int kListFlags = 13;

private:
    void Refill();
    void SelectionStep();
    CListing* SelectedListing() const;

    std::vector<std::string> m_types;
    std::vector<std::string> m_path;
    CParamList m_params;
    int m_line = -1;
    std::string m_selected;
    std::string m_classLabel;
    std::vector<OfferedControl> m_offered;
    int m_bit = 0;
    bool m_downKind = false;
};
