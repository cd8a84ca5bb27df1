// The enabled flag of an attribute: whether the parameter currently applies, as a calculation
// function last marked it. Every attribute is enabled after it is made or reset.
#pragma once

class CAttr;

bool AttrIsEnabled(const CAttr* attr);
void AttrSetEnabled(const CAttr* attr, bool enabled);
