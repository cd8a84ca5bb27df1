// The dialog builder's model: a dialog described as data (its resource number, caption key
// and controls with integer ids, kinds and text keys), and the values of its controls by id,
// which the desktop exchanges with the widgets it builds from the description.
#pragma once
#include <map>
#include <string>
#include <vector>

/// The kinds of controls a dialog may hold.
enum class RControlKind { kButton, kDefaultButton, kCheckBox, kLabel, kMultiLineText, kEdit, kIcon };

/// One control: its id, kind and text (a title key, translated when the dialog opens).
struct RControlSpec {
    int id = 0;
    RControlKind kind = RControlKind::kLabel;
    std::string text;
};

/// A dialog as data.
struct RDialogSpec {
    int resource = 0;
    std::string caption;  ///< a title key, translated when the dialog opens
    std::vector<RControlSpec> controls;
    /// The control of an id, or null.
    const RControlSpec* Find(int id) const;
};

/// The values of a dialog's controls by id: texts, and check states of check boxes.
class RDialogValues {
public:
    void SetText(int id, std::string text) { m_texts[id] = std::move(text); }
    std::string Text(int id) const;
    void SetCheck(int id, int state) { m_checks[id] = state; }
    /// The check state; 0 for a control without one.
    int Check(int id) const;

private:
    std::map<int, std::string> m_texts;
    std::map<int, int> m_checks;
};
