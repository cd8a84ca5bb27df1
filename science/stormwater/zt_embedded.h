// The embedded designs of practice inputs: whether inputs embed a design, the embedded design
// in effect, the repair of the link of loaded inputs and the sizes of the two areas of a split
// design; the scope of a build, inside which no look-up starts another.
#pragma once

class CAttr;
class CSubObj;

/// Held while an embedded design is built, refreshed or removed. Inside it the look-up of an
/// embedded design records the pointer without running its build, so that no build runs
/// inside another and no object a running build holds is removed under it.
class ZtEmbeddedBuildScope {
public:
    ZtEmbeddedBuildScope();
    ~ZtEmbeddedBuildScope();
    ZtEmbeddedBuildScope(const ZtEmbeddedBuildScope&) = delete;
    ZtEmbeddedBuildScope& operator=(const ZtEmbeddedBuildScope&) = delete;
    static bool Active();
};

/// Whether the inputs' spread is calculated: their how-calc text is the automatic choice (an
/// empty text or the by-hand choice is not); the read is recorded.
bool ZtSpreadCalculated(CSubObj* inputs);
/// Lets go of the object a sub-object pointer holds: marked as pending removal, then the
/// entry emptied, which deletes it when nothing else holds it. 1 when the entry changed.
int ZtReleaseHeld(CAttr* pointer);

/// Practice inputs whose store type names an included or split design (being built or built).
bool ZtHasEmbeddedDesign(CSubObj* inputs);
/// The embedded design in effect: a split design while the spread is calculated, an included
/// design (its link repaired first) while it names its parent; none otherwise. Every read is
/// recorded; inside a build scope the pointer is read as it stands.
CSubObj* ZtGetEmbeddedDesign(CSubObj* inputs);
/// Repairs the link of loaded inputs by the science version of their file; true when it
/// changed something.
bool ZtCleanupEmbeddedDesignLink(CSubObj* inputs);
/// Sizes the two areas of the split design embedded of area index area of design from the
/// area's size A and the inputs' spread total S: the first max(0, min(A - 1, S)), the second
/// max(0, A - first); without S the first A and the second 0; an area without size gives 0 and
/// 0. Only while the spread is calculated; the OR of the stores.
int ZtSplitEmbeddedAreas(CSubObj* inputs, CSubObj* design, int area, CSubObj* embedded);

/// The parent-design pointer of an include practice: kept while it names a design, else the
/// default design file; empty for any other practice.
int FnZtRratPractEmbedParentDesign(CAttr* attr, CSubObj* inputs);
/// How many copies of the included design the area holds: 1 where an include practice has
/// none, the no value for any other practice.
int FnZtRratPractEmbedDesignMult(CAttr* attr, CSubObj* inputs);
/// Builds, refreshes or removes the included or split design of the inputs' area under the
/// engine update lock; a parent that cannot be copied leaves no embedded design.
int FnZtRratPractEmbedInternalDesign(CAttr* attr, CSubObj* inputs);
