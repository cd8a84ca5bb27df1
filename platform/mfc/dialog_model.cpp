// The dialog builder's model: lookups by control id.
#include "platform/mfc/dialog_model.h"

// With duplicate ids the first control wins. The pointer leads into the vector, so adding or
// removing controls may invalidate it.
const RControlSpec* RDialogSpec::Find(int id) const {
    for (const RControlSpec& control : controls)
        if (control.id == id) return &control;
    return nullptr;
}

std::string RDialogValues::Text(int id) const {
    // An unknown id reads as empty text and adds no entry.
    auto found = m_texts.find(id);
    return found == m_texts.end() ? std::string() : found->second;
}

int RDialogValues::Check(int id) const {
    auto found = m_checks.find(id);
    return found == m_checks.end() ? 0 : found->second;
}
