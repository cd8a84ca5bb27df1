// The state the subsystems remember for the whole process between calls, behind one reset:
// the catalogs read without a core and the catalog texts tests set, the hooks that other
// subsystems fill, the store schemes and the memory databases served under paths, the
// command environment, the object-XML write depth, the float attributes' remembered reports
// and the rename pass, and the states that higher layers add (one per science area). The live
// core resets it when it goes, so a core made after it starts clean.
#pragma once

class CProcessState {
public:
    /// Puts every remembered state back as it is when the process starts.
    static void Reset();
    /// Adds the reset of a higher layer's process-wide state (the state object of a science
    /// area), run by every Reset after the framework's own, in the order added; a reset added
    /// again is kept once. Called at start-up, before any core.
    static void AddReset(void (*reset)());
};
