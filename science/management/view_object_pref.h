// The layout a view gave an object: the object preference of the view that shows it, which the
// desktop program installs; without it (headless, automation) no object has one.
#pragma once

class CObjectPref;
class CSubObj;

/// The object preference of the view that shows the object; null when no view shows it.
using ViewObjectPrefFn = CObjectPref* (*)(CSubObj* object);

/// Installs the look-up (null removes it).
void ViewObjectPrefInstall(ViewObjectPrefFn fn);
/// The object preference of the view that shows the object, else of the view that shows its
/// owner; null without a look-up or a view.
CObjectPref* ViewObjectPrefOf(CSubObj* object);
